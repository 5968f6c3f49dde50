#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "books/statement/statement.h"
#include "tools/companion/command_line.h"

namespace meridux::importer {

struct Options {
  std::optional<statement::Format> format;  // guessed when not given
  std::string rulesPath;
  std::string dateFormat;
  std::string debitAccount;  // a letter A-N or an account name; empty when not given
  std::optional<std::string> configPath;
  bool dryRun = false;
  bool noMemory = false;  // --no-memory: the earlier entries decide no account
  // --take LINE=ENTRY and --add LINE (entry 0): the unsure lines settled.
  std::vector<std::pair<std::size_t, int>> settlements;
  std::string registerPath;
  std::string statementPath;
};

// The command line without the program name; a usage error is reported with
// the hint to try --help.
using ParsedOptions = companion::ParsedCommandLine<Options>;

ParsedOptions parseOptions(const std::vector<std::string>& args);

// A whole number from 1 up, of at most six digits, as a line or an entry is
// counted on the command line; nothing for any other text.
std::optional<long> countNumber(std::string_view text);

inline constexpr std::string_view kProgramName = "meridux-import";

std::string usageText();

}  // namespace meridux::importer
