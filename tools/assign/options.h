#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/companion/command_line.h"

namespace meridux::assign {

// MM-DD to MM-DD, both included; a range across the year's end wraps.
struct DateRange {
  int from = 0;  // (month - 1) * 31 + day, as the register sorts
  int to = 0;
};

struct Options {
  std::string registerPath;
  std::string payee;               // --payee: the payee as the import remembers it
  std::string namePattern;         // --name: hledger's regular expression on the name
  std::optional<DateRange> dates;  // --dates
  std::vector<int> positions;      // @N
  std::string account;             // --account: A to N or a name of MERIDUX.CFG
  std::optional<std::string> subaccount;
  std::optional<std::string> configPath;
  bool dryRun = false;
};

using ParsedOptions = companion::ParsedCommandLine<Options>;

ParsedOptions parseOptions(const std::vector<std::string>& args);

inline constexpr std::string_view kProgramName = "meridux-assign";

std::string usageText();

}  // namespace meridux::assign
