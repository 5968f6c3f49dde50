#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "books/civil_date.h"
#include "tools/companion/command_line.h"

namespace meridux::closing {

struct Options {
  std::string oldPath;
  std::string newPath;
  // The closing day's month and day (--through MM-DD); the old register's
  // file date when not given.
  std::optional<CivilDate> through;  // its year is not used
  bool dryRun = false;
};

using ParsedOptions = companion::ParsedCommandLine<Options>;

// The command line without the program name; a usage error is reported with
// the hint to try --help.
ParsedOptions parseOptions(const std::vector<std::string>& args);

inline constexpr std::string_view kProgramName = "meridux-close";

std::string usageText();

}  // namespace meridux::closing
