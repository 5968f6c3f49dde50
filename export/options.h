#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace meridux::exporter {

enum class Format { Journal, Csv };

struct Options {
  Format format = Format::Journal;
  std::optional<int> year;
  std::optional<std::string> configPath;
  std::optional<std::string> outputPath;  // standard output when not given
  std::string dataFile;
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

inline constexpr std::string_view kProgramName = "meridux-export";

std::string usageText();

}  // namespace meridux::exporter
