/*
 * Runs the whole command through runClose in a temporary directory and reads back the files it
 * leaves. Most of the data comes from YearOfEntries, which also works out on its own which entries
 * should be carried and what the closed ones add up to, so the command is not checked against its
 * own plan. The last test goes further and feeds the old and new registers together to the report
 * and export tools, and to hledger if it is installed, expecting the same figures as from the old
 * register alone.
 */
#include "tools/close/close_program.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <sstream>

#include "books/entry_years.h"
#include "datafile/clearing_marks.h"
#include "datafile/data_file.h"
#include "register/account_totals.h"
#include "register/entry_record.h"
#include "tests/support/temp_directory.h"
#include "tools/close/testing/year_of_entries.h"
#include "tools/export/export_program.h"
#include "tools/export/journal.h"
#include "tools/export/testing/tools.h"
#include "tools/report/report_program.h"

namespace meridux::closing {
namespace {

using meridux::testing::TempDirectory;
using testing::YearOfEntries;

struct ToolResult {
  int status;
  std::string out;
  std::string err;
};

// Each test gets a new fixture object and so its own directory; names passed to run and load are
// taken from there.
class CloseProgramTest : public ::testing::Test {
 protected:
  ToolResult run(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = runClose(args, out, err, dir.path().string());
    return {status, out.str(), err.str()};
  }

  // Reads the file's bytes back through readDataFile, so what is compared is what was stored. The
  // header is handed over only when the caller passes a place for it.
  std::unique_ptr<Register> load(const std::string& name, DataFileHeader* header = nullptr) {
    auto reg = std::make_unique<Register>();
    const DataFileHeader h = readDataFile(dir.read(name), *reg);
    if (header) {
      *header = h;
    }
    return reg;
  }

  TempDirectory dir;
};

// Adds up in Decimal and not in float, so that two registers can be compared to the cent. Records
// for which checkingAmount gives nothing are left out.
Decimal exactBalance(const Register& reg) {
  Decimal sum;
  for (int i = 1; i <= reg.count; ++i) {
    if (const auto a = exporter::checkingAmount(reg.record(i))) {
      sum += *a;
    }
  }
  return sum;
}

TEST_F(CloseProgramTest, UsageErrorsExitTwo) {
  // The operand counts 0, 1 and 3 are wrong, 13-01 has no such month, 02-30 is no day even in a
  // leap year, and 2-3 lacks the five characters of MM-DD.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{},
                                             {"OLD.HOM"},
                                             {"A.HOM", "B.HOM", "C.HOM"},
                                             {"--through", "13-01", "A.HOM", "B.HOM"},
                                             {"--through", "2-3", "A.HOM", "B.HOM"},
                                             {"--through", "02-30", "A.HOM", "B.HOM"},
                                             {"--colour", "A.HOM", "B.HOM"}}) {
    const ToolResult r = run(args);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("Try 'meridux-close --help'"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(run({"--help"}).status, 0);
  // rfind with position 0 matches only at the start, so this asks for a prefix and leaves the
  // version number open.
  EXPECT_EQ(run({"--version"}).out.rfind("meridux-close ", 0), 0u);
}

// A year of entries and a week of the next, split at 12-31: what is closed
// goes into the balance forward, the rest is carried exactly as it was.
TEST_F(CloseProgramTest, AYearSplitAtTheEndOfDecember) {
  // 366 entries: the opening balance and then one a day, day n being entry n + 2. Day 356 is
  // 12-31-2025 and day 364 is 01-08-2026.
  const YearOfEntries year(2025);
  year.writeTo(dir, "OLD");
  const std::string oldBytes = dir.read("OLD.HOM");
  const std::string oldMarks = dir.read("OLD.CLR");
  const std::string oldImports = dir.read("OLD.IMP");

  const ToolResult r = run({"--through", "12-31", "OLD.HOM", "NEW.HOM"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // OLD as it was, with its side files; NEW and its own beside it.
  EXPECT_EQ(dir.read("OLD.HOM"), oldBytes);
  EXPECT_EQ(dir.read("OLD.CLR"), oldMarks);
  EXPECT_EQ(dir.read("OLD.IMP"), oldImports);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"NEW.CLR", "NEW.HOM", "NEW.IMP", "OLD.CLR",
                                                   "OLD.HOM", "OLD.IMP"}));

  DataFileHeader oldHeader;
  DataFileHeader newHeader;
  const auto old = load("OLD.HOM", &oldHeader);
  const auto next = load("NEW.HOM", &newHeader);

  // The balance forward first, then exactly the entries not closed.
  const std::vector<int> carried = year.carriedThrough1231();
  ASSERT_FALSE(carried.empty());
  // 21 uncleared entries of 2025 and the 8 of the new year are carried, 29 in all, so NEW has 30.
  // The 1 holds because the closed balance fits into a single amount of 8 characters.
  ASSERT_EQ(next->count, 1 + static_cast<int>(carried.size()));
  EXPECT_EQ(next->record(1).substr(0, 38), "12-31      BALANCE FORWARD           $");
  // The amount starts at offset 40 of a record; the 38 characters compared above end with the
  // account code.
  EXPECT_EQ(exactValue(next->record(1).substr(40)), year.closedBalanceThrough1231());
  for (std::size_t k = 0; k < carried.size(); ++k) {
    // NEW's entry 1 is the balance forward, so the carried entry at index k is entry k + 2 there
    // and, in lists counted from 0, item k + 1.
    EXPECT_EQ(next->record(2 + static_cast<int>(k)), old->record(carried[k])) << k;
  }
  // One line per old entry saying why, and the counts.
  EXPECT_NE(r.out.find("carried: " + old->record(carried.front()) + " (uncleared)\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("closed:  " + old->record(1) + " (a balance entry)\n"), std::string::npos);
  EXPECT_NE(r.out.find(" (reconciled)\n"), std::string::npos);
  EXPECT_NE(r.out.find(" (cleared after the closing day)\n"), std::string::npos);
  EXPECT_NE(r.out.find("\nclosed " + std::to_string(old->count - static_cast<int>(carried.size())) +
                       ", carried " + std::to_string(carried.size()) + ": balance forward " +
                       year.closedBalanceThrough1231().toString(2) +
                       " on 12-31-2025, file date 01-08-2026\n"),
            std::string::npos)
      << r.out.substr(r.out.size() - 200);

  // Nothing is lost: the same balance, the numbers go on, and the header
  // holds what the file summary adds up.
  EXPECT_EQ(exactBalance(*next), exactBalance(*old));
  EXPECT_EQ(next->lastCheckNumber, old->lastCheckNumber);
  EXPECT_EQ(next->lastDepositNumber, old->lastDepositNumber);
  EXPECT_EQ(newHeader.fileDate, "01-08-2026");
  // Both sides are added up the same way from 0.0f, so the floats can be compared for equality.
  EXPECT_EQ(newHeader.balance, addUpSummary(*next, 0.0f).summaryBalance);
  EXPECT_EQ(newHeader.balance, oldHeader.balance);

  // The marks and the import records name the carried entries in NEW as
  // they did in OLD, and still give their years.
  const MarksOnRegister oldPlaced = placeMarks(parseMarks(oldMarks), *old);
  const MarksOnRegister newPlaced = placeMarks(parseMarks(dir.read("NEW.CLR")), *next);
  // No mark in NEW.CLR may be left without its entry; a mark of a closed entry written there by
  // mistake would show up here.
  EXPECT_TRUE(newPlaced.orphaned.empty());
  int carriedMarks = 0;
  for (std::size_t k = 0; k < carried.size(); ++k) {
    const Mark m = oldPlaced.entries[static_cast<std::size_t>(carried[k] - 1)];
    EXPECT_EQ(newPlaced.entries[k + 1], m) << k;
    carriedMarks += m == Mark::Cleared ? 1 : 0;
  }
  // Guards against a loop that compared nothing but empty marks. The carried entries with a mark
  // are those of 01-02, 01-04 and 01-08; 01-06 is day 362, and 362 % 17 is 5, which makes it
  // uncleared.
  EXPECT_GT(carriedMarks, 0);
  const RegisterYears oldYears =
      registerYears(*old, oldHeader.fileDate, std::nullopt, parseImportedFile(oldImports));
  const std::vector<ImportedRecord> newImports = parseImportedFile(dir.read("NEW.IMP"));
  const RegisterYears newYears = registerYears(*next, newHeader.fileDate, std::nullopt, newImports);
  int carriedRecords = 0;
  for (std::size_t k = 0; k < carried.size(); ++k) {
    const auto oldRecord = oldYears.records[static_cast<std::size_t>(carried[k] - 1)];
    const auto newRecord = newYears.records[k + 1];
    // The optional is the index of the entry's import record. The two lists differ in length, so
    // the records are compared and not their indexes. Day 5 is such a carried entry: 5 % 17 is 5,
    // so it is uncleared, and 5 % 5 is 0, so it has a record.
    ASSERT_EQ(oldRecord.has_value(), newRecord.has_value()) << k;
    if (oldRecord) {
      ++carriedRecords;
      EXPECT_TRUE(
          newImports[*newRecord].sameTransaction(parseImportedFile(oldImports)[*oldRecord]));
    }
    EXPECT_EQ(newYears.yearOf(2 + static_cast<int>(k)), oldYears.yearOf(carried[k])) << k;
  }
  EXPECT_GT(carriedRecords, 0);
  // NEW.IMP holds no more than the carried entries use: records of closed entries stay behind in
  // OLD.IMP.
  EXPECT_EQ(static_cast<int>(newImports.size()), carriedRecords);
}

TEST_F(CloseProgramTest, NeverOverAnExistingFileAndADryRunWritesNothing) {
  const YearOfEntries year(2025);
  year.writeTo(dir, "OLD");
  const auto names = dir.names();
  const ToolResult dry = run({"--dry-run", "--through", "12-31", "OLD.HOM", "NEW.HOM"});
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_NE(dry.out.find(" (dry run: nothing written)\n"), std::string::npos);
  EXPECT_EQ(dir.names(), names);

  // One taken name at a time, to show that a side file alone is enough to stop the close.
  for (const std::string existing : {"NEW.HOM", "NEW.CLR", "NEW.IMP"}) {
    SCOPED_TRACE(existing);
    dir.write(existing, "theirs");
    const ToolResult r = run({"--through", "12-31", "OLD.HOM", "NEW.HOM"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "meridux-close: " + existing + " is there already; nothing written\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(dir.read(existing), "theirs");
    // Removed again so that the next round meets only its own file.
    std::filesystem::remove(dir.path() / existing);
    EXPECT_EQ(dir.names(), names);
  }
  // Nor over the old register itself.
  const std::string oldBytes = dir.read("OLD.HOM");
  // The old register given as the new one is refused because that file exists.
  EXPECT_EQ(run({"OLD.HOM", "OLD.HOM"}).status, 1);
  EXPECT_EQ(dir.read("OLD.HOM"), oldBytes);
  EXPECT_EQ(dir.names(), names);
}

// With the file date 01-08-2026 as closing day no entry is later than it, so only a missing mark
// keeps an entry open: 22 from the every-17th rule and the 4 odd days of the new year, 26 in all.
TEST_F(CloseProgramTest, WithoutThroughTheFileDateClosesEveryMarkedEntry) {
  const YearOfEntries year(2025);
  year.writeTo(dir, "OLD");
  const ToolResult r = run({"OLD.HOM", "NEW.HOM"});
  ASSERT_EQ(r.status, 0) << r.err;
  DataFileHeader header;
  const auto next = load("NEW.HOM", &header);
  EXPECT_EQ(header.fileDate, "01-08-2026");
  EXPECT_EQ(next->record(1).substr(0, 5), "01-08");
  EXPECT_EQ(next->count, 1 + year.uncleared());
  // The carried entries are exactly those without a mark, so there is nothing to put into a marks
  // file.
  EXPECT_FALSE(dir.exists("NEW.CLR"));
  EXPECT_EQ(exactBalance(*next), exactBalance(*load("OLD.HOM")));
}

TEST_F(CloseProgramTest, FilesItCannotRead) {
  dir.write("BAD.HOM", "not a register");
  const ToolResult r = run({"BAD.HOM", "NEW.HOM"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("meridux-close: cannot load BAD.HOM: ", 0), 0u) << r.err;
  const YearOfEntries year(2025);
  year.writeTo(dir, "OLD");
  // Replaces the good import file with a line that is too short: a side file that cannot be read
  // stops the close as the register itself does.
  dir.write("OLD.IMP", "2025-01-01\tonly two fields\n");
  const ToolResult imp = run({"OLD.HOM", "NEW.HOM"});
  EXPECT_EQ(imp.status, 1);
  EXPECT_EQ(imp.err, "meridux-close: cannot read OLD.IMP: line 1 cannot be read\n");
  EXPECT_FALSE(dir.exists("NEW.HOM"));
}

// The rows of a text report that add up (spending, deposits, net and the
// running balance), each page's in turn.
std::string figureRows(const std::string& report) {
  // A form feed starts a new page and would hide the label behind it, so it is taken off first.
  // The label of ten blanks lets in the indented rows, among them the month headings that the
  // caller looks for. No label is the start of another, so a line is added once at most.
  std::istringstream lines(report);
  std::string rows;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line[0] == '\f') {
      line.erase(0, 1);
    }
    for (const char* label : {"Spent ", "Account D ", "Net ", "Balance ", "          "}) {
      if (line.rfind(label, 0) == 0) {
        rows += line + "\n";
      }
    }
  }
  return rows;
}

// The two registers of a close read as one book are the one register they
// were split from: the same months with their years, the same figures, and
// in hledger the balance that its own close carries into the new year.
TEST_F(CloseProgramTest, TheTwoRegistersReadAsOneBookAreTheOneTheyCameFrom) {
  const YearOfEntries year(2025);
  year.writeTo(dir, "OLD");
  ASSERT_EQ(run({"--through", "12-31", "OLD.HOM", "NEW.HOM"}).status, 0);
  // A generic lambda, since the report and export commands are passed in as functions. It uses
  // EXPECT_EQ because an ASSERT would need a function that returns void.
  auto tool = [&](auto command, const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = command(args, out, err, dir.path().string());
    EXPECT_EQ(status, 0) << err.str();
    return out.str();
  };

  const std::string one = tool(report::runReport, {"--format", "csv", "OLD.HOM"});
  const std::string both = tool(report::runReport, {"--format", "csv", "OLD.HOM", "NEW.HOM"});
  EXPECT_NE(one.find(",2026-01,"), std::string::npos);
  EXPECT_NE(one.find(",2025-01,"), std::string::npos);
  EXPECT_EQ(both, one);
  // Only the rows with figures are compared for the text report, as its other lines may differ
  // between one file and two.
  const std::string oneText = figureRows(tool(report::runReport, {"OLD.HOM"}));
  EXPECT_NE(oneText.find("Jan 2025"), std::string::npos) << oneText;
  EXPECT_EQ(figureRows(tool(report::runReport, {"OLD.HOM", "NEW.HOM"})), oneText);
  // The new register alone starts from its balance forward, which is no
  // deposit: its deposits are those it carried.
  const std::string alone = tool(report::runReport, {"--format", "csv", "NEW.HOM"});
  Decimal deposits;
  std::istringstream rows(alone);
  for (std::string row; std::getline(rows, row);) {
    if (row.rfind("D,", 0) == 0) {
      // The amount is the field before the last pair of commas: end is that pair, and the search
      // back from end - 1 finds the comma in front of the field.
      const auto end = row.rfind(",,");
      deposits += exactValue(row.substr(row.rfind(',', end - 1) + 1));
    }
  }
  Decimal carriedDeposits;
  // The expected sum comes from the entries themselves: the carried deposits are days 56, 294 and
  // 364, with 1500.56, 1502.94 and 1503.64, together 4507.14.
  for (const int i : year.carriedThrough1231()) {
    if (recordAccount(year.reg().record(i)) == 'D') {
      carriedDeposits += exactValue(year.reg().record(i).substr(40));
    }
  }
  EXPECT_EQ(deposits, carriedDeposits) << alone;

  // The CSV of the book: one header, and the rows of the old register with
  // their dates (the carried entries once, the balance forward not at all).
  const std::string csvOne = tool(exporter::runExport, {"--format", "csv", "OLD.HOM"});
  const std::string csvBoth = tool(exporter::runExport, {"--format", "csv", "OLD.HOM", "NEW.HOM"});
  EXPECT_EQ(csvBoth, csvOne);
  EXPECT_NE(csvOne.find(",2026-01-08\r\n"), std::string::npos);

  const std::string hledger = exporter::testing::findTool("hledger");
  // The skip comes this late so that the comparisons above, which need no hledger, are made on
  // every machine.
  if (hledger.empty()) {
    GTEST_SKIP() << "hledger is not installed: skipped";
  }
  dir.write("whole.journal", tool(exporter::runExport, {"OLD.HOM"}));
  dir.write("book.journal", tool(exporter::runExport, {"OLD.HOM", "NEW.HOM"}));
  const std::string whole = (dir.path() / "whole.journal").string();
  const std::string book = (dir.path() / "book.journal").string();
  // hledger's opening transaction for 2026 from the whole year (Debian 12's
  // hledger 1.25 has close --open and -e).
  const exporter::testing::ToolRun open = exporter::testing::runTool(
      {hledger, "-f", whole, "close", "--open", "-e", "2026-01-01", "assets:checking"});
  ASSERT_EQ(open.status, 0) << open.err;
  std::smatch found;
  ASSERT_TRUE(std::regex_search(open.out, found, std::regex("assets:checking +(\\$-?[0-9.]+)")))
      << open.out;
  // Copied into a string of its own; the match only points into open.out.
  const std::string opened = found[1];
  auto balance = [&](const std::string& journal, std::vector<std::string> more) {
    std::vector<std::string> argv = {hledger,      "-f",     journal, "bal", "assets:checking",
                                     "--no-total", "--flat", "-O",    "csv"};
    argv.insert(argv.end(), more.begin(), more.end());
    const exporter::testing::ToolRun bal = exporter::testing::runTool(argv);
    EXPECT_EQ(bal.status, 0) << bal.err;
    return bal.out;
  };
  // This is not the amount of the balance forward in NEW: hledger goes by date, so the uncleared
  // entries of 2025 count here too, although the close carried them.
  const std::string atYearEnd = balance(book, {"-e", "2026-01-01"});
  EXPECT_NE(atYearEnd.find("\"assets:checking\",\"" + opened + "\""), std::string::npos)
      << "hledger close gives " << opened << ", the book " << atYearEnd;
  EXPECT_EQ(atYearEnd, balance(whole, {"-e", "2026-01-01"}));
  // Without an end date the week of 2026 is counted as well; an entry taken from both registers
  // would show here.
  EXPECT_EQ(balance(book, {}), balance(whole, {}));
  // The book's closing assertion holds.
  EXPECT_EQ(exporter::testing::runTool({hledger, "-f", book, "check"}).status, 0);
}

}  // namespace
}  // namespace meridux::closing
