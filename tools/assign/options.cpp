/*
 * Turns the command line of the assignment into Options and holds its help text. Options are read
 * first, one by one; operands are then sorted into @N entries and register files, and last come
 * the checks that need the whole line. A wrong value or a missing part ends as a usage error in
 * the common part of the result, and registerPath is set only when the checks have passed. Nothing
 * here opens a file, so whether an account name or an entry exists is settled later.
 */
#include "tools/assign/options.h"

#include "register/register.h"
#include "tools/import/options.h"

namespace meridux::assign {

namespace {

// "MM-DD" as the register's sort key; nothing when it is no day of a month.
std::optional<int> monthDay(std::string_view text) {
  // Unsigned on purpose: a character below '0' wraps to a huge number, so the single test "> 9"
  // catches both sides. The length is tested before any digit is read.
  const auto digit = [&](std::size_t i) { return static_cast<unsigned>(text[i] - '0'); };
  if (text.size() != 5 || text[2] != '-' || digit(0) > 9 || digit(1) > 9 || digit(3) > 9 ||
      digit(4) > 9) {
    return std::nullopt;
  }
  const int month = static_cast<int>(digit(0) * 10 + digit(1));
  const int day = static_cast<int>(digit(3) * 10 + digit(4));
  if (month < 1 || month > 12 || day < 1 || day > 31) {
    return std::nullopt;
  }
  // With 31 to each month the keys keep calendar order without a table of month lengths: 06-09 is
  // 5 * 31 + 9 = 164, and 06-31 (186) still comes before 07-01 (187). A day such as 02-31 is let
  // through, which does no harm to a range.
  return (month - 1) * 31 + day;
}

}  // namespace

ParsedOptions parseOptions(const std::vector<std::string>& args) {
  ParsedOptions p;
  Options& o = p.options;
  companion::ArgumentReader line(args);
  // Set by each way of finding entries, so that a line without one is refused instead of being
  // taken to mean the whole register.
  bool selected = false;
  while (line.nextOption()) {
    if (line.isFlag("--dry-run", "-n")) {
      o.dryRun = true;
    } else if (const auto payee = line.takeValue("--payee")) {
      o.payee = *payee;
      selected = true;
      if (payee->empty()) {
        line.fail("--payee needs a payee");
      }
    } else if (const auto name = line.takeValue("--name")) {
      o.namePattern = *name;
      selected = true;
      if (name->empty()) {
        line.fail("--name needs a pattern");
      }
    } else if (const auto dates = line.takeValue("--dates")) {
      const auto dots = dates->find("..");
      // Without ".." the first part is the whole text and the second is nothing, so a single day
      // such as "06-05" is refused.
      const auto from = monthDay(std::string_view(*dates).substr(0, dots));
      const auto to = dots == std::string::npos
                          ? std::nullopt
                          : monthDay(std::string_view(*dates).substr(dots + 2));
      if (!from || !to) {
        line.fail("--dates needs MM-DD..MM-DD, not '" + *dates + "'");
      } else {
        // A start later than the end is kept as it is: 12-20..01-05 becomes 361 to 5 and means a
        // range across the new year.
        o.dates = DateRange{*from, *to};
      }
      selected = true;
    } else if (const auto account = line.takeValue("--account")) {
      // Only emptiness is tested, since the value may be a name from the configuration, which is
      // not read here.
      o.account = *account;
      if (account->empty()) {
        line.fail("--account needs an account");
      }
    } else if (const auto sub = line.takeValue("--subaccount")) {
      o.subaccount = *sub;
      // The length is tested first, so an empty value never has its first character read. What
      // passes is one visible ASCII character other than the double quote.
      if (sub->size() != 1 || (*sub)[0] == ' ' || (*sub)[0] == '"' ||
          static_cast<unsigned char>((*sub)[0]) < 0x21 ||
          static_cast<unsigned char>((*sub)[0]) > 0x7E) {
        line.fail("--subaccount needs one character, not '" + *sub + "'");
      }
    } else if (const auto config = line.takeValue("--config")) {
      o.configPath = config;
    } else {
      line.failUnknown();
    }
  }
  p.common = line.common();
  // A line that is already answered goes back before the operands are looked at, so its outcome is
  // not replaced by a complaint about a missing register.
  if (p.common.answered()) {
    return p;
  }
  std::vector<std::string> files;
  for (const std::string& operand : line.operands()) {
    // A leading @ makes an operand an entry number, so a register whose name starts with @ has to
    // be given with a path, such as ./@x.HOM.
    if (!operand.empty() && operand[0] == '@') {
      const auto n = importer::countNumber(std::string_view(operand).substr(1));
      // The limit is the most a register can hold, tested before the number is narrowed to int. A
      // number within it but past the end of the actual register passes here and is refused once
      // the register is read.
      if (!n || *n > RegisterCapacity) {
        p.common.usageError = "'" + operand + "' is no entry: @ and its number, from 1";
        return p;
      }
      o.positions.push_back(static_cast<int>(*n));
      selected = true;
    } else {
      files.push_back(operand);
    }
  }
  // One message at a time, in this order: the register, the selection, the account.
  if (files.size() != 1) {
    p.common.usageError =
        files.empty() ? "give the register" : "one register, not " + std::to_string(files.size());
  } else if (!selected) {
    p.common.usageError = "say which entries: --payee, --name, --dates or @N";
  } else if (o.account.empty()) {
    p.common.usageError = "give the --account the entries go to";
  } else {
    o.registerPath = files[0];
  }
  return p;
}

std::string usageText() {
  return "Usage: meridux-assign REGISTER.HOM (--payee PAYEE | --name PATTERN |\n"
         "                      --dates MM-DD..MM-DD | @N ...) --account CODE\n"
         "                      [--subaccount C] [--config MERIDUX.CFG] [--dry-run]\n"
         "Puts the money-out entries found in another account, and says each change.\n"
         "What it writes is what meridux-import's memory of the payees reads.\n"
         "\n"
         "  --payee PAYEE        the entries of the payee, as the import takes one:\n"
         "                       \"SHELL OIL #1123\" and \"Shell Oil 57442\" are one\n"
         "  --name PATTERN       the entries whose name the regular expression\n"
         "                       (hledger's, any case) matches\n"
         "  --dates FROM..TO     the entries of these days, MM-DD, both included\n"
         "  @N                   entry N, as meridux numbers it; may be given more\n"
         "                       than once\n"
         "  --account CODE       the account, A to N (not D), or its name in MERIDUX.CFG\n"
         "  --subaccount C       the subaccount too; kept when not given\n"
         "  --config FILE        the account names; by default MERIDUX.CFG in the\n"
         "                       current directory when there is one\n"
         "  -n, --dry-run        show the changes; write nothing\n"
         "  -h, --help           show this help\n"
         "      --version        show the version\n"
         "\n"
         "Given together, the ways of finding entries must all hold. Deposits (D)\n"
         "and balance entries keep their account. The register must not be open in\n"
         "meridux meanwhile. Exit status: 0 done, 1 bad input or no entry found\n"
         "(nothing written), 2 a usage error.\n";
}

}  // namespace meridux::assign
