/*
 * Turns the argument list into ParsedOptions. ArgumentReader walks the options while the loop
 * tries each known name in turn. Month ranges and format names are checked here, but paths are
 * only stored, to be opened later by the program. Errors are reported to the reader, and its
 * common part is copied into the result at the very end.
 */
#include "tools/report/options.h"

#include <charconv>

#include "tools/companion/command_line.h"

namespace meridux::report {

namespace {

// The whole text has to be a number: from_chars skips no blanks and takes no plus sign, so "", "
// 3", "+3" and "3x" are refused, while "03" gives 3. The end check catches trailing characters and
// ec catches overflow.
std::optional<int> monthNumber(std::string_view text) {
  int month = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), month);
  if (ec != std::errc() || end != text.data() + text.size() || month < 1 || month > 12) {
    return std::nullopt;
  }
  return month;
}

// "M-N" or a single month "M".
std::optional<MonthRange> monthRange(std::string_view text) {
  // Without a dash, find gives npos and substr takes the whole text, so "4" becomes 4 to 4. "-3"
  // fails on its empty first half, and "1-2-3" because "2-3" is not a number.
  const auto dash = text.find('-');
  const std::optional<int> first = monthNumber(text.substr(0, dash));
  const std::optional<int> last =
      dash == std::string_view::npos ? first : monthNumber(text.substr(dash + 1));
  if (!first || !last || *first > *last) {
    return std::nullopt;
  }
  return MonthRange{*first, *last};
}

std::optional<Form> formNamed(std::string_view name) {
  if (name == "text")
    return Form::Text;
  if (name == "csv")
    return Form::Csv;
  if (name == "svg")
    return Form::Svg;
  if (name == "html")
    return Form::Html;
  return std::nullopt;
}

}  // namespace

ParsedOptions parseOptions(const std::vector<std::string>& args) {
  ParsedOptions p;
  Options& o = p.options;
  companion::ArgumentReader line(args);
  while (line.nextOption()) {
    // A name that does not match gives an empty optional and falls through to the next test. When
    // an option is repeated, the later value replaces the earlier one.
    if (const auto months = line.takeValue("--months")) {
      o.months = monthRange(*months);
      if (!o.months) {
        line.fail("--months needs M-N with months 1 to 12 in order, not '" + *months + "'");
      }
    } else if (const auto budget = line.takeValue("--budget")) {
      o.budgetPath = budget;
    } else if (const auto config = line.takeValue("--config")) {
      o.configPath = config;
    } else if (const auto format = line.takeValue("--format")) {
      const std::optional<Form> form = formNamed(*format);
      // The form always holds a valid value, even when the name is unknown and the error is
      // reported below.
      o.form = form.value_or(Form::Text);
      if (!form) {
        line.fail("unknown format '" + *format + "' (text, csv, svg or html)");
      }
    } else if (const auto output = line.takeValue("--output", "-o")) {
      o.outputPath = output;
    } else {
      line.failUnknown();
    }
  }
  o.registerPaths = line.takeRegisterFiles();
  // front() on an empty vector is undefined, so registerPath stays empty when no file was given.
  if (!o.registerPaths.empty()) {
    o.registerPath = o.registerPaths.front();
  }
  p.common = line.common();
  return p;
}

// The format names and the month limits are repeated from the parsing above; a change there has to
// be made here too.
std::string usageText() {
  return "Usage: meridux-report [--months M-N] [--budget FILE] [--config MERIDUX.CFG]\n"
         "                      [--format text|csv|svg|html] [-o FILE] REGISTER.HOM...\n"
         "Totals a Meridux register by account and month, in exact decimal sums; several,\n"
         "each started from the one before by meridux-close, as one book.\n"
         "\n"
         "  --months M-N      the months to show (1-12) in each year; by default every\n"
         "                    month that has entries\n"
         "  --budget FILE     monthly amounts by account (\"M 2500.00\"), shown beside\n"
         "                    the totals with the amount over or under\n"
         "  --config FILE     the account names; by default MERIDUX.CFG in the current\n"
         "                    directory when there is one\n"
         "  --format text     pages of 80 columns, six months to a page (the default)\n"
         "  --format csv      one row per account and month\n"
         "  --format svg      bar charts of spending and the balance line\n"
         "  --format html     one page with the table and the charts\n"
         "  -o, --output FILE write to FILE (replaced only once complete)\n"
         "  -h, --help        show this help\n"
         "      --version     show the version\n"
         "\n"
         "Exit status: 0 done, 1 a file could not be read or written or a budget line\n"
         "is wrong, 2 a usage error.\n";
}

}  // namespace meridux::report
