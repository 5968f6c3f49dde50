#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import/statement.h"

namespace meridux::importer {

struct Options {
  std::optional<statement::Format> format;  // guessed when not given
  std::string rulesPath;
  std::string dateFormat;
  std::string debitAccount;  // a letter A-N or an account name; empty when not given
  std::optional<std::string> configPath;
  bool dryRun = false;
  std::string registerPath;
  std::string statementPath;
  bool help = false;
  bool version = false;
};

// The command line without the program name. A non-empty error is a usage
// error, to be reported with the usage hint.
struct ParsedOptions {
  Options options;
  std::string error;
};

ParsedOptions parseOptions(const std::vector<std::string>& args);

inline constexpr std::string_view kProgramName = "meridux-import";

std::string usageText();
std::string versionText();

}  // namespace meridux::importer
