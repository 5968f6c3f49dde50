#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/companion/command_line.h"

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
  bool explain = false;    // what may make the difference
  bool history = false;    // the finished statements
  bool undoLast = false;   // the last finished statement's marks back to c
  // How the statement is read.
  std::optional<std::string> format;  // ofx, qif or csv
  std::optional<std::string> rulesPath;
  std::optional<std::string> dateFormat;

  // Whether anything but a report of the marks as they are was asked for.
  bool asksForAction() const;
};

// The command line without the program name; a usage error is reported with
// the hint to try --help.
using ParsedOptions = companion::ParsedCommandLine<Options>;

ParsedOptions parseOptions(const std::vector<std::string>& args);

inline constexpr std::string_view kProgramName = "meridux-reconcile";

std::string usageText();

}  // namespace meridux::reconcile
