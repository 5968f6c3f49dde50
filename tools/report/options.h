#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/companion/command_line.h"
#include "tools/report/month_table.h"

namespace meridux::report {

enum class Form { Text, Csv, Svg, Html };

struct Options {
  std::string registerPath;                // the first register
  std::vector<std::string> registerPaths;  // all of them, read as one book
  std::optional<MonthRange> months;
  std::optional<std::string> budgetPath;
  std::optional<std::string> configPath;
  Form form = Form::Text;
  std::optional<std::string> outputPath;  // standard output when not given
};

// The command line without the program name; a usage error is reported with
// the hint to try --help.
using ParsedOptions = companion::ParsedCommandLine<Options>;

ParsedOptions parseOptions(const std::vector<std::string>& args);

inline constexpr std::string_view kProgramName = "meridux-report";

std::string usageText();

}  // namespace meridux::report
