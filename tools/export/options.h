#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/companion/command_line.h"

namespace meridux::exporter {

enum class Format { Journal, Csv };

struct Options {
  Format format = Format::Journal;
  std::optional<int> year;
  std::optional<std::string> configPath;
  std::optional<std::string> outputPath;  // standard output when not given
  std::vector<std::string> dataFiles;     // all of them, read as one book
};

// The command line without the program name; a usage error is reported with
// the hint to try --help.
using ParsedOptions = companion::ParsedCommandLine<Options>;

ParsedOptions parseOptions(const std::vector<std::string>& args);

inline constexpr std::string_view kProgramName = "meridux-export";

std::string usageText();

}  // namespace meridux::exporter
