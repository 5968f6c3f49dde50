/*
 * Turns the command line into Options, or into the text of the first usage error. parseOptions
 * walks the arguments once, sets the plain switches itself and hands options that take a value to
 * applyValued, which uses the small parsers above it. An empty error text means success
 * throughout. The register file is checked last, and only when neither help nor version was asked
 * for.
 */
#include "report/options.h"

#include <charconv>

#ifndef MERIDUX_VERSION
// Used when the build defines no version, so that versionText still compiles.
#define MERIDUX_VERSION "unknown"
#endif

namespace meridux::report {

namespace {

std::optional<int> monthNumber(std::string_view text) {
  int month = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), month);
  // The number must fill the whole text: "03" gives 3, while "3x", an empty text and "13" are
  // refused.
  if (ec != std::errc() || end != text.data() + text.size() || month < 1 || month > 12) {
    return std::nullopt;
  }
  return month;
}

// "M-N" or a single month "M".
std::optional<MonthRange> monthRange(std::string_view text) {
  const auto dash = text.find('-');
  // Without a dash, find gives npos and substr takes the whole text, so "5" becomes 5-5. "3-"
  // fails on its empty second half and "2-4-6" on the "4-6" after the first dash.
  const std::optional<int> first = monthNumber(text.substr(0, dash));
  const std::optional<int> last =
      dash == std::string_view::npos ? first : monthNumber(text.substr(dash + 1));
  // A range cannot run over the year's end: "11-2" is refused.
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

// Applies one option that takes a value; returns an error text or "".
std::string applyValued(std::string_view name, const std::string& value, Options& o) {
  if (name == "--months") {
    o.months = monthRange(value);
    // A failed parse leaves months empty, which otherwise stands for every month with entries, so
    // the error must go back with it.
    return o.months ? "" : "--months needs M-N with months 1 to 12 in order, not '" + value + "'";
  }
  if (name == "--format") {
    const std::optional<Form> form = formNamed(value);
    o.form = form.value_or(Form::Text);
    return form ? "" : "unknown format '" + value + "' (text, csv, svg or html)";
  }
  if (name == "--budget") {
    o.budgetPath = value;
  } else if (name == "--config") {
    o.configPath = value;
  } else {
    // Whatever name is left is taken as --output. A name added to kValued needs its own branch
    // above, or its value would land in the output path.
    o.outputPath = value;
  }
  return "";
}

constexpr std::string_view kValued[] = {"--months", "--budget", "--config", "--format", "--output"};

}  // namespace

ParsedOptions parseOptions(const std::vector<std::string>& args) {
  ParsedOptions p;
  Options& o = p.options;
  std::vector<std::string> files;
  bool onlyFiles = false;
  for (std::size_t i = 0; i < args.size() && p.error.empty(); ++i) {
    std::string arg = args[i];
    // A lone "-" and an empty argument count as files, as does everything after "--".
    if (onlyFiles || arg.empty() || arg[0] != '-' || arg == "-") {
      files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      onlyFiles = true;
      continue;
    }
    // The walk goes on after --help, so a wrong option later still gives an error.
    if (arg == "--help" || arg == "-h") {
      o.help = true;
      continue;
    }
    if (arg == "--version") {
      o.version = true;
      continue;
    }
    // Only arg is rewritten; messages quote args[i], the spelling the user typed.
    if (arg == "-o") {
      arg = "--output";
    }
    // "--months=1-3" gives the name "--months"; without an equals sign the name is the whole
    // argument.
    std::string name = arg.substr(0, arg.find('='));
    bool known = false;
    for (std::string_view valued : kValued) {
      known = known || name == valued;
    }
    if (!known) {
      p.error = "unknown option '" + args[i] + "'";
    } else if (name.size() < arg.size()) {
      p.error = applyValued(name, arg.substr(name.size() + 1), o);
    } else if (i + 1 >= args.size()) {
      p.error = "option '" + args[i] + "' needs a value";
    } else {
      // The next argument is taken as the value even if it starts with a dash, and ++i keeps the
      // loop from reading it again.
      p.error = applyValued(name, args[++i], o);
    }
  }
  if (!p.error.empty() || o.help || o.version) {
    return p;
  }
  if (files.size() != 1) {
    p.error = files.empty() ? "no register file given"
                            : "one register file at a time, not " + std::to_string(files.size());
  } else {
    o.registerPath = files.front();
  }
  return p;
}

std::string usageText() {
  return "Usage: meridux-report [--months M-N] [--budget FILE] [--config MERIDUX.CFG]\n"
         "                      [--format text|csv|svg|html] [-o FILE] REGISTER.HOM\n"
         "Totals a Meridux register by account and month, in exact decimal sums.\n"
         "\n"
         "  --months M-N      the months to show (1-12); by default every month that\n"
         "                    has entries\n"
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

std::string versionText() {
  return std::string(kProgramName) + " " + MERIDUX_VERSION + "\n";
}

}  // namespace meridux::report
