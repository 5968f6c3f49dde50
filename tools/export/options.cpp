/*
 * Turns the command line into an Options value and holds the help text that describes it. The
 * ArgumentReader is asked for each known option in turn, and what no branch takes is reported as
 * unknown. Register files are collected after the options, because the check on --year needs their
 * number.
 */
#include "tools/export/options.h"

#include "books/civil_date.h"
#include "tools/companion/command_line.h"

namespace meridux::exporter {

ParsedOptions parseOptions(const std::vector<std::string>& args) {
  ParsedOptions p;
  Options& o = p.options;
  companion::ArgumentReader line(args);
  while (line.nextOption()) {
    if (const auto format = line.takeValue("--format")) {
      if (*format == "journal") {
        o.format = Format::Journal;
      } else if (*format == "csv") {
        o.format = Format::Csv;
      } else {
        line.fail("unknown format '" + *format + "' (journal or csv)");
      }
    } else if (const auto year = line.takeValue("--year")) {
      o.year = parseRegisterYear(*year);
      // parseRegisterYear gives an empty value for text it does not accept, which would otherwise
      // look the same as no --year at all.
      if (!o.year) {
        line.fail("--year needs a year of four digits from " + std::to_string(kFirstRegisterYear) +
                  " to " + std::to_string(kLastRegisterYear) + ", not '" + *year + "'");
      }
    } else if (const auto config = line.takeValue("--config")) {
      o.configPath = config;
    } else if (const auto output = line.takeValue("--output", "-o")) {
      o.outputPath = output;
    } else {
      line.failUnknown();
    }
  }
  o.dataFiles = line.takeRegisterFiles();
  // With one file, --year 1990 dates its entries; with two it would put both into 1990, though
  // each file was started from the one before.
  if (o.year && o.dataFiles.size() > 1) {
    line.fail("--year dates every entry in one year: give it with one register file");
  }
  // Taken last, after the final check that can call fail.
  p.common = line.common();
  return p;
}

// The defaults stated here are set elsewhere, the format in Options for one, so change both
// together.
std::string usageText() {
  return "Usage: meridux-export [--format journal|csv] [--year YYYY] [--config MERIDUX.CFG]\n"
         "                      [-o FILE] FILE.HOM...\n"
         "Writes a Meridux register file as a ledger/hledger journal or as CSV; several,\n"
         "each started from the one before by meridux-close, as one book.\n"
         "\n"
         "  --format journal  one transaction per entry, ending in an assertion of the\n"
         "                    checkbook balance (the default)\n"
         "  --format csv      RFC 4180 CSV in UTF-8: a header row and one row per entry\n"
         "  --year YYYY       the year of every entry; by default the year of its import\n"
         "                    record, else the one that puts it on or before the file date\n"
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

}  // namespace meridux::exporter
