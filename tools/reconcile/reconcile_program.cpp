/*
 * Runs one reconciliation of a register against a typed balance or a bank statement and returns an
 * exit status. The register and its marks are loaded into one Loaded, whose marks are then changed
 * in memory: by the statement's matches first, then by undoing the last statement, by single
 * items, by the marking screen and by finishing. The figures are worked out from the result and
 * printed. The marks file is written last, so a Failure thrown on the way saves nothing. Entries
 * are numbered from 1 but their marks sit in a vector from 0, hence the i - 1 in the indexing.
 */
#include "tools/reconcile/reconcile_program.h"

#include <memory>

#include "books/bad_input.h"
#include "books/entry_years.h"
#include "books/message_text.h"
#include "books/statement/read_statement.h"
#include "console/error_code.h"
#include "datafile/data_file.h"
#include "datafile/posix_disk.h"
#include "register/entry_record.h"
#include "tools/companion/command_line.h"
#include "tools/companion/held_register.h"
#include "tools/companion/input_file.h"
#include "tools/companion/output_file.h"
#include "tools/export/money_text.h"
#include "tools/reconcile/explain.h"
#include "tools/reconcile/figures.h"
#include "tools/reconcile/history.h"
#include "tools/reconcile/options.h"
#include "tools/reconcile/statement_marks.h"

namespace meridux::reconcile {

namespace {

using companion::Failure;
using companion::inDirectory;

// The register and its marks as they stand on the disk.
struct Loaded {
  // Held by pointer, so the Register keeps its address when a Loaded is moved.
  std::unique_ptr<Register> reg = std::make_unique<Register>();
  // Gives the MM-DD dates their years in listedThrough, which also copes with text here that is no
  // date.
  std::string fileDate;
  std::string marksPath;
  std::string marksBefore;  // the marks file's bytes, empty when there is none
  MarksOnRegister marks;
};

// The register is read before the marks, because the marks are matched against its entries. The
// bytes of the marks file are kept beside the parsed marks so that saveMarks can tell whether
// anything changed.
Loaded load(const Options& o, Disk& disk) {
  Loaded l;
  l.fileDate = companion::loadRegister(disk, o.registerPath, *l.reg).fileDate;
  l.marksPath = marksPathFor(o.registerPath);
  companion::RegisterMarks m = companion::readRegisterMarks(disk, o.registerPath, *l.reg);
  l.marksBefore = m.bytes.value_or(std::string());
  l.marks = std::move(m.marks);
  return l;
}

// Drops every comma and dollar sign before parsing, so "$1,234.56" is read as 1234.56. The error
// quotes the text as it was typed.
std::optional<Decimal> typedBalance(const std::string& text) {
  std::string plain;
  for (char c : text) {
    if (c != ',' && c != '$') {
      plain += c;
    }
  }
  Decimal value;
  if (!Decimal::parse(plain, value)) {
    throw Failure{kExitUsage, "--balance needs an amount such as 1234.56, not '" + text + "'"};
  }
  return value;
}

// The item number is the five characters from offset 5, right after the MM-DD date, without the
// blanks around it: "10-04 1000 CHECK" gives " 1000" and then "1000". A record shorter than ten
// characters, or one with only blanks there, gives an empty string.
std::string itemNumber(const EntryRecord& record) {
  std::string item = record.size() >= 10 ? record.substr(5, 5) : std::string();
  item.erase(0, item.find_first_not_of(' '));
  item.erase(item.find_last_not_of(' ') + 1);
  return item;
}

// The entry an ITEM names: "@N" the N-th entry, otherwise the one entry with
// that item number.
int entryNamed(const std::string& item, const Register& reg) {
  if (item.size() > 1 && item[0] == '@') {
    const std::string digits = item.substr(1);
    // At most four digits are let through, which keeps std::stoi within range; "@12345" is refused
    // without being converted. "@0" passes here and fails the range check below.
    if (digits.find_first_not_of("0123456789") == std::string::npos && digits.size() < 5) {
      const int n = std::stoi(digits);
      if (n >= 1 && n <= reg.count) {
        return n;
      }
    }
    throw Failure{kExitBadInput, "the register has no entry " + printable(item) + " (it holds " +
                                     std::to_string(reg.count) + ")"};
  }
  const std::string wanted = upperCase(item);
  std::vector<int> found;
  for (int i = 1; i <= reg.count; ++i) {
    // Entries without an item number yield an empty string, so an empty ITEM would match all of
    // them if it were not ruled out here.
    if (!wanted.empty() && itemNumber(reg.record(i)) == wanted) {
      found.push_back(i);
    }
  }
  if (found.size() == 1) {
    return found.front();
  }
  if (found.empty()) {
    throw Failure{kExitBadInput, "no entry has the item number " + printable(item)};
  }
  // A number on several entries is never resolved by guessing; the message offers the first of
  // them in the @N form, which is unambiguous.
  throw Failure{kExitBadInput, "the item number " + printable(item) + " is on " +
                                   std::to_string(found.size()) + " entries; name one as @" +
                                   std::to_string(found.front())};
}

// Items to clear are handled before items to unclear, so an entry named in both ends up without a
// mark. A Failure halfway leaves earlier items changed in memory only.
void markItems(const Options& o, const Register& reg, std::vector<Mark>& marks) {
  for (const std::string& item : o.clear) {
    const int i = entryNamed(item, reg);
    if (!markable(reg.record(i))) {
      throw Failure{kExitBadInput,
                    "entry @" + std::to_string(i) + " holds a line end and cannot be marked"};
    }
    Mark& m = marks[static_cast<std::size_t>(i - 1)];
    // Clearing never lowers a reconciled entry to cleared.
    m = m == Mark::Reconciled ? m : Mark::Cleared;
  }
  for (const std::string& item : o.unclear) {
    const int i = entryNamed(item, reg);
    Mark& m = marks[static_cast<std::size_t>(i - 1)];
    if (m == Mark::Reconciled && !o.confirmed) {
      throw Failure{kExitBadInput,
                    "entry " + printable(item) + " is reconciled; add --yes to take its mark off"};
    }
    m = Mark::None;
  }
}

void undoLast(const Options& o, Loaded& l, std::ostream& out) {
  if (l.marks.statements.empty()) {
    throw Failure{kExitBadInput, "no finished statement to undo"};
  }
  const StatementRecord& last = l.marks.statements.back();
  if (!o.confirmed) {
    throw Failure{kExitBadInput, "--undo-last turns the " + std::to_string(last.entries.size()) +
                                     " entries of the statement of " + printable(last.date) +
                                     " back to cleared; add --yes to do it"};
  }
  // Copied because last refers into the marks that undoLastStatement is about to change.
  const std::string date = last.date;
  const int turned = undoLastStatement(l.marks, *l.reg);
  out << "statement of " << printable(date) << " undone: " << turned << " entries cleared again\n";
}

std::string entryLine(const Register& reg, int i) {
  const EntryRecord& r = reg.record(i);
  return "  @" + std::to_string(i) + "\t" + printable(r);
}

// Compares the difference as it is printed, so the verdict cannot contradict the "difference:"
// line. A difference that is not set counts as not balanced.
bool balanced(const Figures& f) {
  return f.difference && exporter::centsText(*f.difference) == "0.00";
}

// Takes the date limit in effect, which may come from the statement, and so not necessarily the
// one in the options.
void writeFigures(const std::optional<std::string>& through,
                  const Options& o,
                  const Loaded& l,
                  const Figures& f,
                  std::ostream& out) {
  using exporter::centsText;
  const Register& reg = *l.reg;
  out << "register: " << printable(o.registerPath) << ", " << reg.count << " entries, "
      << f.clearedCount << " cleared, of which " << f.reconciledCount << " reconciled\n";
  out << "cleared balance: " << centsText(f.cleared) << "\n";
  if (f.statement) {
    out << "statement balance: " << centsText(*f.statement) << "\n";
    // Relies on workOut setting the difference whenever it has a statement balance.
    out << "difference: " << centsText(*f.difference) << "\n";
  } else {
    out << "statement balance: not given (--balance or --statement)\n";
  }
  out << "outstanding entries" << (through ? " through " + *through : std::string()) << ": "
      << f.outstanding.size() << "\n";
  for (int i : f.outstanding) {
    out << entryLine(reg, i) << "\n";
  }
  out << "outstanding debits: " << centsText(f.outstandingDebits) << "\n";
  out << "outstanding deposits: " << centsText(f.outstandingDeposits) << "\n";
  out << "register balance: " << centsText(f.registerBalance) << "\n";
  // A cross-check from the other side: the statement balance adjusted by what is outstanding
  // should arrive at the register balance. Here the Decimals themselves are compared, not their
  // text in cents.
  if (const std::optional<Decimal> check = f.statementLessOutstanding()) {
    out << "statement balance less outstanding debits plus outstanding deposits: "
        << centsText(*check) << (*check == f.registerBalance ? " (agrees)" : " (differs)") << "\n";
  }
  if (!f.unreadable.empty()) {
    out << "entries left out, their amount beyond what the program reads: " << f.unreadable.size()
        << "\n";
    for (int i : f.unreadable) {
      out << entryLine(reg, i) << "\n";
    }
  }
  // Lists the orphaned marks even under --prune, which works because reconcile empties the list
  // only after this report.
  if (!l.marks.orphaned.empty()) {
    out << "marks of entries that were changed"
        << (o.prune ? ", removed" : " (--prune removes them)") << ": " << l.marks.orphaned.size()
        << "\n";
    for (const MarkLine& m : l.marks.orphaned) {
      out << "  " << static_cast<char>(m.mark) << " " << printable(m.record) << "\n";
    }
  }
}

// Writes only when the bytes differ from those loaded, so a run that changes no mark leaves the
// file untouched.
void saveMarks(Loaded& l, Disk& disk) {
  const std::string bytes = marksFileBytes(l.marks, *l.reg);
  if (bytes == l.marksBefore) {
    return;
  }
  companion::replaceOrFail(disk, l.marksPath, bytes);
}

// Reads the statement file and clears the entries it matches directly in marks. Whatever goes
// wrong in reading or matching is turned into a Failure that starts from the statement's name as
// the user gave it.
StatementMarks readAndClear(const Options& o,
                            const Environment& env,
                            const Register& reg,
                            std::vector<Mark>& marks) {
  importer::ReadOptions read;
  if (o.format) {
    read.format = importer::statementFormatNamed(*o.format);
  }
  read.rulesPath = o.rulesPath ? inDirectory(env.workingDirectory, *o.rulesPath) : "";
  read.dateFormat = o.dateFormat.value_or("");
  const std::string name = printable(*o.statementPath);
  // The paths inDirectory gives are the process's own.
  PosixDisk processDirectory;
  try {
    return clearFromStatement(
        importer::readStatement(processDirectory,
                                inDirectory(env.workingDirectory, *o.statementPath), read),
        reg, marks);
  } catch (const BadInput& e) {
    throw Failure{kExitBadInput, e.messageFor(name)};
  } catch (const ErrorCondition& e) {
    // Handlers are tried in order, so the general std::runtime_error has to stay after the more
    // specific ones.
    throw Failure{kExitBadInput, name + ": " + reasonText(e)};
  } catch (const std::runtime_error& e) {
    throw Failure{kExitBadInput, name + ": " + e.what()};
  }
}

// Leaves the line open, so that writeStatementMarks can append the candidate entries to it.
void writeTransaction(const statement::Transaction& t, std::ostream& out) {
  out << "  " << t.date << "  " << t.amount;
  if (!t.checkNumber.empty()) {
    out << "  check " << printable(t.checkNumber);
  }
  out << "  " << printable(t.payee);
}

void writeTransactions(std::string_view heading,
                       const std::vector<statement::Transaction>& list,
                       std::ostream& out) {
  out << heading << ": " << list.size() << "\n";
  for (const statement::Transaction& t : list) {
    writeTransaction(t, out);
    out << "\n";
  }
}

void writeStatementMarks(const StatementMarks& m, const Register& reg, std::ostream& out) {
  out << "entries the statement cleared: " << m.cleared.size() << "\n";
  for (int i : m.cleared) {
    out << entryLine(reg, i) << "\n";
  }
  // Printed even when the count is 0, unlike the two lists after it, which appear only when they
  // hold something.
  writeTransactions("statement transactions missing from the register", m.missing, out);
  if (!m.otherAmount.empty()) {
    writeTransactions("checks in the register for another amount", m.otherAmount, out);
  }
  if (!m.unsure.empty()) {
    out << "statement transactions that fit more than one entry equally, none cleared: "
        << m.unsure.size() << "\n";
    for (const UnsureLine& u : m.unsure) {
      writeTransaction(u.transaction, out);
      out << "  ? entries";
      for (std::size_t i = 0; i < u.entries.size(); ++i) {
        // Entries 3 and 4 come out as "@3 and @4"; 3, 4 and 7 as "@3, @4 and @7".
        out << (i == 0 ? " @" : i + 1 == u.entries.size() ? " and @" : ", @") << u.entries[i];
      }
      out << "\n";
    }
  }
}

// Which outstanding entries --through lists: those dated on or before it,
// each in its year and the through day in the year that brings it nearest
// before the file date; by the month and day alone when the file date is no
// date.
std::function<bool(int)> listedThrough(const std::optional<std::string>& throughText,
                                       const Options& o,
                                       const Loaded& l,
                                       Disk& disk,
                                       std::ostream& err) {
  if (!throughText) {
    return [](int) { return true; };
  }
  const double throughKey = dateSortKey(*throughText);
  const std::optional<CivilDate> saved = parseFileDate(l.fileDate);
  // Only the month and day of this result are used; the real year is chosen further down. 2000 is
  // a leap year, so it has a 02-29.
  const std::optional<CivilDate> day = entryDate(*throughText, 2000);
  if (!saved || !day) {
    return [&l, throughKey](int i) { return dateSortKey(l.reg->record(i)) <= throughKey; };
  }
  const RegisterYears years = registerYears(*l.reg, l.fileDate, std::nullopt,
                                            companion::readImportRecords(disk, o.registerPath));
  if (const std::string warning = years.warning(l.fileDate); !warning.empty()) {
    err << kProgramName << ": warning: " << warning << "\n";
  }
  // With a file date of 2022-01-05, a limit of 12-31 becomes 2021-12-31, and an entry dated
  // 2022-01-03 is left out. By month and day alone, 01-03 would sort before 12-31 and be listed.
  const CivilDate through{yearNotAfter(day->month, day->day, *saved), day->month, day->day};
  std::vector<std::optional<CivilDate>> dates;
  for (int i = 1; i <= l.reg->count; ++i) {
    const std::optional<int> year = years.yearOf(i);
    dates.push_back(year ? entryDate(std::string_view(l.reg->record(i)).substr(0, 5), *year)
                         : std::nullopt);
  }
  // The dates are copied into the function but l is held by reference, so the Loaded must outlive
  // it. An entry whose year or date could not be worked out falls back to comparing month and day.
  return [&l, throughKey, through, dates](int i) {
    const std::optional<CivilDate>& date = dates[static_cast<std::size_t>(i - 1)];
    return date ? *date <= through : dateSortKey(l.reg->record(i)) <= throughKey;
  };
}

int reconcile(const Options& o, std::ostream& out, std::ostream& err, const Environment& env) {
  PosixDisk disk(env.workingDirectory);
  // The program never writes the marks, so a register loaded there is no
  // hindrance; another reconciliation is waited for, from before the marks
  // are read until they are written.
  const auto lock = companion::holdRegister(disk, marksPathFor(o.registerPath), kProgramName);
  Loaded l = load(o, disk);
  // A reference into l, so every change made through it is what saveMarks writes.
  std::vector<Mark>& marks = l.marks.entries;
  std::optional<Decimal> statement;
  if (o.balance) {
    statement = typedBalance(*o.balance);
  }
  std::optional<StatementMarks> fromStatement;
  if (o.statementPath) {
    fromStatement = readAndClear(o, env, *l.reg, marks);
    statement = fromStatement->balance;
  }
  // Has to come before the marks are copied below: entries turned back to cleared then count as
  // newly reconciled if the same run finishes them again.
  if (o.undoLast) {
    undoLast(o, l, out);
  }
  // What is reconciled from here on is the statement finished now.
  const std::vector<Mark> before = marks;
  // Runs after the statement has cleared its matches, so --unclear can take one of those back.
  markItems(o, *l.reg, marks);
  // The statement's own date when none is given: what the bank did after it
  // cannot be on the statement.
  std::optional<std::string> throughText = o.through;
  if (!throughText && fromStatement && fromStatement->balanceDate &&
      fromStatement->balanceDate->size() == 10) {
    // Keeps the MM-DD part: "1996-10-29" gives "10-29".
    throughText = fromStatement->balanceDate->substr(5);
  }
  const std::function<bool(int)> through = listedThrough(throughText, o, l, disk, err);
  // On a terminal, a command line that asks for no action opens the marking screen as well.
  const bool interactive = o.interactive || (env.onTerminal && !o.asksForAction());
  if (interactive) {
    if (!env.marking) {
      throw Failure{kExitUsage, "--interactive needs a terminal"};
    }
    MarkingContext context;
    context.listed = through;
    if (fromStatement) {
      context.statementEntries = fromStatement->cleared;
      // Points into fromStatement, which lives until this function returns.
      context.transactions = &fromStatement->transactions;
    }
    // The screen works on a copy, so declining to keep the marks drops only its own edits; those
    // made by the statement or by --clear stay. The balance is passed by reference, and one
    // entered on the screen is used by the figures below.
    std::vector<Mark> edited = marks;
    if (env.marking(*l.reg, edited, statement, context)) {
      marks = std::move(edited);
    }
  }
  Figures f = workOut(*l.reg, marks, statement, through);
  // Without a statement balance there is nothing to disagree with, so a plain report exits as
  // balanced.
  int status = f.statement ? (balanced(f) ? kExitBalanced : kExitNotBalanced) : kExitBalanced;
  // Finishing turns every cleared entry into a reconciled one, but only at a difference of 0.00.
  // When it is refused, the other mark changes of this run are still saved and only the exit
  // status tells.
  if (o.finish) {
    if (balanced(f)) {
      for (Mark& m : marks) {
        m = m == Mark::Cleared ? Mark::Reconciled : m;
      }
      // Worked out again so that the report counts the entries just reconciled.
      f = workOut(*l.reg, marks, statement, through);
    } else {
      err << kProgramName << ": not finished: the difference must be 0.00\n";
      status = kExitNotBalanced;
    }
  }
  // Found by comparing with the earlier copy, so entries reconciled on the marking screen are
  // included along with those from --finish.
  std::vector<int> reconciledNow;
  for (int i = 1; i <= l.reg->count; ++i) {
    const auto at = static_cast<std::size_t>(i - 1);
    if (marks[at] == Mark::Reconciled && before[at] != Mark::Reconciled) {
      reconciledNow.push_back(i);
    }
  }
  // Finishing again with nothing newly reconciled adds no second statement record. The record is
  // added before the report, so --history already sees it.
  if (!reconciledNow.empty() && statement) {
    l.marks.statements.push_back(
        finishedStatement(reconciledNow, *l.reg, throughText, exporter::centsText(*statement)));
  }
  writeFigures(throughText, o, l, f, out);
  writeChangedStatements(l.marks, *l.reg, out);
  if (o.history) {
    writeHistory(l.marks, *l.reg, out);
  }
  if (fromStatement) {
    writeStatementMarks(*fromStatement, *l.reg, out);
  }
  if (o.explain && f.difference) {
    ExplainQuestion q{*l.reg, marks, *f.difference, through, nullptr, {}};
    // With only a typed balance there are no transactions to compare, and the explanation gets a
    // null pointer.
    q.statement = fromStatement ? &fromStatement->transactions : nullptr;
    for (const std::string& line : explanationLines(explain(q), *l.reg)) {
      out << line << "\n";
    }
  }
  if (o.prune) {
    l.marks.orphaned.clear();
  }
  // Figures that cannot be shown change no mark.
  companion::flushOutput(out);
  saveMarks(l, disk);
  return status;
}

}  // namespace

int runReconcile(const std::vector<std::string>& args,
                 std::ostream& out,
                 std::ostream& err,
                 const Environment& env) {
  return companion::runCommand(kProgramName, usageText(), parseOptions(args), out, err,
                               [&](const Options& o) { return reconcile(o, out, err, env); });
}

}  // namespace meridux::reconcile
