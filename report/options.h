#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/month_table.h"

namespace meridux::report {

enum class Form { Text, Csv, Svg, Html };

struct Options {
  std::string registerPath;
  std::optional<MonthRange> months;
  std::optional<std::string> budgetPath;
  std::optional<std::string> configPath;
  Form form = Form::Text;
  std::optional<std::string> outputPath;  // standard output when not given
  bool help = false;
  bool version = false;
};

// The command line without the program name; a non-empty error is a usage
// error.
struct ParsedOptions {
  Options options;
  std::string error;
};

ParsedOptions parseOptions(const std::vector<std::string>& args);

inline constexpr std::string_view kProgramName = "meridux-report";

std::string usageText();
std::string versionText();

}  // namespace meridux::report
