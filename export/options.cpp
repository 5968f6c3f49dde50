/*
 * Turns the command line into Options or one error text, and supplies the help and version texts.
 * parseOptions walks the arguments once; takeValue handles the options that carry a value and
 * moves the index when the value is the next argument. The walk ends at the first error, and the
 * number of register files is checked only after it.
 */
#include "export/options.h"

#include <algorithm>

#include "export/journal.h"

#ifndef MERIDUX_VERSION
// Used when the build defines no version.
#define MERIDUX_VERSION "unknown"
#endif

namespace meridux::exporter {

namespace {

std::optional<int> parseYear(std::string_view text) {
  // Four ASCII digits only, so stoi below can neither throw nor accept a sign or blanks: +199 is
  // refused here.
  if (text.size() != 4 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  const int year = std::stoi(std::string(text));
  if (year < kFirstJournalYear || year > kLastJournalYear) {
    return std::nullopt;
  }
  return year;
}

// "--name VALUE" or "--name=VALUE" (and "-o VALUE" for the output).
struct Valued {
  std::string_view name;
  // Tells whether the argument was this option at all; error is set only when it was but no value
  // followed.
  bool matched = false;
  std::string value;
  std::string error;
};

Valued takeValue(const std::vector<std::string>& args,
                 std::size_t& i,
                 std::string_view longName,
                 std::string_view shortName = {}) {
  Valued v;
  v.name = longName;
  const std::string& arg = args[i];
  if (arg == longName || (!shortName.empty() && arg == shortName)) {
    v.matched = true;
    if (i + 1 >= args.size()) {
      v.error = "option '" + arg + "' needs a value";
    } else {
      // Moves the caller's index, so its loop does not read the value as an argument of its own. A
      // value that starts with a dash is taken too, as in "-o -".
      v.value = args[++i];
    }
  } else if (arg.size() > longName.size() && arg.compare(0, longName.size(), longName) == 0 &&
             arg[longName.size()] == '=') {
    // The '=' must follow the name directly: --year=1999 gives 1999, while --years=1999 does not
    // match. An empty value after it is no error here.
    v.matched = true;
    v.value = arg.substr(longName.size() + 1);
  }
  return v;
}

}  // namespace

ParsedOptions parseOptions(const std::vector<std::string>& args) {
  ParsedOptions p;
  Options& o = p.options;
  bool onlyFiles = false;
  std::vector<std::string> files;
  for (std::size_t i = 0; i < args.size() && p.error.empty(); ++i) {
    const std::string& arg = args[i];
    // A lone dash counts as a file name, and the empty test guards arg[0]. After "--" even names
    // that start with a dash are files.
    if (onlyFiles || arg == "-" || arg.empty() || arg[0] != '-') {
      files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      onlyFiles = true;
    } else if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "--version") {
      o.version = true;
    } else if (Valued v = takeValue(args, i, "--format"); v.matched) {
      p.error = v.error;
      // A missing value leaves the text empty and its error in place, so the last branch must not
      // overwrite it.
      if (v.value == "journal") {
        o.format = Format::Journal;
      } else if (v.value == "csv") {
        o.format = Format::Csv;
      } else if (p.error.empty()) {
        p.error = "unknown format '" + v.value + "' (journal or csv)";
      }
    } else if (Valued y = takeValue(args, i, "--year"); y.matched) {
      p.error = y.error;
      o.year = parseYear(y.value);
      if (!o.year && p.error.empty()) {
        p.error = "--year needs a year of four digits from " + std::to_string(kFirstJournalYear) +
                  " to " + std::to_string(kLastJournalYear) + ", not '" + y.value + "'";
      }
    } else if (Valued c = takeValue(args, i, "--config"); c.matched) {
      p.error = c.error;
      o.configPath = c.value;
    } else if (Valued out = takeValue(args, i, "--output", "-o"); out.matched) {
      p.error = out.error;
      o.outputPath = out.value;
    } else {
      p.error = "unknown option '" + arg + "'";
    }
  }
  // Help and version need no register file, so they return before the files are counted; a usage
  // error still wins over them.
  if (!p.error.empty() || o.help || o.version) {
    return p;
  }
  if (files.empty()) {
    p.error = "no register file given";
  } else if (files.size() > 1) {
    p.error = "one register file at a time, not " + std::to_string(files.size());
  } else {
    o.dataFile = files.front();
  }
  return p;
}

std::string usageText() {
  return "Usage: meridux-export [--format journal|csv] [--year YYYY] [--config MERIDUX.CFG]\n"
         "                      [-o FILE] FILE.HOM\n"
         "Writes a Meridux register file as a ledger/hledger journal or as CSV.\n"
         "\n"
         "  --format journal  one transaction per entry, ending in an assertion of the\n"
         "                    checkbook balance (the default)\n"
         "  --format csv      RFC 4180 CSV in UTF-8: a header row and one row per entry\n"
         "  --year YYYY       the year of every entry; by default the last four\n"
         "                    characters of the file date\n"
         "  --config FILE     the account names; by default MERIDUX.CFG in the current\n"
         "                    directory when there is one, else \"Account A\" to \"Account N\"\n"
         "  -o, --output FILE write to FILE (replaced only once complete) instead of\n"
         "                    standard output\n"
         "  -h, --help        show this help\n"
         "      --version     show the version\n"
         "\n"
         "Exit status: 0 done (warnings go to standard error), 1 a file could not be\n"
         "read or written, 2 a usage error.\n";
}

std::string versionText() {
  return std::string(kProgramName) + " " + MERIDUX_VERSION + "\n";
}

}  // namespace meridux::exporter
