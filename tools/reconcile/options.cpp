/*
 * Turns the command line into Options. parseOptions walks the arguments once, sending operands to
 * the register files or to the item list in progress, and options to the shared reader or to the
 * two tables. Rules that span several options wait until checked() runs at the end, so the order
 * of options does not matter to them. The first problem found becomes the usage error.
 */
#include "tools/reconcile/options.h"

#include <utility>

#include "books/statement/read_statement.h"
#include "tools/companion/command_line.h"

namespace meridux::reconcile {

namespace {

// Compares the last four characters without regard to ASCII case, so "books.hom" and "BOOKS.HOM"
// both match.
bool endsInRegisterExtension(std::string_view arg) {
  if (arg.size() < 4) {
    return false;
  }
  std::string ext(arg.substr(arg.size() - 4));
  for (char& c : ext) {
    c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  }
  return ext == ".HOM";
}

// The options that take one value, and where each goes.
constexpr struct {
  std::string_view name;
  // A pointer to member lets takeTabled store into the right field without a branch for each
  // option. A new valued option needs a field in Options and a row here.
  std::optional<std::string> Options::*value;
} kValued[] = {
    {"--statement", &Options::statementPath}, {"--balance", &Options::balance},
    {"--through", &Options::through},         {"--format", &Options::format},
    {"--rules", &Options::rulesPath},         {"--date-format", &Options::dateFormat},
};

// The options that take no value, and the field each one sets to true.
constexpr struct {
  std::string_view name;
  bool Options::*set;
} kFlags[] = {
    {"--finish", &Options::finish},      {"--interactive", &Options::interactive},
    {"--prune", &Options::prune},        {"--yes", &Options::confirmed},
    {"--explain", &Options::explain},    {"--history", &Options::history},
    {"--undo-last", &Options::undoLast},
};

// A valued or a plain option of the tables, taken.
bool takeTabled(companion::ArgumentReader& line, Options& o) {
  for (const auto& valued : kValued) {
    if (auto value = line.takeValue(valued.name)) {
      // Assigns over what is there, so an option given twice keeps its last value.
      o.*valued.value = std::move(value);
      return true;
    }
  }
  for (const auto& flag : kFlags) {
    if (line.isFlag(flag.name)) {
      o.*flag.set = true;
      return true;
    }
  }
  return false;
}

// Checks the shape only, two digits, a hyphen and two digits; the month and day are not compared
// with a calendar. The size test comes first so that the indexing stays in range.
bool isMonthDay(std::string_view text) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  return text.size() == 5 && digit(text[0]) && digit(text[1]) && text[2] == '-' && digit(text[3]) &&
         digit(text[4]);
}

// Returns the message for the first rule broken, or an empty string when all hold. An empty result
// also guarantees that files has exactly one element.
std::string checked(const Options& o, std::vector<std::string>& files) {
  if (o.statementPath && o.balance) {
    return "give --statement or --balance, not both";
  }
  if (o.format && !importer::statementFormatNamed(*o.format)) {
    return "unknown statement format '" + *o.format + "' (ofx, qfx, qif or csv)";
  }
  if (o.through && !isMonthDay(*o.through)) {
    return "--through needs a date MM-DD, not '" + *o.through + "'";
  }
  if (o.explain && !o.statementPath && !o.balance) {
    return "--explain needs the statement's balance: --balance or --statement";
  }
  if (files.empty()) {
    return "no register file given";
  }
  if (files.size() > 1) {
    return "one register file at a time; '" + files[1] + "' is not an option";
  }
  return "";
}

}  // namespace

// Options that only adjust how the work is done, such as --through, --format, --yes and
// --interactive, do not count as asking for something.
bool Options::asksForAction() const {
  return statementPath || balance || !clear.empty() || !unclear.empty() || finish || prune ||
         explain || history || undoLast;
}

ParsedOptions parseOptions(const std::vector<std::string>& args) {
  ParsedOptions p;
  Options& o = p.options;
  companion::ArgumentReader line(args);
  std::vector<std::string> files;
  // Points into o, which lives in p, so p has to stay in place while the loop runs. Null means
  // that operands are files.
  std::vector<std::string>* items = nullptr;  // after --clear or --unclear
  while (line.next()) {
    const std::string& arg = line.arg();
    if (line.isOperand()) {
      // Items run on until the next option; a register named after them
      // still counts as the register.
      if (items != nullptr && !(files.empty() && endsInRegisterExtension(arg))) {
        items->push_back(arg);
      } else {
        files.push_back(arg);
      }
      continue;
    }
    // Any option ends the run of items; --clear and --unclear then start a new one, adding to what
    // their list already holds.
    items = nullptr;
    // Without an '=' find gives npos and name is the whole argument. "--clear=101 102" puts 101 in
    // the list here and leaves items set, so 102 follows it.
    const std::string name = arg.substr(0, arg.find('='));
    if (name == "--clear" || name == "--unclear") {
      items = name == "--clear" ? &o.clear : &o.unclear;
      if (name.size() < arg.size()) {
        items->push_back(arg.substr(name.size() + 1));
      }
    } else if (!line.takeHelpOrVersion() && !takeTabled(line, o)) {
      line.failUnknown();
    }
  }
  p.common = line.common();
  // The checks are skipped once the shared options are answered. registerPath is set only when
  // they run and find nothing wrong, so it must not be relied on otherwise.
  if (!p.common.answered()) {
    p.common.usageError = checked(o, files);
    if (p.common.usageError.empty()) {
      o.registerPath = files.front();
    }
  }
  return p;
}

// Nothing ties this text to kValued, kFlags or the names compared in parseOptions, so a change to
// an option there has to be repeated here by hand.
std::string usageText() {
  return "Usage: meridux-reconcile REGISTER.HOM [--statement FILE | --balance AMOUNT]\n"
         "                         [--through MM-DD] [--clear ITEM...] [--unclear ITEM...]\n"
         "                         [--explain] [--finish] [--prune] [--yes]\n"
         "                         [--history] [--undo-last --yes] [--interactive]\n"
         "Balances a Meridux register against the bank's statement. The marks of the\n"
         "cleared and reconciled entries are kept in REGISTER.CLR; the register itself\n"
         "is never written.\n"
         "\n"
         "  --statement FILE  clear the entries that the statement's transactions match\n"
         "                    (OFX/QFX, QIF, or CSV with --rules) and take its ending\n"
         "                    balance\n"
         "  --balance AMOUNT  the statement's ending balance, marking nothing\n"
         "  --through MM-DD   list and explain the outstanding entries up to this date\n"
         "                    only (with --statement, its ending date unless given)\n"
         "  --explain         what may make the difference: statement transactions\n"
         "                    missing, entries not marked or marked by mistake, wrong\n"
         "                    signs, swapped or wrong digits, sets of uncleared entries\n"
         "  --clear ITEM...   mark entries cleared: item numbers, or @N for the N-th entry\n"
         "  --unclear ITEM... take the marks off (reconciled entries only with --yes)\n"
         "  --finish          mark every cleared entry reconciled, when the difference\n"
         "                    is 0.00, and keep the statement in the history\n"
         "  --prune           drop the marks of entries that were changed since\n"
         "  --history         list the finished statements and their entries\n"
         "  --undo-last       turn the last finished statement's entries back to\n"
         "                    cleared (only with --yes)\n"
         "  --interactive     the entries on an 80x25 screen: SPACE marks, S marks what\n"
         "                    the statement matches, ? explains, F finishes;\n"
         "                    the default on a terminal when nothing else is asked\n"
         "  --format ofx|qfx|qif|csv, --rules FILE, --date-format FMT\n"
         "                    how the statement is read, as meridux-import reads it\n"
         "  -h, --help        show this help\n"
         "      --version     show the version\n"
         "\n"
         "Exit status: 0 the difference is 0.00, 3 it is not, 1 a file could not be\n"
         "read or written, 2 a usage error.\n";
}

}  // namespace meridux::reconcile
