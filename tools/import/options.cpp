/*
 * Turns the command line of the import into an Options value and holds its help text. The parser
 * asks the shared argument reader about one option at a time, checks values that can be judged
 * without opening a file, and hands wrong ones back to the reader as usage errors. The two file
 * names are looked at last, once help, version or an error has had its chance to end the parse.
 * The settlements given by --take and --add share one list, in the order given.
 */
#include "tools/import/options.h"

#include "books/bad_input.h"
#include "books/date_format.h"
#include "books/statement/read_statement.h"
#include "tools/companion/command_line.h"

namespace meridux::importer {

std::optional<long> countNumber(std::string_view text) {
  // Six digits keep the value at 999999 or less, so callers can narrow it to int. Refusing a
  // leading 0 rules out both zero and forms such as "007".
  if (text.empty() || text.size() > 6 || text.front() == '0') {
    return std::nullopt;
  }
  long n = 0;
  // Signs and spaces fail here too, so "+3" and " 3" are no numbers.
  for (const char c : text) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    n = n * 10 + (c - '0');
  }
  return n;
}

// The branches form one chain: takeValue yields a value only for its own option, and what no
// branch claims reaches failUnknown.
ParsedOptions parseOptions(const std::vector<std::string>& args) {
  ParsedOptions p;
  Options& o = p.options;
  companion::ArgumentReader line(args);
  while (line.nextOption()) {
    if (line.isFlag("--dry-run", "-n")) {
      o.dryRun = true;
    } else if (line.isFlag("--no-memory")) {
      o.noMemory = true;
    } else if (const auto format = line.takeValue("--format")) {
      // An unknown name leaves the format empty, which elsewhere means "guess it"; the error below
      // keeps a misspelt format from being guessed silently.
      o.format = statementFormatNamed(*format);
      if (!o.format) {
        line.fail("unknown format '" + *format + "' (ofx, qif or csv)");
      }
    } else if (const auto rules = line.takeValue("--rules")) {
      o.rulesPath = *rules;
    } else if (const auto dates = line.takeValue("--date-format")) {
      o.dateFormat = *dates;
      try {
        // Compiled only to find a bad format while it can still be a usage error; the result is
        // dropped and the text is kept in the options.
        DateFormat::compile(o.dateFormat, DateSyntax::Option);
      } catch (const BadInput& e) {
        line.fail(e.what());
      }
    } else if (const auto account = line.takeValue("--debit-account")) {
      o.debitAccount = *account;
      if (account->empty()) {
        line.fail("--debit-account needs an account");
      }
    } else if (const auto take = line.takeValue("--take")) {
      const auto equals = take->find('=');
      // Without a "=" this takes the whole text, which does no harm because entry is then empty
      // and the value is refused.
      const auto which = countNumber(std::string_view(*take).substr(0, equals));
      // The test for npos is needed: npos + 1 wraps to 0, and "--take 7" would be read as 7=7.
      // "7=" and "7=2=3" fail in countNumber.
      const auto entry = equals == std::string::npos
                             ? std::nullopt
                             : countNumber(std::string_view(*take).substr(equals + 1));
      if (!which || !entry) {
        line.fail("--take needs LINE=ENTRY, two numbers from 1, not '" + *take + "'");
      } else {
        o.settlements.emplace_back(static_cast<std::size_t>(*which), static_cast<int>(*entry));
      }
    } else if (const auto add = line.takeValue("--add")) {
      const auto which = countNumber(*add);
      if (!which) {
        line.fail("--add needs LINE, a number from 1, not '" + *add + "'");
      } else {
        // Entry 0 cannot come from --take, as countNumber starts at 1, so it marks a line to add.
        o.settlements.emplace_back(static_cast<std::size_t>(*which), 0);
      }
    } else if (const auto config = line.takeValue("--config")) {
      o.configPath = config;
    } else {
      line.failUnknown();
    }
  }
  p.common = line.common();
  // Returns before the files are counted, so that asking for help does not also complain of
  // missing files.
  if (p.common.answered()) {
    return p;
  }
  const std::vector<std::string>& files = line.operands();
  if (files.size() != 2) {
    p.common.usageError = files.size() < 2 ? "give the register and the statement"
                                           : "one register and one statement, not " +
                                                 std::to_string(files.size()) + " files";
    return p;
  }
  o.registerPath = files[0];
  o.statementPath = files[1];
  return p;
}

// Nothing ties this text to parseOptions: an option added or changed there has to be changed here
// by hand.
std::string usageText() {
  return "Usage: meridux-import [--format ofx|qif|csv] [--rules FILE.rules]\n"
         "                      [--date-format FMT] [--debit-account CODE]\n"
         "                      [--config MERIDUX.CFG] [--take LINE=ENTRY] [--add LINE]\n"
         "                      [--no-memory] [--dry-run] REGISTER.HOM STATEMENT\n"
         "Adds a bank statement's transactions to a Meridux register, each once, and\n"
         "says for each what it did and why: new, skip, match, unsure or report.\n"
         "\n"
         "  --format FORMAT      ofx (also QFX), qif or csv; guessed from the content\n"
         "                       when not given\n"
         "  --rules FILE         the CSV rules file, in hledger's convention; for OFX\n"
         "                       and QIF, if blocks on the payee and memo that give\n"
         "                       account2\n"
         "  --date-format FMT    how the QIF (or CSV) dates are written, in hledger's\n"
         "                       syntax, such as %d/%m/%Y\n"
         "  --debit-account CODE the account (A to N, or its name in MERIDUX.CFG) of\n"
         "                       money out that neither the rules, the statement's\n"
         "                       category nor the payee's earlier entries give one\n"
         "  --no-memory          the payee's earlier entries in this register and the\n"
         "                       others of its folder decide no account\n"
         "  --config FILE        the account names; by default MERIDUX.CFG in the\n"
         "                       current directory when there is one\n"
         "  --take LINE=ENTRY    the statement's transaction LINE, which the import was\n"
         "                       unsure of, is entry ENTRY (numbered as the import\n"
         "                       shows the entries); may be given more than once\n"
         "  --add LINE           the unsure transaction LINE is new: add it\n"
         "  -n, --dry-run        show what would be decided; write nothing\n"
         "  -h, --help           show this help\n"
         "      --version        show the version\n"
         "\n"
         "An unsure transaction adds nothing until --take or --add settles it. The\n"
         "register must not be open in meridux meanwhile. Exit status: 0 done (also\n"
         "when some are unsure), 1 bad input (nothing written), 2 a usage error.\n";
}

}  // namespace meridux::importer
