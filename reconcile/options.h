#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace meridux::reconcile {

struct Options {
  std::string registerPath;
  std::optional<std::string> statementPath;
  std::optional<std::string> balance;  // as typed
  std::optional<std::string> through;  // MM-DD
  std::vector<std::string> clear;      // item numbers or @N
  std::vector<std::string> unclear;
  bool finish = false;
  bool interactive = false;
  bool prune = false;
  bool confirmed = false;  // --yes: unmark reconciled entries too
  // How the statement is read.
  std::optional<std::string> format;  // ofx, qif or csv
  std::optional<std::string> rulesPath;
  std::optional<std::string> dateFormat;
  bool help = false;
  bool version = false;

  // Whether anything but a report of the marks as they are was asked for.
  bool asksForAction() const;
};

struct ParsedOptions {
  Options options;
  std::string error;  // a usage error when not empty
};

ParsedOptions parseOptions(const std::vector<std::string>& args);

inline constexpr std::string_view kProgramName = "meridux-reconcile";

std::string usageText();
std::string versionText();

}  // namespace meridux::reconcile
