/*
 * Turns the arguments of meridux-close into Options and holds its help text. The reader goes
 * through the options first; what is left over are the two file names, old before new. Options
 * shared with the other tools, such as --help, are kept by the reader and copied into the result
 * at the end.
 */
#include "tools/close/options.h"

namespace meridux::closing {

ParsedOptions parseOptions(const std::vector<std::string>& args) {
  ParsedOptions p;
  Options& o = p.options;
  companion::ArgumentReader line(args);
  while (line.nextOption()) {
    if (const auto through = line.takeValue("--through")) {
      // In a leap year, so that 02-29 is a day.
      o.through = entryDate(*through, 2000);
      // The length is checked as well as the date, so that a short form such as 2-3 is refused
      // even if it can be read as a day.
      if (!o.through || through->size() != 5) {
        line.fail("--through needs a month and a day as MM-DD, not '" + *through + "'");
      }
    } else if (line.isFlag("--dry-run", "-n")) {
      o.dryRun = true;
    } else {
      line.failUnknown();
    }
  }
  // A request that the common options have answered needs no files, so their number is not checked
  // then.
  if (!line.common().answered()) {
    const auto& files = line.operands();
    if (files.size() != 2) {
      line.fail("give the old register and the new one (OLD.HOM NEW.HOM), not " +
                std::to_string(files.size()) + (files.size() == 1 ? " file" : " files"));
    } else {
      o.oldPath = files[0];
      o.newPath = files[1];
    }
  }
  p.common = line.common();
  return p;
}

std::string usageText() {
  return "Usage: meridux-close [--through MM-DD] [--dry-run] OLD.HOM NEW.HOM\n"
         "Starts the next register from this one: NEW.HOM begins with a balance forward\n"
         "of the entries that are closed, then the entries that are not, with their\n"
         "marks (NEW.CLR) and import records (NEW.IMP). OLD.HOM is not changed.\n"
         "\n"
         "  --through MM-DD   the closing day: entries cleared or reconciled up to it\n"
         "                    are closed; by default the old register's file date\n"
         "  -n, --dry-run     show what would be closed and carried; write nothing\n"
         "  -h, --help        show this help\n"
         "      --version     show the version\n"
         "\n"
         "Exit status: 0 done, 1 a file could not be read or written (NEW.HOM, NEW.CLR\n"
         "or NEW.IMP is there already), 2 a usage error.\n";
}

}  // namespace meridux::closing
