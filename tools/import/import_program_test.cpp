// The whole command on real statements, in a directory of its own.
#include "tools/import/import_program.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "books/decimal.h"
#include "books/statement/read_statement.h"
#include "books/statement/statement_bounds.h"
#include "books/statement/testing/statement_files.h"
#include "console/number_text.h"
#include "datafile/data_file.h"
#include "datafile/posix_disk.h"
#include "register/entry_record.h"
#include "reports/report_test_fixture.h"
#include "reports/summary.h"
#include "tools/import/imported_file.h"

// Runs the import command on sample and hand-made statements and checks its exit status, its
// output lines and the bytes of the register, backup and side file it leaves. Most tests go
// through the fixture's import, which calls runImport in this process, and then load, which reads
// the saved register back. Each import sees what the earlier ones of the same test left in the
// fixture's directory, so the order of the runs is part of a test. Time, memory, opened files and
// signals are checked on the built binary, run as a child process.
extern char** environ;

namespace meridux::importer {
namespace {

using testing::kCrashSamples;
using testing::readWhole;
using testing::sampleBytes;
using testing::TempDir;
using testing::writeWhole;

// What one run gave back. Inside this unnamed namespace the name means this struct and not the
// enum of import_plan.h. The status starts at -1, a value that no test here expects, so a run that
// set nothing cannot pass for a good one.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;

  std::string lastLine() const {
    const auto end = out.find_last_not_of('\n');
    const auto start = out.rfind('\n', end);
    // For "a\nnew 1\n" end is 6 and start is 1, so the five characters from 2 on come out: "new
    // 1". With a single line start is npos, and end - npos wraps round to end + 1, which is the
    // length wanted. Empty output gives an empty string in the same way.
    return out.substr(start == std::string::npos ? 0 : start + 1, end - start);
  }
};

// Both halves of a register file as readDataFile gives them: it fills the register it is handed
// and returns the header.
struct Loaded {
  Register reg;
  DataFileHeader header;
};

// The statement's STMTTRN aggregates and what stands around them, to make
// new statements of some of them.
struct Blocks {
  // What stands before the first STMTTRN. The tail begins right after the last closing tag, so
  // text between two aggregates is in none of the three parts, and with() puts one newline after
  // each transaction instead.
  std::string head;
  std::vector<std::string> transactions;
  std::string tail;

  // A statement of some of the transactions has no balance of its own: the
  // whole statement's is left out.
  std::string with(const std::vector<std::string>& chosen) const {
    std::string out = head;
    for (const std::string& t : chosen) {
      out += t + "\n";
    }
    // Worked on as a copy, since the method is const and a test builds several statements from the
    // same blocks. Without a balance the import has nothing to open from, so tests that use with()
    // count 107 entries where the whole fake1.ofx gives 108.
    std::string rest = tail;
    const auto open = rest.find("<LEDGERBAL>");
    const auto close = rest.find("</LEDGERBAL>");
    if (open != std::string::npos && close != std::string::npos) {
      // The 12 is the length of the closing tag, so that the tag goes too. With either tag absent
      // the tail stays as it is.
      rest.erase(open, close + 12 - open);
    }
    return out + rest;
  }
  // The transactions posted from..to (YYYYMMDD, both included).
  std::vector<std::string> between(const std::string& from, const std::string& to) const {
    std::vector<std::string> out;
    for (const std::string& t : transactions) {
      // The 10 skips the tag itself, and the eight characters after it are the day; a time that
      // follows is ignored. Year, month and day stand in that order at fixed width, so comparing
      // the texts compares the dates: "20210720" is less than "20210815".
      const std::string day = t.substr(t.find("<DTPOSTED>") + 10, 8);
      if (day >= from && day <= to) {
        out.push_back(t);
      }
    }
    return out;
  }
};

// Cuts a statement at its STMTTRN tags, in file order. The text must hold at least one aggregate,
// and each needs its closing tag: with none, end stays npos and the last substr throws
// std::out_of_range.
Blocks blocksOf(const std::string& ofx) {
  Blocks b;
  const std::string open = "<STMTTRN>";
  const std::string close = "</STMTTRN>";
  auto at = ofx.find(open);
  b.head = ofx.substr(0, at);
  std::size_t end = at;
  while (at != std::string::npos) {
    // Past the closing tag, so that each piece is a whole aggregate that can be repeated,
    // reordered or edited by itself.
    end = ofx.find(close, at) + close.size();
    b.transactions.push_back(ofx.substr(at, end - at));
    at = ofx.find(open, end);
  }
  b.tail = ofx.substr(end);
  return b;
}

class ImportProgramTest : public ::testing::Test {
 protected:
  // One run of the command with both streams caught. It uses the overload that makes its own disk
  // on the fixture's directory, so tests name files without a path, as MAINACCT.HOM must be: a
  // path in front would have to pass the register name check too.
  Outcome import(std::vector<std::string> args) {
    std::ostringstream out;
    std::ostringstream err;
    Outcome r;
    r.status = runImport(args, out, err, dir.path());
    r.out = out.str();
    r.err = err.str();
    return r;
  }

  // Writes the file and gives back its bare name, so that the call can stand inside an argument
  // list: the arguments are evaluated before import starts, and the file is there when it looks.
  std::string statement(const std::string& name, const std::string& bytes) {
    writeWhole(dir.file(name), bytes);
    return name;
  }

  // Reads a register of the fixture's directory from the disk anew. A Loaded taken before an
  // import does not follow what the import changes.
  Loaded load(const std::string& name = "MAINACCT.HOM") {
    Loaded l;
    l.header = readDataFile(readWhole(dir.file(name)), l.reg);
    return l;
  }

  // A register saved as the program saves one.
  void saveRegister(const std::vector<EntryRecord>& records,
                    float lastCheck = 0,
                    float lastDeposit = 0,
                    const std::string& fileDate = "01-15-2005") {
    Register reg;
    for (std::size_t i = 0; i < records.size(); ++i) {
      // The vector counts from 0 and the register from 1. The records must be given in date order
      // already, since they are written just as they come.
      reg.setRecord(static_cast<int>(i) + 1, records[i]);
    }
    reg.count = static_cast<int>(records.size());
    reg.lastCheckNumber = lastCheck;
    reg.lastDepositNumber = lastDeposit;
    // The balance of 12.5 has nothing to do with the records. An import that carried the old
    // header's balance over instead of working it out would be caught by
    // TheBalanceIsTheFileSummarys.
    writeWhole(dir.file("MAINACCT.HOM"), dataFileBytes(fileDate, 12.5f, reg));
  }

  TempDir dir;
};

TEST_F(ImportProgramTest, AStatementBecomesANewRegisterInDateOrder) {
  const Outcome r = import(
      {"--debit-account", "A", "MAINACCT.HOM", statement("s.ofx", sampleBytes("fake1.ofx"))});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.lastLine(), "new 107, skipped 0, matched 0, unsure 0, reported 0");
  const Loaded l = load();
  // The transactions and the balance they start from.
  ASSERT_EQ(l.reg.count, 108);
  // The opening balance is dated 06-11, the day before the earliest transaction, so it sorts ahead
  // of every one of them and takes number 1.
  EXPECT_EQ(l.reg.record(1), buildRecord("06-11", "", "OPENING BALANCE", "$", "*", "-3885.99"));
  // A new register takes the day of its latest transaction.
  EXPECT_EQ(l.header.fileDate, "09-10-2021");
  int deposits = 0;
  for (int i = 2; i <= l.reg.count; ++i) {
    const EntryRecord& e = l.reg.record(i);
    // Starting at 3 leaves the opening balance out of the comparison. Neighbours may have equal
    // keys, since several transactions can fall on one day.
    if (i > 2) {
      EXPECT_LE(dateSortKey(l.reg.record(i - 1)), dateSortKey(e));
    }
    EXPECT_EQ(recordSubaccount(e), '*');
    // Without a category, rules or history to say otherwise, money out goes to the account of
    // --debit-account, and money in goes to D.
    EXPECT_TRUE(recordAccount(e) == 'A' || recordAccount(e) == 'D') << e;
    deposits += recordAccount(e) == 'D' ? 1 : 0;
  }
  // Each deposit took the next deposit number in date order, although the
  // statement lists the newest first.
  EXPECT_EQ(deposits, 6);
  EXPECT_EQ(l.reg.lastDepositNumber, 6.0f);
  EXPECT_EQ(l.reg.record(2), buildRecord("06-12", " 1", "PAYROLL", "D", "*", "1961.54"));
  // A float, because the register keeps its item numbers and counters as floats. The count goes up
  // inside the comparison, so the deposits must be numbered 1, 2, 3 and on without a gap.
  float depositNumber = 0;
  for (int i = 1; i <= l.reg.count; ++i) {
    if (recordAccount(l.reg.record(i)) == 'D') {
      EXPECT_EQ(recordItemNumber(l.reg.record(i)), ++depositNumber) << l.reg.record(i);
    }
  }
  // A backup is the register as it was before, and here there was none. The side file is written
  // nevertheless, since the transactions have ids to record.
  EXPECT_FALSE(dir.has("MAINACCT.BAK"));
  EXPECT_TRUE(dir.has("MAINACCT.IMP"));
  // The name a "&" holds, whole.
  EXPECT_NE(readWhole(dir.file("MAINACCT.HOM")).find("AT&T "), std::string::npos);
}

// The header's balance is the one a file summary works out.
TEST_F(ImportProgramTest, TheBalanceIsTheFileSummarys) {
  saveRegister({buildRecord("06-01", "", "OPENING", "$", "*", "1000.10"),
                buildRecord("06-02", "", "CASH", "C", "*", "0.07")});
  ASSERT_EQ(
      import({"--debit-account", "B", "MAINACCT.HOM", statement("s.ofx", sampleBytes("fake2.ofx"))})
          .status,
      0);
  const std::string bytes = readWhole(dir.file("MAINACCT.HOM"));
  // The expected balance is not written down here: the program's own summary works it out from the
  // saved entries, and the header must hold the same figure to the last printed digit.
  meridux::testing::ProgramHarness h;
  h.prepareSession();
  readDataFile(bytes, h.session.reg);
  h.io.keys.type("n0{Enter}");
  try {
    // The summary asks for more keys than were typed. KeysExhausted is then the expected way out
    // of it, and what is needed afterwards is the balance left in the session.
    showSummary(h.session);
  } catch (const meridux::testing::KeysExhausted&) {
  }
  std::istringstream lines(bytes);
  std::string fileDate, balanceLine;
  std::getline(lines, fileDate);
  std::getline(lines, balanceLine);
  // The header's lines end in CR LF and getline takes off just the LF, hence the "\r". The date is
  // the first line and the balance the second.
  EXPECT_EQ(balanceLine, formatPrint(h.session.state.balance) + "\r");
  EXPECT_EQ(fileDate, "01-15-2005\r");  // an existing register keeps its date
}

TEST_F(ImportProgramTest, ImportingTheSameStatementAgainChangesNoByte) {
  for (const std::string name : {"FAKE3", "SPEC160"}) {
    SCOPED_TRACE(name);
    const std::string s =
        statement(name + ".ofx",
                  sampleBytes(name == "FAKE3" ? "fake3.ofx" : "ofx_spec160_stmtrs_example.sgml"));
    // The register is named after the sample in capitals and within eight characters, or
    // checkRegisterName would turn it down.
    const std::string reg = name + ".HOM";
    const Outcome first = import({"--debit-account", "A", reg, s});
    ASSERT_EQ(first.status, 0) << first.err;
    const std::string registerBytes = readWhole(dir.file(reg));
    const std::string sideBytes = readWhole(dir.file(name + ".IMP"));
    const Outcome second = import({"--debit-account", "A", reg, s});
    ASSERT_EQ(second.status, 0) << second.err;
    // Comparing from position 0 with rfind asks whether the line begins with this text. The other
    // counts are left open, as the two samples differ in size.
    EXPECT_EQ(second.lastLine().rfind("new 0,", 0), 0u) << second.out;
    EXPECT_EQ(readWhole(dir.file(reg)), registerBytes);
    EXPECT_EQ(readWhole(dir.file(name + ".IMP")), sideBytes);
    // A plan that adds no entry leaves the register out of the files to write, and its backup with
    // it. A backup made here would replace the last useful one with a copy of the current
    // register.
    EXPECT_FALSE(dir.has(name + ".BAK"));
  }
}

// Years of imports make a side file of megabytes, far more than any
// configuration file: it is read whole all the same.
TEST_F(ImportProgramTest, ASideFileOfYearsOfImportsIsReadWhole) {
  const std::string s = statement("SPEC160.ofx", sampleBytes("ofx_spec160_stmtrs_example.sgml"));
  ASSERT_EQ(import({"--debit-account", "A", "SPEC160.HOM", s}).status, 0);
  const std::string registerBytes = readWhole(dir.file("SPEC160.HOM"));
  std::vector<statement::Transaction> years;
  // The ids, the year and the amounts, from -0.25 to -39999.25, are unlike the sample's, so these
  // records lengthen the side file without holding back a line of the statement.
  for (int i = 0; i < 40'000; ++i) {
    statement::Transaction t;
    t.date = "2001-01-01";
    t.amount = "-" + std::to_string(i) + ".25";
    t.id = "OLD" + std::to_string(i);
    years.push_back(t);
  }
  std::vector<ImportedRecord> records;
  for (const statement::Transaction& t : years) {
    records.push_back(importedRecordOf(t));
  }
  const std::string side = readWhole(dir.file("SPEC160.IMP")) + importedLines(records);
  // Checks the test's own premise: were the file below 1 MiB, the import that follows would not
  // show that a large side file is read.
  ASSERT_GT(side.size(), std::size_t{1} << 20);
  std::ofstream(dir.file("SPEC160.IMP"), std::ios::binary) << side;

  const Outcome again = import({"--debit-account", "A", "SPEC160.HOM", s});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.lastLine().rfind("new 0,", 0), 0u) << again.out;
  // The register's bytes are unchanged, so the records of the first import were still found among
  // the forty thousand.
  EXPECT_EQ(readWhole(dir.file("SPEC160.HOM")), registerBytes);
}

// A QIF file has no ids: the entries themselves show what is there.
TEST_F(ImportProgramTest, AQifFileImportedTwiceAddsNothing) {
  // The two coffees are alike in day, amount and payee. Both must come in the first time, and the
  // second time each must find an entry of its own: if both claimed the same one, a coffee would
  // be added again.
  const std::string qif =
      "!Type:Bank\nD06/10/2021\nT-3.50\nPCoffee\n^\nD06/10/2021\nT-3.50\nPCoffee\n^\n"
      "D06/11/2021\nT250.00\nPRefund\n^\nD06/12/2021\nT-80.00\nN1044\nPRent\n^\n";
  const std::string s = statement("s.qif", qif);
  const std::vector<std::string> args = {"--date-format", "%m/%d/%Y", "--debit-account", "E",
                                         "MAINACCT.HOM",  s};
  ASSERT_EQ(import(args).lastLine(), "new 4, skipped 0, matched 0, unsure 0, reported 0");
  const std::string bytes = readWhole(dir.file("MAINACCT.HOM"));
  EXPECT_EQ(import(args).lastLine(), "new 0, skipped 0, matched 4, unsure 0, reported 0");
  EXPECT_EQ(readWhole(dir.file("MAINACCT.HOM")), bytes);
  // Transactions without an id leave nothing to record, so there is no side file. What keeps the
  // second import from adding them is the matching against the entries.
  EXPECT_FALSE(dir.has("MAINACCT.IMP"));
  const Loaded l = load();
  // Entry 4 is the fourth transaction, as a QIF file here gives no balance to open from. The sign
  // is dropped in the register: that it is money out shows in the account E.
  EXPECT_EQ(l.reg.record(4), buildRecord("06-12", "1044", "RENT", "E", "*", "80.00"));
  // The counter follows the check number that came in, though nothing was typed into the register
  // by hand.
  EXPECT_EQ(l.reg.lastCheckNumber, 1044.0f);
}

TEST_F(ImportProgramTest, OverlappingStatementsAddEachTransactionOnce) {
  const Blocks b = blocksOf(sampleBytes("fake1.ofx"));
  const std::string early = statement("early.ofx", b.with(b.between("20210612", "20210815")));
  const std::string late = statement("late.ofx", b.with(b.between("20210720", "20210910")));
  const std::string all = statement("all.ofx", b.with(b.transactions));
  const Outcome first = import({"--debit-account", "A", "MAINACCT.HOM", early});
  const Outcome second = import({"--debit-account", "A", "MAINACCT.HOM", late});
  ASSERT_EQ(first.status, 0) << first.err;
  ASSERT_EQ(second.status, 0) << second.err;
  // The days both statements cover, 07-20 to 08-15. The second import must skip exactly these and
  // add the ones from 08-16 on.
  const int overlap = static_cast<int>(b.between("20210720", "20210815").size());
  EXPECT_GT(overlap, 10);
  EXPECT_EQ(second.lastLine(), "new " + std::to_string(b.between("20210816", "20210910").size()) +
                                   ", skipped " + std::to_string(overlap) +
                                   ", matched 0, unsure 0, reported 0");
  EXPECT_EQ(load().reg.count, 107);
  // The whole statement afterwards finds every transaction there.
  EXPECT_EQ(import({"--debit-account", "A", "MAINACCT.HOM", all}).lastLine(),
            "new 0, skipped 107, matched 0, unsure 0, reported 0");
  // And the register is the one a single import of it makes.
  TempDir other;
  // The fixture's import is tied to its own directory, so the single import runs through runImport
  // directly, in a second directory with no register or side file yet.
  std::ostringstream out, err;
  writeWhole(other.file("all.ofx"), readWhole(dir.file(all)));
  ASSERT_EQ(runImport({"--debit-account", "A", "MAINACCT.HOM", "all.ofx"}, out, err, other.path()),
            0);
  // Deposit numbers are given in the order of the imports, each in date order.
  Register once;
  readDataFile(readWhole(other.file("MAINACCT.HOM")), once);
  const Loaded twice = load();
  // Blanks out the five characters after the five-character date, where the number stands, and
  // does so for deposits alone: check numbers must still agree between the two registers.
  const auto withoutDepositNumber = [](EntryRecord e) {
    return recordAccount(e) == 'D' ? e.replace(5, 5, "#####") : e;
  };
  for (int i = 1; i <= 107; ++i) {
    EXPECT_EQ(withoutDepositNumber(twice.reg.record(i)), withoutDepositNumber(once.record(i))) << i;
  }
  // The deposits are the same in number either way, so the counter ends at the same value whatever
  // order gave them out.
  EXPECT_EQ(twice.reg.lastDepositNumber, once.lastDepositNumber);
}

// Banks reuse ids: the id, the date and the amount together say that a
// transaction is already in.
TEST_F(ImportProgramTest, ReusedIdsAndTwinTransactions) {
  const Blocks b = blocksOf(sampleBytes("ofx-2.1.1-sect-16.5.3.2.ofx"));
  // The 14 is the length of the tag, which stays in the head. The sample's own transactions and
  // balance are dropped, and the tail below closes the statement with a balance of 1.
  const std::string head = b.head.substr(0, b.head.find("<BANKTRANLIST>") + 14);
  const std::string tail =
      "</BANKTRANLIST>\n<LEDGERBAL><BALAMT>1<DTASOF>20050831</LEDGERBAL></STMTRS></STMTTRNRS>"
      "</BANKMSGSRSV1></OFX>\n";
  // A transaction in which day, amount and id can be chosen while type and name stay alike, so
  // that these three alone decide whether two of them are the same.
  const auto trn = [](const char* day, const char* amount, const char* id) {
    return std::string("<STMTTRN><TRNTYPE>DEBIT</TRNTYPE><DTPOSTED>") + day +
           "</DTPOSTED><TRNAMT>" + amount + "</TRNAMT><FITID>" + id +
           "</FITID><NAME>Coffee</NAME></STMTTRN>\n";
  };
  // Two coffees of one day with one id; the same id again months later.
  const std::string first = statement(
      "1.ofx", head + trn("20050810", "-3.50", "7") + trn("20050810", "-3.50", "7") + tail);
  // The first two lines repeat the first statement. The third has another day and id, and the
  // fourth brings back id 7 with a day in November. Two are therefore skipped and two are new,
  // although three of the four carry id 7.
  const std::string later =
      statement("2.ofx", head + trn("20050810", "-3.50", "7") + trn("20050810", "-3.50", "7") +
                             trn("20050811", "-3.50", "8") + trn("20051110", "-3.50", "7") + tail);
  EXPECT_EQ(import({"--debit-account", "A", "MAINACCT.HOM", first}).lastLine(),
            "new 2, skipped 0, matched 0, unsure 0, reported 0");
  // The coffee of the next day is another one, although an entry of its
  // amount stands a day away: that entry is the first coffee's.
  EXPECT_EQ(import({"--debit-account", "A", "MAINACCT.HOM", later}).lastLine(),
            "new 2, skipped 2, matched 0, unsure 0, reported 0");
  // Four coffees and the opening balance.
  EXPECT_EQ(load().reg.count, 5);
  EXPECT_EQ(import({"--debit-account", "A", "MAINACCT.HOM", later}).lastLine(),
            "new 0, skipped 4, matched 0, unsure 0, reported 0");
}

TEST_F(ImportProgramTest, TypedEntriesAreMatchedAndCheckNumbersReported) {
  // The statement: check 1044 of 2005-08-24 for -80.32 (FrogKick Scuba Gear).
  const std::string s = statement("s.ofx", sampleBytes("ofx-2.1.1-sect-16.5.4.2.ofx"));
  // The same check number as the statement's, with 80.00 instead of 80.32.
  saveRegister({buildRecord("08-22", "1044", "SCUBA", "K", "*", "80.00")}, 1044);
  const std::string before = readWhole(dir.file("MAINACCT.HOM"));
  // No --debit-account is given and none is missed: an account is needed for a new entry of money
  // out, and a reported line adds none.
  const Outcome reported = import({"MAINACCT.HOM", s});
  ASSERT_EQ(reported.status, 0) << reported.err;
  EXPECT_EQ(reported.lastLine(), "new 0, skipped 0, matched 0, unsure 0, reported 1");
  EXPECT_EQ(reported.out.substr(0, reported.out.find('\n')),
            "report   08-24  FROGKICK SCUBA GEAR           80.32  ! entry 1 has check 1044 for "
            "80.00, another amount: not added");
  EXPECT_EQ(readWhole(dir.file("MAINACCT.HOM")), before);
  // A reported line is not recorded as imported. Once the entry's amount is put right, the next
  // import can match it, as the second half shows.
  EXPECT_FALSE(dir.has("MAINACCT.IMP"));

  // Now the amounts agree. The entry is dated two days before the statement's line, and the line
  // of output names the check number and the amount as what joined them.
  saveRegister({buildRecord("08-22", "1044", "SCUBA", "K", "*", "80.32")}, 1044);
  const Outcome matched = import({"MAINACCT.HOM", s});
  EXPECT_EQ(matched.lastLine(), "new 0, skipped 0, matched 1, unsure 0, reported 0");
  EXPECT_EQ(
      matched.out.substr(0, matched.out.find('\n')),
      "match    08-24  FROGKICK SCUBA GEAR           80.32  = entry 1, check 1044, same amount");
  // Matched with an id: recorded, so that it stays matched.
  EXPECT_NE(readWhole(dir.file("MAINACCT.IMP")).find("2005-08-24\t-80.32\t1044\t219378\n"),
            std::string::npos);
}

TEST_F(ImportProgramTest, CountersAndBackup) {
  // The counters stand at 999 and 7, so that each shows by how much the import moves it.
  saveRegister({buildRecord("10-01", "", "OPENING", "$", "*", "500.00")}, 999, 7);
  const std::string before = readWhole(dir.file("MAINACCT.HOM"));
  const std::string qif =
      "!Type:Bank\nD10/2/1996\nT20\nPGift\n^\nD10/3/1996\nT30\nNDEP\n^\n"
      "D10/4/1996\nT-200.00\nN1000\n^\nD10/5/1996\nT-5\nN123456\n^\n";
  const Outcome r = import({"--debit-account", "c", "--date-format", "%m/%d/%Y", "MAINACCT.HOM",
                            statement("s.qif", qif)});
  ASSERT_EQ(r.status, 0) << r.err;
  // The backup holds the bytes of the old register itself, not a register written out anew.
  EXPECT_EQ(readWhole(dir.file("MAINACCT.BAK")), before);
  const Loaded l = load();
  ASSERT_EQ(l.reg.count, 5);
  // Money in without a number of its own takes the next deposit number, 7 + 1 = 8. The line after
  // it brings the text DEP, keeps that and uses no number, so the counter stays at 8.
  EXPECT_EQ(l.reg.record(2), buildRecord("10-02", " 8", "GIFT", "D", "*", "20.00"));
  EXPECT_EQ(l.reg.record(3), buildRecord("10-03", "DEP", "", "D", "*", "30.00"));
  EXPECT_EQ(l.reg.record(4), buildRecord("10-04", "1000", "", "C", "*", "200.00"));
  // A check number too long for the column leaves it blank.
  EXPECT_EQ(l.reg.record(5), buildRecord("10-05", "", "", "C", "*", "5.00"));
  EXPECT_EQ(l.reg.lastDepositNumber, 8.0f);
  // Check 1000 is above 999 and raises the counter. The six digits of 123456 do not fit the
  // five-character column, and since no number is entered the counter does not follow it either.
  EXPECT_EQ(l.reg.lastCheckNumber, 1000.0f);
  EXPECT_EQ(l.header.fileDate, "01-15-2005");
}

// A replaced register keeps its mode, as the program's own save does; only a
// new one is private.
TEST_F(ImportProgramTest, AReplacedRegisterKeepsItsMode) {
  saveRegister({buildRecord("10-01", "", "OPENING", "$", "*", "500.00")});
  // Set by hand before the import, so that the mode expected below does not depend on what the
  // test's own writing or the umask gave the file.
  std::filesystem::permissions(dir.file("MAINACCT.HOM"), std::filesystem::perms(0644));
  const std::string s = statement("s.ofx", sampleBytes("fake3.ofx"));
  ASSERT_EQ(import({"--debit-account", "A", "MAINACCT.HOM", s}).status, 0);
  ASSERT_EQ(import({"--debit-account", "A", "NEWACCT.HOM", s}).status, 0);
  // Masked to the permission bits, which also takes in set-user-id and its kind, so that an extra
  // bit would make the comparison fail.
  const auto mode = [&](const std::string& name) {
    return std::filesystem::status(dir.file(name)).permissions() & std::filesystem::perms::all;
  };
  EXPECT_EQ(mode("MAINACCT.HOM"), std::filesystem::perms(0644));
  EXPECT_EQ(mode("NEWACCT.HOM"), std::filesystem::perms(0600));
}

TEST_F(ImportProgramTest, MoreThan900EntriesWriteNothing) {
  // 850 entries and the 107 transactions make 957. An existing register gets no opening balance,
  // so nothing else adds to the sum.
  std::vector<EntryRecord> records(850, buildRecord("01-01", "", "OLD", "A", "*", "1.00"));
  saveRegister(records);
  const std::string before = readWhole(dir.file("MAINACCT.HOM"));
  const Outcome r = import(
      {"--debit-account", "A", "MAINACCT.HOM", statement("s.ofx", sampleBytes("fake1.ofx"))});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("957 entries, more than the 900"), std::string::npos) << r.err;
  EXPECT_EQ(readWhole(dir.file("MAINACCT.HOM")), before);
  // Neither a backup nor a side file appears: the plan is refused before saving begins, and the
  // files beside the register are as untouched as the register.
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"MAINACCT.HOM", "s.ofx"}));
  // 900 exactly is taken.
  records.resize(793);
  saveRegister(records);
  EXPECT_EQ(import({"--debit-account", "A", "MAINACCT.HOM", "s.ofx"}).status, 0);
  EXPECT_EQ(load().reg.count, 900);
}

TEST_F(ImportProgramTest, TheBytesDoNotDependOnTheTimeZone) {
  const std::string s = statement("s.ofx", sampleBytes("example-listing1.xml"));
  std::vector<std::string> registers;
  for (const char* zone : {"UTC", "Pacific/Kiritimati", "Pacific/Pago_Pago"}) {
    testing::ScopedEnv tz("TZ", zone);
    // The first eight characters of the two longer names are "Pacific/", so index 8 is the first
    // letter of the place. UTC is tested first because its name is too short to have an index 8.
    const std::string name = std::string(zone[0] == 'U' ? "UTC" : zone[8] == 'K' ? "KIRI" : "PAGO");
    ASSERT_EQ(import({"--debit-account", "A", name + ".HOM", s}).status, 0);
    registers.push_back(readWhole(dir.file(name + ".HOM")) + readWhole(dir.file(name + ".IMP")));
  }
  // Kiritimati is 14 hours ahead of UTC and Pago Pago 11 behind, 25 hours apart, so any instant
  // falls on different days in the two. A date that passed through local time would differ in at
  // least one of the registers.
  EXPECT_EQ(registers[1], registers[0]);
  EXPECT_EQ(registers[2], registers[0]);
  // The register starts with its file date, so ten characters are the whole date.
  EXPECT_EQ(registers[0].substr(0, 10), "02-09-2009");
}

TEST_F(ImportProgramTest, ADryRunShowsTheSameAndWritesNothing) {
  saveRegister({buildRecord("08-22", "", "SCUBA", "K", "*", "80.32")});
  const std::string before = readWhole(dir.file("MAINACCT.HOM"));
  const std::string s = statement("s.ofx", sampleBytes("ofx_spec160_stmtrs_example.sgml"));
  // A dry run goes through the same reading and planning as a real one. It does not hold the
  // register, and it writes its lines directly instead of from within the save.
  const Outcome dry = import({"--dry-run", "--debit-account", "B", "MAINACCT.HOM", s});
  ASSERT_EQ(dry.status, 0) << dry.err;
  EXPECT_EQ(dry.lastLine(),
            "new 2, skipped 0, matched 0, unsure 0, reported 0 (dry run: nothing written)");
  EXPECT_EQ(readWhole(dir.file("MAINACCT.HOM")), before);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"MAINACCT.HOM", "s.ofx"}));
  const Outcome real = import({"--debit-account", "B", "MAINACCT.HOM", s});
  EXPECT_EQ(real.lastLine(), "new 2, skipped 0, matched 0, unsure 0, reported 0");
  // The counts line differs by the remark on the dry run, so both texts are cut where it begins.
  // Everything before it must be the same, entry numbers included.
  EXPECT_EQ(dry.out.substr(0, dry.out.rfind("new 2")), real.out.substr(0, real.out.rfind("new 2")));
  // Entry 2, because the entry typed by hand on 08-22 comes before 10-04 in date order.
  EXPECT_EQ(real.out.substr(0, real.out.find('\n')),
            "new      10-04  CHECK                        200.00  -> entry 2, account B "
            "(--debit-account; no history)");
}

TEST_F(ImportProgramTest, ExitStatusAndOneLineOfReason) {
  statement("card.ofx", sampleBytes("ofx-2.1.1-sect-16.5.3.2.ofx"));
  statement("bank.ofx", sampleBytes("fake1.ofx"));
  // In 01/02 either figure can be the month, so without --date-format the date is refused. The
  // next file has 01/13, which reads just one way, and so gets as far as the check of its amount.
  statement("both.qif", "!Type:Bank\nD01/02/2003\nT1\n^\n");
  statement("big.qif", "!Type:Bank\nD01/13/2003\nT123456.78\nPLottery\n^\n");
  statement("huge.ofx", "");
  // One byte more than the limit. Lengthening an empty file this way leaves a hole on the usual
  // file systems, so the test need not write 64 MiB.
  std::filesystem::resize_file(dir.file("huge.ofx"), kStatementMaxBytes + 1);
  statement("s.csv", "2003-01-02,Shop,-1.50\n");
  statement("loop.rules", "include loop.rules\n");
  // A hundred thousand digits, to see that an amount quoted in the reason is shortened. The bound
  // of 300 characters below would not hold otherwise.
  statement("digits.qif", "!Type:Bank\nD01/13/2003\nT" + std::string(100000, '9') + "\n^\n");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string says;
  };
  const std::vector<Case> cases = {
      {{}, 2, "give the register and the statement"},
      {{"MAINACCT.HOM"}, 2, "give the register and the statement"},
      {{"--frobnicate", "MAINACCT.HOM", "bank.ofx"}, 2, "unknown option"},
      {{"--format", "pdf", "MAINACCT.HOM", "bank.ofx"}, 2, "unknown format"},
      {{"--date-format", "%d/%m", "MAINACCT.HOM", "both.qif"}, 2, "year, a month and a day"},
      {{"--debit-account", "Z", "MAINACCT.HOM", "bank.ofx"}, 2, "names none"},
      {{"--debit-account", "d", "MAINACCT.HOM", "bank.ofx"}, 2, "cannot be D"},
      {{"mainacct.hom", "bank.ofx"}, 2, "not a name meridux can load"},
      {{"ACCOUNTS9.HOM", "bank.ofx"}, 2, "not a name meridux can load"},
      {{"MAINACCT.HOM", "missing.ofx"}, 1, "cannot read"},
      {{"MAINACCT.HOM", "huge.ofx"}, 1, "huge.ofx: the statement is larger than 64 MiB"},
      {{"--rules", "loop.rules", "MAINACCT.HOM", "s.csv"},
       1,
       "s.csv: " + dir.file("loop.rules") + ":1: an include loop: " + dir.file("loop.rules") +
           " includes itself"},
      {{"MAINACCT.HOM", "card.ofx"}, 1, "credit-card"},
      {{"MAINACCT.HOM", "bank.ofx"}, 1, "is money out and has no account: give --debit-account"},
      {{"MAINACCT.HOM", "both.qif"}, 1, "both.qif line 2: the date \"01/02/2003\""},
      {{"MAINACCT.HOM", "big.qif"}, 1, "for 123456.78 (Lottery, line 2) is larger than"},
      {{"--config", "NONE.CFG", "MAINACCT.HOM", "bank.ofx"}, 1, "cannot read NONE.CFG"},
      {{"MAINACCT.HOM", "s.csv"},
       1,
       "s.csv: a CSV statement is read with a rules file, and none was given: name it with "
       "--rules FILE.rules"},
      {{"MAINACCT.HOM", "digits.qif"}, 1, "999..."},
  };
  for (const Case& c : cases) {
    const Outcome r = import(c.args);
    SCOPED_TRACE(r.err);
    // Status 2 is for a command line that cannot be carried out as given, and status 1 for files
    // that cannot be read or imported.
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("meridux-import: ", 0), 0u);
    EXPECT_NE(r.err.find(c.says), std::string::npos);
    // One line of reason; a usage error adds the hint.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), c.status == 2 ? 2 : 1);
    // Input is echoed cut, whatever its length.
    EXPECT_LT(r.err.size(), 300u);
  }
  // Exactly the statements and rules written above: no failed run left a register, a side file or
  // a backup.
  EXPECT_EQ(dir.names(),
            (std::vector<std::string>{"bank.ofx", "big.qif", "both.qif", "card.ofx", "digits.qif",
                                      "huge.ofx", "loop.rules", "s.csv"}));
  EXPECT_EQ(import({"--help"}).status, 0);
  EXPECT_EQ(import({"--version"}).out.rfind("meridux-import ", 0), 0u);
}

TEST_F(ImportProgramTest, MoneyOutTakesTheAccountByName) {
  // The names of the accounts A to N are the last fourteen lines. Groceries is the second of them
  // and so B, and the option finds it although it is written in small letters.
  writeWhole(dir.file("MERIDUX.CFG"),
             "\"Owner\"\r\n7\r\n1\r\n14\r\nHousehold\r\nGroceries\r\nCar\r\nDeposits\r\n"
             "E\r\nF\r\nG\r\nH\r\nI\r\nJ\r\nK\r\nL\r\nM\r\nN\r\n");
  const Outcome r = import({"--debit-account", "groceries", "MAINACCT.HOM",
                            statement("s.ofx", sampleBytes("ofx_spec201_stmtrs_example.xml"))});
  ASSERT_EQ(r.status, 0) << r.err;
  // Entry 1 is the opening balance.
  EXPECT_EQ(recordAccount(load().reg.record(1)), '$');
  EXPECT_EQ(recordAccount(load().reg.record(2)), 'B');
}

// One statement as OFX, as the QIF ofx2qif makes of it and as CSV: in any
// order of the formats each transaction comes in once.
TEST_F(ImportProgramTest, TheThreeFormatsOfOneStatementAddEachTransactionOnce) {
  const std::string ofx2qif = testing::findTool("ofx2qif");
  // Fails instead of skipping when the tool is absent, so that a setup without it is noticed.
  ASSERT_FALSE(ofx2qif.empty()) << "ofx2qif is not installed (Debian package ofx)";
  const std::string ofx = statement("fake1.ofx", sampleBytes("fake1.ofx"));
  // Run in UTC, so that the days in the QIF are the same on every machine.
  const testing::ToolRun qif = testing::runInUtc({ofx2qif, dir.file(ofx)});
  ASSERT_EQ(qif.status, 0);
  statement("fake1.qif", qif.out);
  // The CSV of the same lines, as the OFX reader gives them.
  PosixDisk disk;
  // The CSV is made from what the reader gives, and so carries the same days, payees and amounts
  // as the OFX. The count is checked next, since every later figure rests on it.
  const statement::Statement s = readStatement(disk, dir.file(ofx), ReadOptions{});
  ASSERT_EQ(s.transactions.size(), 107u);
  std::string csv = "date,description,amount\n";
  for (const statement::Transaction& t : s.transactions) {
    // The payee is put in quotes so that a comma in it does not split the field.
    csv += t.date + ",\"" + t.payee + "\"," + t.amount + "\n";
  }
  statement("fake1.csv", csv);
  statement("fake1.rules", "skip 1\nfields date, description, amount\n");
  // The options each format needs, with the statement's file as the last element: the loop below
  // relies on that position to split the two.
  const std::map<std::string, std::vector<std::string>> args = {
      {"ofx", {ofx}},
      {"qif", {"--format", "qif", "--date-format", "%d/%m/%Y", "fake1.qif"}},
      {"csv", {"--rules", "fake1.rules", "fake1.csv"}}};
  const std::vector<std::vector<std::string>> orders = {
      {"ofx", "qif", "csv"}, {"csv", "qif", "ofx"}, {"qif", "ofx", "csv"}};
  for (const auto& order : orders) {
    SCOPED_TRACE(order[0] + " " + order[1] + " " + order[2]);
    // Each order starts without a register. The side file has to go as well, or the records of the
    // order before would show up in the messages of this one.
    for (const std::string name : {"MAINACCT.HOM", "MAINACCT.IMP", "MAINACCT.BAK"}) {
      std::filesystem::remove(dir.file(name));
    }
    std::vector<std::string> last;
    for (const std::string& format : order) {
      std::vector<std::string> a = {"--debit-account", "A", "MAINACCT.HOM"};
      // The format's options go after "--debit-account A" and before the register, and its file at
      // the end. For CSV this gives --debit-account A --rules fake1.rules MAINACCT.HOM fake1.csv;
      // for OFX the inserted range is empty.
      a.insert(a.begin() + 2, args.at(format).begin(), args.at(format).end() - 1);
      a.push_back(args.at(format).back());
      const Outcome r = import(a);
      ASSERT_EQ(r.status, 0) << r.err;
      last.push_back(r.lastLine());
    }
    EXPECT_EQ(last[0].substr(0, 8), "new 107,");
    // Whether a line is skipped by its id or matched by date and amount depends on the formats, so
    // those counts are left open. What must hold is that nothing is added and nothing is left
    // unsure.
    for (std::size_t i = 1; i < 3; ++i) {
      EXPECT_EQ(last[i].substr(0, 6), "new 0,") << last[i];
      EXPECT_NE(last[i].find("unsure 0"), std::string::npos) << last[i];
    }
    int transactions = 0;
    const Loaded l = load();
    for (int i = 1; i <= l.reg.count; ++i) {
      // Entries of account $ are opening balances and not transactions. Leaving them out makes the
      // figure 107 whether or not the first format gave a balance to start from.
      transactions += recordAccount(l.reg.record(i)) == '$' ? 0 : 1;
    }
    EXPECT_EQ(transactions, 107);
  }
}

// The lines of a statement in any order give the same register.
TEST_F(ImportProgramTest, TheOrderOfTheLinesDecidesNothing) {
  // The check and the card payment share day and amount, so that the number alone tells them
  // apart. The third line's number is too long for the register's column and cannot help to find
  // its entry again.
  const std::string check = "D06/10/2021\nT-50.00\nN101\nPRent\n^\n";
  const std::string cardPayment = "D06/10/2021\nT-50.00\nPShop\n^\n";
  const std::string longCheck = "D06/11/2021\nT-5.00\nN123456\nPLong\n^\n";
  const auto run = [&](const std::string& lines) {
    return import({"--date-format", "%m/%d/%Y", "--debit-account", "E", "MAINACCT.HOM",
                   statement("s.qif", "!Type:Bank\n" + lines)});
  };
  std::vector<std::string> registers;
  // Two orders for the first import times two for the second make four runs, each on a new
  // register.
  for (const std::string& first :
       {check + cardPayment + longCheck, longCheck + cardPayment + check}) {
    for (const std::string& second :
         {check + cardPayment + longCheck, cardPayment + longCheck + check}) {
      // Removing the register is enough: a QIF import without ids leaves no side file, and a new
      // register no backup.
      std::filesystem::remove(dir.file("MAINACCT.HOM"));
      ASSERT_EQ(run(first).lastLine(), "new 3, skipped 0, matched 0, unsure 0, reported 0");
      EXPECT_EQ(run(second).lastLine(), "new 0, skipped 0, matched 3, unsure 0, reported 0");
      registers.push_back(readWhole(dir.file("MAINACCT.HOM")));
      EXPECT_EQ(load().reg.count, 3);
    }
  }
  // These two runs made the register from the same lines and repeated the import in different
  // orders. Equal bytes show that the repetition changed nothing in either.
  EXPECT_EQ(registers[1], registers[0]);
  // The check typed by hand: the card payment is another line.
  saveRegister({buildRecord("06-10", "101", "RENT", "E", "*", "50.00")}, 101);
  // The card payment stands first and has the amount and day of the one entry there. It must not
  // claim that entry, which belongs to check 101; so one line is new and one is matched.
  const Outcome typed = run(cardPayment + check);
  EXPECT_EQ(typed.lastLine(), "new 1, skipped 0, matched 1, unsure 0, reported 0");
  EXPECT_EQ(load().reg.count, 2);
}

// An .IMP record holds a line back only while its entry is there: undone
// with the backup, the import adds the lines again.
TEST_F(ImportProgramTest, AnImportUndoneWithTheBackupComesInAgain) {
  // An existing register, because an import into a new one makes no backup to go back to.
  saveRegister({buildRecord("01-02", "", "OPENING", "$", "*", "100.00")});
  const std::string s = statement("s.ofx", sampleBytes("fake3.ofx"));
  const Outcome first = import({"--debit-account", "A", "MAINACCT.HOM", s});
  ASSERT_EQ(first.status, 0) << first.err;
  const std::string imported = readWhole(dir.file("MAINACCT.HOM"));
  const std::string side = readWhole(dir.file("MAINACCT.IMP"));
  // The register goes back to its one entry while the side file stays, so that it now records
  // transactions whose entries are gone.
  std::filesystem::copy_file(dir.file("MAINACCT.BAK"), dir.file("MAINACCT.HOM"),
                             std::filesystem::copy_options::overwrite_existing);
  const Outcome again = import({"--debit-account", "A", "MAINACCT.HOM", s});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.lastLine(), first.lastLine());
  EXPECT_NE(again.out.find("imported before, but its entry is no longer in the register"),
            std::string::npos)
      << again.out;
  // The same statement on the same old register gives the same bytes, deposit numbers and header
  // included.
  EXPECT_EQ(readWhole(dir.file("MAINACCT.HOM")), imported);
  // The records were there already.
  EXPECT_EQ(readWhole(dir.file("MAINACCT.IMP")), side);
}

TEST_F(ImportProgramTest, AnUnsureLineAddsNothingUntilSettled) {
  // The first two entries lie one day either side of the withdrawal of 06-10 and have its amount,
  // so nothing favours one of them. The books have a single entry that fits.
  saveRegister({buildRecord("06-09", "", "ATM ONE", "A", "*", "60.00"),
                buildRecord("06-11", "", "ATM TWO", "A", "*", "60.00"),
                buildRecord("06-11", "", "BOOKS", "A", "*", "12.00")});
  const std::string qif =
      "!Type:Bank\nD06/10/2021\nT-60.00\nPATM withdrawal\n^\nD06/12/2021\nT-12.00\nPBooks\n^\n"
      "D06/13/2021\nT-7.00\nPLunch\n^\n";
  const std::vector<std::string> args = {
      "--date-format", "%m/%d/%Y", "--debit-account", "A", "MAINACCT.HOM", statement("s.qif", qif)};
  // Despite the variable's name this is a real import without --dry-run: lunch is added, as the
  // count of 4 below shows, and the backup of the three old entries is made. The unsure line does
  // not hold up the others.
  const Outcome dry = import({args.begin(), args.end()});
  ASSERT_EQ(dry.status, 0) << dry.err;
  EXPECT_EQ(
      dry.out,
      "unsure   06-10  ATM WITHDRAWAL                60.00  ? entries 1 and 2 (same amount, 1 "
      "and 1 days): settle with --take 1=ENTRY or --add 1\n"
      "match    06-12  BOOKS                         12.00  = entry 3, same amount, 1 day "
      "apart\n"
      "new      06-13  LUNCH                          7.00  -> entry 4, account A "
      "(--debit-account; no history)\n"
      "new 1, skipped 0, matched 1, unsure 1, reported 0\n");
  EXPECT_EQ(load().reg.count, 4);
  // Settled: the entry named, or a new one.
  std::vector<std::string> take = args;
  take.insert(take.begin(), {"--take", "1=2"});
  const Outcome taken = import(take);
  ASSERT_EQ(taken.status, 0) << taken.err;
  EXPECT_EQ(taken.out.substr(0, taken.out.find('\n')),
            "match    06-10  ATM WITHDRAWAL                60.00  = entry 2, as --take 1=2 says");
  EXPECT_EQ(taken.lastLine(), "new 0, skipped 0, matched 3, unsure 0, reported 0");
  EXPECT_EQ(load().reg.count, 4);

  // Goes back to the three typed entries, so that --add is tried from the same start as the first
  // run.
  std::filesystem::copy_file(dir.file("MAINACCT.BAK"), dir.file("MAINACCT.HOM"),
                             std::filesystem::copy_options::overwrite_existing);
  std::vector<std::string> add = args;
  add.insert(add.begin(), {"--add", "1"});
  const Outcome added = import(add);
  ASSERT_EQ(added.status, 0) << added.err;
  // The backup is the register before lunch came in: the first run wrote
  // it, the second added nothing.
  EXPECT_EQ(added.lastLine(), "new 2, skipped 0, matched 1, unsure 0, reported 0");
  // The new withdrawal of 06-10 falls between the entries of 06-09 and 06-11, hence entry 2. The
  // line says both where the account comes from and which option settled it.
  EXPECT_NE(added.out.find("-> entry 2, account A (--debit-account; no history), as --add 1 says"),
            std::string::npos)
      << added.out;
  // The three typed entries, the withdrawal and lunch.
  EXPECT_EQ(load().reg.count, 5);

  // A line that is not unsure, or an entry that does not fit it, settles
  // nothing and writes nothing.
  const std::string before = readWhole(dir.file("MAINACCT.HOM"));
  for (const std::vector<std::string>& wrong :
       {std::vector<std::string>{"--take", "2=3"}, {"--add", "9"}, {"--take", "1=3"}}) {
    std::vector<std::string> a = args;
    a.insert(a.begin(), wrong.begin(), wrong.end());
    const Outcome r = import(a);
    EXPECT_EQ(r.status, 1) << wrong[1];
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  EXPECT_EQ(readWhole(dir.file("MAINACCT.HOM")), before);
  for (const std::string bad : {"1", "1=", "0=2", "x=1"}) {
    EXPECT_EQ(import({"--take", bad, "MAINACCT.HOM", "s.qif"}).status, 2) << bad;
  }
}

TEST_F(ImportProgramTest, EveryKindOfDecisionHasItsLine) {
  const std::string s = statement("s.ofx", sampleBytes("ofx-2.1.1-sect-16.5.4.2.ofx"));
  // The statement's check 1044 of 2005-08-24 for -80.32, typed with another
  // amount, then with its own.
  saveRegister({buildRecord("08-22", "1044", "SCUBA", "K", "*", "80.00")}, 1044);
  EXPECT_EQ(import({"MAINACCT.HOM", s}).out.substr(0, 6), "report");
  // The entry has no check number, so it is found by its amount and its date, one day after the
  // statement's.
  saveRegister({buildRecord("08-25", "", "SCUBA", "K", "*", "80.32")});
  const Outcome byDate = import({"MAINACCT.HOM", s});
  EXPECT_EQ(byDate.out.substr(0, byDate.out.find('\n')),
            "match    08-24  FROGKICK SCUBA GEAR           80.32  = entry 1, same amount, 1 day "
            "apart");
  // The match before recorded the transaction's id. The same line is now recognised by that record
  // and reported as skipped instead of matched.
  const Outcome skipped = import({"MAINACCT.HOM", s});
  EXPECT_EQ(skipped.out.substr(0, skipped.out.find('\n')),
            "skip     08-24  FROGKICK SCUBA GEAR           80.32  imported before (id 219378)");
  EXPECT_EQ(skipped.lastLine(), "new 0, skipped 1, matched 0, unsure 0, reported 0");
  // A new register: the entry and the balance it starts from.
  const Outcome fresh = import({"--debit-account", "K", "NEWACCT.HOM", s});
  // The opening balance is the bank's balance with the transaction undone: 2,156.56 + 80.32 =
  // 2,236.88. It is dated the day before, which makes it entry 1 and moves the check to entry 2.
  EXPECT_EQ(fresh.out,
            "new      08-24  FROGKICK SCUBA GEAR           80.32  -> entry 2, account K "
            "(--debit-account; no history)\n"
            "opening  08-23  OPENING BALANCE            2,236.88  -> entry 1, account $: the "
            "bank's balance 2,156.56 of 2005-08-31 before these transactions\n"
            "new 1, skipped 0, matched 0, unsure 0, reported 0\n");
}

// The main menu's balance after a summary is the bank's, for every libofx
// bank statement that gives one.
TEST_F(ImportProgramTest, ANewRegisterStartsAtTheBanksBalance) {
  // Counts the samples that were really compared. Several may be passed over below, and without
  // the minimum at the end the test could succeed without checking one.
  int checked = 0;
  for (const std::string sample :
       {"fake1.ofx", "fake2.ofx", "fake3.ofx", "example-listing1.xml", "example-listing2.xml",
        "another-example.xml", "ofx-2.1.1-sect-16.5.4.2.ofx", "ofx-2.1.1-sect-16.5.6.2.ofx",
        "ofx-2.1.1-sect-16.5.6.5.ofx", "ofx-2.1.1-sect-8.5.5.ofx", "ofx-2.1.1-sect-13.12.ofx",
        "ofx-2.1.1-sect-13.13.ofx", "ofx_spec160_stmtrs_example.sgml",
        "ofx_spec201_stmtrs_example.xml"}) {
    SCOPED_TRACE(sample);
    const std::string s = statement(sample, sampleBytes(sample));
    PosixDisk disk;
    statement::Statement read;
    try {
      read = readStatement(disk, dir.file(s), ReadOptions{});
    } catch (const std::exception&) {
      continue;  // no bank statement
    }
    // A balance and at least one transaction are needed for an opening balance to be worked out
    // and compared.
    if (!read.ledgerBalance || read.transactions.empty()) {
      continue;
    }
    // The side file of earlier samples may stay: a record holds a line back only while its entry
    // is in the register, and the register is gone.
    std::filesystem::remove(dir.file("MAINACCT.HOM"));
    const Outcome r = import({"--debit-account", "A", "MAINACCT.HOM", s});
    ASSERT_EQ(r.status, 0) << r.err;
    meridux::testing::ProgramHarness h;
    h.prepareSession();
    readDataFile(readWhole(dir.file("MAINACCT.HOM")), h.session.reg);
    h.io.keys.type("n0{Enter}");
    try {
      showSummary(h.session);
    } catch (const meridux::testing::KeysExhausted&) {
    }
    // The bank's figure is parsed as an exact decimal and brought to float last, since the
    // program's balance is a float. Both then go through the same picture, so differences too
    // small to be shown do not count.
    Decimal bank;
    ASSERT_TRUE(Decimal::parse(*read.ledgerBalance, bank));
    // As the main menu shows it.
    EXPECT_EQ(formatUsing(kBalancePicture, h.session.state.balance),
              formatUsing(kBalancePicture, static_cast<float>(bank.toDouble())));
    ++checked;
  }
  EXPECT_GE(checked, 6);
}

// Newest first or oldest first, the deposits take the same numbers.
TEST_F(ImportProgramTest, DepositNumbersRiseWithTheDates) {
  const Blocks b = blocksOf(sampleBytes("fake1.ofx"));
  // Reverse iterators turn the sample round, which lists its newest transaction first.
  std::vector<std::string> oldestFirst(b.transactions.rbegin(), b.transactions.rend());
  ASSERT_EQ(
      import({"--debit-account", "A", "NEWEST.HOM", statement("n.ofx", b.with(b.transactions))})
          .status,
      0);
  ASSERT_EQ(import({"--debit-account", "A", "OLDEST.HOM", statement("o.ofx", b.with(oldestFirst))})
                .status,
            0);
  const auto deposits = [&](const std::string& name) {
    const Loaded l = load(name);
    EXPECT_EQ(l.reg.count, 107);
    std::vector<std::string> out;
    for (int i = 1; i <= l.reg.count; ++i) {
      if (recordAccount(l.reg.record(i)) == 'D') {
        // The first ten characters are the date and the number column, which is what the expected
        // list spells out.
        out.push_back(l.reg.record(i).substr(0, 10));
      }
    }
    return out;
  };
  const std::vector<std::string> numbered = {"06-12    1", "06-27    2", "07-12    3",
                                             "07-27    4", "08-11    5", "08-26    6"};
  // Both registers are held against the same written list, so a numbering that was wrong in the
  // same way for both would still fail.
  EXPECT_EQ(deposits("NEWEST.HOM"), numbered);
  EXPECT_EQ(deposits("OLDEST.HOM"), numbered);
}

// A line of amount zero moves no money: no entry, no deposit number used,
// and a line that says it was skipped.
TEST_F(ImportProgramTest, AZeroAmountIsSkipped) {
  const Blocks b = blocksOf(sampleBytes("fake1.ofx"));
  std::vector<std::string> lines;
  // Zero written in three ways, two of them with a minus sign, and one amount that does move money
  // among them.
  for (const char* amount : {"0", "25.00", "-0", "-0.00"}) {
    std::string t = b.transactions[0];
    const auto at = t.find("<TRNAMT>") + 8;
    // Replaces the value from behind the tag to the end of its line. The position is found again
    // for the id below, as the new amount can change the length of the text.
    t.replace(at, t.find('\n', at) - at, amount);
    // The four lines are copies of one transaction, and the amount put before the id gives each an
    // id of its own.
    t.insert(t.find("<FITID>") + 7, std::string(amount) + "-");
    lines.push_back(t);
  }
  const Outcome r =
      import({"--debit-account", "A", "MAINACCT.HOM", statement("s.ofx", b.with(lines))});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string zero =
      "skip     09-10  OVERLIMIT FEE                  0.00  zero amount, changes no balance\n";
  // The three zero lines are written after the new entry, though one of them comes first in the
  // statement. The amount of 25.00 is positive, so it goes to D in spite of the payee's name.
  EXPECT_EQ(r.out, "new      09-10  OVERLIMIT FEE                 25.00  -> entry 1, account D\n" +
                       zero + zero + zero + "new 1, skipped 3, matched 0, unsure 0, reported 0\n");
  const Loaded l = load();
  EXPECT_EQ(l.reg.count, 1);
  EXPECT_EQ(l.reg.lastDepositNumber, 1.0f);
}

// A 2.x statement of libofx's samples with a declaration before its <OFX>.
std::string xmlStatementWith(const std::string& declaration) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?OFX OFXHEADER=\"200\" VERSION=\"211\" "
         "SECURITY=\"NONE\" OLDFILEUID=\"NONE\" NEWFILEUID=\"NONE\"?>\n" +
         declaration + "\n" + sampleBytes("ofx_spec201_stmtrs_example.xml");
}

// Thirteen nested entities, a to m. The first is 16 characters and each of the other twelve names
// the one before it eight times, so m would expand to 16 x 8^12 characters, about a million
// million, from a declaration of a few lines.
std::string parameterEntityBomb() {
  std::string d = "<!DOCTYPE OFX [\n<!ENTITY % a \"xxxxxxxxxxxxxxxx\">\n";
  for (char e = 'b'; e <= 'm'; ++e) {
    // Subtracting from a char gives an int, and the cast turns it back into the letter to be
    // appended.
    const std::string before = std::string("%") + static_cast<char>(e - 1) + ";";
    d += std::string("<!ENTITY % ") + e + " \"";
    for (int k = 0; k < 8; ++k) {
      d += before;
    }
    d += "\">\n";
  }
  return d + "<!ENTITY x \"%m;\">\n]>";
}

// The command as a process under a limit of time and of address space.
struct LimitedRun {
  int status = -1;
  std::string err;
  double seconds = 0;
  long maxKilobytes = 0;  // its peak resident memory
};

// The programs are nested: time measures a shell, which sets the limit of 1048576 KiB (1 GiB) of
// address space and becomes timeout, which ends the run after 30 seconds. The "sh" after the
// script is its $0, so that "$@" begins with env.
LimitedRun runLimited(const std::vector<std::string>& args, const std::string& tmpdir) {
  // The figure goes to a directory of its own. In tmpdir it would count as a file left behind, and
  // the callers check that tmpdir is empty.
  TempDir measure;
  const std::string memory = measure.file("memory");
  std::vector<std::string> argv = {
    "/usr/bin/time",
    "-f",
    "%M",
    "-o",
    memory,
    "/bin/sh",
    "-c",
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's shadow memory takes terabytes of
    // address space: the time limit alone.
    "exec timeout 30 \"$@\"",
#else
    "ulimit -v 1048576; exec timeout 30 \"$@\"",
#endif
    "sh",
    "/usr/bin/env",
    "TMPDIR=" + tmpdir,
    MERIDUX_IMPORT_BINARY
  };
  argv.insert(argv.end(), args.begin(), args.end());
  const auto start = std::chrono::steady_clock::now();
  const testing::ToolRun run = testing::runTool(argv);
  LimitedRun r;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.status = run.status;
  r.err = run.err;
  // time writes its lines ("Command exited with non-zero status 1"), the
  // figure last.
  std::istringstream lines(readWhole(memory));
  for (std::string line; std::getline(lines, line);) {
    // A later line that starts with a digit replaces an earlier one, so the figure at the end
    // stands. The cast is needed because isdigit is undefined for negative char values.
    if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) {
      r.maxKilobytes = std::stol(line);
    }
  }
  return r;
}

// Statements and rules made to hang the command, exhaust its memory or
// have it read other files: each is refused at once, in one line.
TEST_F(ImportProgramTest, HostileStatementsAndRulesEndAtOnce) {
  // Opening a FIFO for reading waits until somebody opens it for writing, and nobody does here. A
  // command that followed the name would hang until its time ran out.
  const std::string fifo = dir.file("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  statement("zero.ofx", xmlStatementWith("<!DOCTYPE OFX SYSTEM \"/dev/zero\">"));
  statement("passwd.ofx", xmlStatementWith("<!DOCTYPE OFX SYSTEM \"/etc/passwd\">"));
  statement("fifo.ofx", xmlStatementWith("<!DOCTYPE OFX SYSTEM \"" + fifo + "\">"));
  statement("bomb.ofx", xmlStatementWith(parameterEntityBomb()));
  const Blocks b = blocksOf(sampleBytes("fake1.ofx"));
  std::vector<std::string> many;
  for (int copy = 0; copy < 900; ++copy) {
    for (const std::string& t : b.transactions) {
      many.push_back(t);
      // The copy's number is put before the id, so that the 900 x 107 transactions all have
      // different ids and none can be taken for a repetition.
      many.back().insert(many.back().find("<FITID>") + 7, std::to_string(copy) + "-");
    }
  }
  statement("long.ofx", b.with(many));  // 96,300 transactions, 10 MB
  std::string blanks = b.transactions[0];
  // 1 << 20 is 1,048,576 blanks. The message expected below counts 1048591 bytes, these and the 15
  // of the field as it was.
  blanks.insert(blanks.find("<NAME>") + 6, std::string(1 << 20, ' '));
  statement("blanks.ofx", b.with({blanks}));

  statement("s.csv", "2003-01-02,Shop,-1.50\n");
  const std::string rules = "fields date,description,amount\ndate-format %Y-%m-%d\n";
  statement("plain.rules", rules);
  statement("zero.rules", "include /dev/zero\n");
  statement("fifo.rules", "include fifo\n");
  // Each of the nine files includes the next one ten times, and the last includes plain.rules ten
  // times: followed to the end that is 10^9 readings of it. The depth is small, so a limit on the
  // number of includes has to stop it.
  for (int i = 1; i <= 9; ++i) {
    std::string text = i == 1 ? rules : "";
    for (int k = 0; k < 10; ++k) {
      text += "include " + (i < 9 ? "f" + std::to_string(i + 1) + ".rules" : "plain.rules") + "\n";
    }
    statement("f" + std::to_string(i) + ".rules", text);
  }
  statement("amazon.rules", rules + "if %description AMAZON.*MKTPLACE\n  account2 B\n");
  std::string amazon = "2003-01-02,";
  // Adds 29,999 times seven characters, the 209,993 bytes of the expected message. The text never
  // contains MKTPLACE, so the rule's pattern could start at every AMAZON and search to the end of
  // the line each time.
  while (amazon.size() < 210000) {
    amazon += "AMAZON ";
  }
  statement("amazon.csv", amazon + ",-1.50\n");
  {
    std::ofstream out(dir.file("million.csv"));
    for (int i = 0; i < 1000000; ++i) {
      out << "2003-01-" << i % 18 + 10 << ",Shop " << i << ",-1.50\n";
    }
  }

  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  const std::string markup = "a markup declaration (<!DOCTYPE ...)";
  const std::vector<Case> cases = {
      {{"zero.ofx"}, "zero.ofx line 3: " + markup},
      {{"passwd.ofx"}, "passwd.ofx line 3: " + markup},
      {{"fifo.ofx"}, "fifo.ofx line 3: " + markup},
      {{"bomb.ofx"}, "bomb.ofx line 3: " + markup},
      {{"long.ofx"}, "more than 900 transactions, more than a register can take"},
      {{"blanks.ofx"},
       "line 50: NAME is 1048591 bytes long, longer than any bank's field (4096 at most)"},
      {{"--rules", "/dev/zero", "s.csv"}, "/dev/zero"},
      {{"--rules", "fifo", "s.csv"}, "fifo"},
      {{"--rules", "zero.rules", "s.csv"}, "zero.rules:1: cannot include /dev/zero"},
      {{"--rules", "fifo.rules", "s.csv"}, "fifo.rules:1: cannot include"},
      {{"--rules", "f1.rules", "s.csv"}, "more than 64 includes in all"},
      {{"--rules", "amazon.rules", "amazon.csv"},
       "amazon.csv line 1: field 2 (description) is 209993 bytes long"},
      {{"--rules", "plain.rules", "million.csv"},
       "million.csv line 901: the statement holds more than 900 transactions"},
  };
  TempDir tmp;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    std::vector<std::string> args = {"--debit-account", "A", dir.file("MAINACCT.HOM")};
    for (const std::string& a : c.args) {
      // The process does not run in the fixture's directory, so bare file names, known by their
      // dot, get their full path. Options and /dev/zero pass unchanged, and the FIFO, which has no
      // dot, is named by itself.
      args.push_back(a.find('/') == std::string::npos && a.find('.') != std::string::npos
                         ? dir.file(a)
                     : a == "fifo" ? fifo
                                   : a);
    }
    const LimitedRun r = runLimited(args, tmp.path());
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // Far below the 30 seconds at which timeout would end the run, so a slow refusal fails as well
    // as a hanging one.
    EXPECT_LT(r.seconds, 2.0);
    // The statement itself (10 MB, the CSV 27 MB) and no more than that again.
    EXPECT_LT(r.maxKilobytes, 100 * 1024);
    EXPECT_FALSE(dir.has("MAINACCT.HOM"));
  }
  // Looked at once after every case, so a temporary file left by any of the runs is found.
  EXPECT_TRUE(tmp.names().empty());
}

// The files a run of the command opens, as strace sees every open: those in
// the private temporary directory under one name, since theirs are random.
std::optional<std::set<std::string>> filesOpened(const std::vector<std::string>& args,
                                                 const std::string& tmpdir) {
  const std::string strace = testing::findTool("strace");
  if (strace.empty()) {
    return std::nullopt;
  }
  // The log lies outside tmpdir, which must be empty at the end.
  TempDir trace;
  const std::string log = trace.file("log");
  // Ended after a while should the statement make it hang.
  std::vector<std::string> argv = {"/usr/bin/timeout",
                                   "20",
                                   strace,
                                   "-f",
                                   "-qq",
                                   "-e",
                                   "trace=open,openat,openat2,creat",
                                   "-o",
                                   log,
                                   "/usr/bin/env",
                                   "TMPDIR=" + tmpdir,
                                   MERIDUX_IMPORT_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  testing::runTool(argv);
  std::set<std::string> files;
  std::istringstream lines(readWhole(log));
  for (std::string line; std::getline(lines, line);) {
    const auto open = line.find('"');
    // With no quote in the line open is npos, open + 1 wraps to 0 and close is npos too, so such a
    // line is passed over below. The first quoted text of an open call is its path. Attempts that
    // failed are logged as well and count as opened.
    const auto close = line.find('"', open + 1);
    if (open == std::string::npos || close == std::string::npos) {
      continue;
    }
    const std::string path = line.substr(open + 1, close - open - 1);
    files.insert(path.rfind(tmpdir, 0) == 0 ? "TMPDIR" : path);
  }
  if (files.empty()) {
    return std::nullopt;  // ptrace is not allowed here
  }
  return files;
}

// A declaration in the statement makes the command open no file that a
// statement without one does not: not /etc/passwd, /dev/zero or a FIFO.
TEST_F(ImportProgramTest, OnlyTheStatementIsRead) {
  const std::string fifo = dir.file("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  TempDir tmp;
  // With --dry-run nothing is created, so every run finds the same directory and the sets of files
  // can be compared.
  const std::vector<std::string> options = {"--dry-run", "--debit-account", "A",
                                            dir.file("MAINACCT.HOM")};
  auto args = [&](const std::string& name, const std::string& bytes) {
    std::vector<std::string> a = options;
    a.push_back(dir.file(statement(name, bytes)));
    return a;
  };
  // The files an ordinary statement makes the command open, such as shared libraries, differ
  // between machines. They are therefore recorded here instead of listed.
  const auto plain = filesOpened(args("plain.ofx", xmlStatementWith("")), tmp.path());
  if (!plain) {
    GTEST_SKIP() << "strace is not installed or may not trace here (ptrace not allowed)";
  }
  ASSERT_TRUE(plain->count(dir.file("plain.ofx")));
  ASSERT_TRUE(plain->count("TMPDIR"));  // libofx's copy
  const Blocks b = blocksOf(sampleBytes("fake1.ofx"));
  const std::vector<std::pair<std::string, std::string>> hostile = {
      {"zero.ofx", xmlStatementWith("<!DOCTYPE OFX SYSTEM \"/dev/zero\">")},
      {"passwd.ofx", xmlStatementWith("<!DOCTYPE OFX SYSTEM \"/etc/passwd\">")},
      {"fifo.ofx", xmlStatementWith("<!DOCTYPE OFX SYSTEM \"" + fifo + "\">")},
      {"public.ofx", xmlStatementWith("<!DOCTYPE OFX PUBLIC \"-//X//DTD X//EN\" \"/etc/passwd\">")},
      {"entity.ofx", xmlStatementWith("<!DOCTYPE OFX [<!ENTITY p SYSTEM \"/etc/passwd\">]>")},
      {"sgml.ofx", b.head + "<!DOCTYPE OFX SYSTEM \"/etc/passwd\">\n" + b.transactions[0] + b.tail},
  };
  for (const auto& [name, bytes] : hostile) {
    SCOPED_TRACE(name);
    const auto opened = filesOpened(args(name, bytes), tmp.path());
    ASSERT_TRUE(opened);
    EXPECT_TRUE(opened->count(dir.file(name)));
    for (const std::string& file : *opened) {
      // Anything beyond the statement itself and the ordinary run's files was opened because of
      // the declaration.
      EXPECT_TRUE(file == dir.file(name) || plain->count(file)) << file;
    }
    // Asked for by name as well, since the comparison above would accept these files if the
    // ordinary run had opened them.
    EXPECT_FALSE(opened->count("/etc/passwd"));
    EXPECT_FALSE(opened->count("/dev/zero"));
    EXPECT_FALSE(opened->count(fifo));
  }
  EXPECT_TRUE(tmp.names().empty());
}

// The command itself, as a process: libofx's crash samples end it with
// status 1, never with a signal.
std::pair<int, std::string> runBinary(const std::vector<std::string>& args,
                                      const std::string& tmpdir) {
  // TMPDIR is set through env for the child alone, so that the test can look into the directory
  // afterwards without changing its own environment.
  std::vector<std::string> argv = {"/usr/bin/env", "TMPDIR=" + tmpdir, MERIDUX_IMPORT_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  const testing::ToolRun run = testing::runTool(argv);
  return {run.status, run.err};
}

TEST_F(ImportProgramTest, CrashSamplesEndTheCommandWithStatus1) {
  TempDir tmp;
  for (const std::string& name : kCrashSamples) {
    SCOPED_TRACE(name);
    statement(name, sampleBytes(name));
    const auto [status, err] =
        runBinary({"--debit-account", "A", dir.file("MAINACCT.HOM"), dir.file(name)}, tmp.path());
    EXPECT_EQ(status, 1) << err;
    // One line of reason shows that the command itself reported the failure.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_FALSE(dir.has("MAINACCT.HOM"));
  }
  EXPECT_TRUE(tmp.names().empty());
}

// Ended while libofx reads a long statement, the command leaves no
// temporary file behind. The statement is as long as one can be: as many
// transactions as a register takes, each with a memo near the longest.
TEST_F(ImportProgramTest, NoTemporaryFileAfterSigterm) {
  const Blocks b = blocksOf(sampleBytes("fake1.ofx"));
  std::vector<std::string> many;
  for (std::size_t i = 0; i < statement::kMaxTransactions; ++i) {
    // Goes round the sample's transactions again and again. The number before the id keeps the
    // copies apart.
    std::string t = b.transactions[i % b.transactions.size()];
    t.insert(t.find("<FITID>") + 7, std::to_string(i) + "-");
    t.insert(t.find("</STMTTRN>"), "<MEMO>" + std::string(4000, 'm') + "\n");
    many.push_back(std::move(t));
  }
  const std::string s = dir.file(statement("long.ofx", b.with(many)));
  TempDir tmp;
  const std::string env = "TMPDIR=" + tmp.path();
  // Started with posix_spawn and not with the helper the other tests use, since the signal has to
  // be sent while the command is still running. env replaces itself with the binary, so the pid
  // stays that of the command.
  std::vector<std::string> argv = {"/usr/bin/env",    env, MERIDUX_IMPORT_BINARY,    "-n",
                                   "--debit-account", "A", dir.file("MAINACCT.HOM"), s};
  std::vector<char*> args;
  for (std::string& a : argv) {
    // The pointers reach into the strings of argv, which must not be changed or destroyed before
    // the process is started.
    args.push_back(a.data());
  }
  // posix_spawn finds the end of the arguments by a null pointer.
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  // Wait for libofx's copy of the statement in the private directory.
  bool seen = false;
  // Looks up to 2000 times with pauses of 2 ms, at least 4 seconds in all, and stops at the first
  // sight of the file. Waiting a fixed time instead could send the signal before the copy is made
  // or after it is gone.
  for (int i = 0; i < 2000 && !seen; ++i) {
    for (const auto& d : std::filesystem::recursive_directory_iterator(tmp.path())) {
      seen = seen || d.path().filename().string().rfind("libofxtmp", 0) == 0;
    }
    if (!seen) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  EXPECT_TRUE(seen) << "libofx's temporary file never appeared";
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // The command must end by the signal itself and not with an exit status, even though it removes
  // its files first. Having waited for it, the test can be sure that nothing is being removed any
  // more when it looks.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_TRUE(tmp.names().empty());
  EXPECT_FALSE(dir.has("MAINACCT.HOM"));
}

}  // namespace
}  // namespace meridux::importer

namespace meridux::importer {
namespace {

// A 2.x statement is read in the encoding its declaration names: the name
// reaches the register's code page whole.
TEST_F(ImportProgramTest, AnXmlStatementIsReadInItsDeclaredEncoding) {
  // The name is given as the bytes of the declared encoding: one byte for each accented letter in
  // ISO-8859-1 and windows-1252, two in UTF-8. UTF-8 is also what XML takes when no encoding is
  // named.
  struct Case {
    std::string declaration;
    std::string name;
  };
  const std::vector<Case> cases = {
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "Caf\xe9 M\xfcller"},
      {"<?xml version=\"1.0\" encoding=\"windows-1252\"?>", "Caf\xe9 M\xfcller"},
      {"<?xml version='1.0' encoding='UTF-8'?>", "Caf\xc3\xa9 M\xc3\xbcller"},
      {"<?xml version=\"1.0\"?>", "Caf\xc3\xa9 M\xc3\xbcller"},
  };
  const std::string sample = sampleBytes("ofx_spec201_stmtrs_example.xml");
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.declaration);
    std::string bytes = c.declaration + "\n" + sample;
    // Goes into the first transaction, just before its closing tag.
    bytes.insert(bytes.find("</STMTTRN>"), "<NAME>" + c.name + "</NAME>");
    // A register for each case, so that no case finds the entries or records of another.
    const std::string name = "CASE" + std::to_string(i) + ".HOM";
    const Outcome r = import({"--debit-account", "A", name, statement("s.ofx", bytes)});
    ASSERT_EQ(r.status, 0) << r.err;
    // Entry 1 is the opening balance, 2 the named check.
    EXPECT_EQ(load(name).reg.record(2).substr(11, 11), "CAF\x90 M\x9aLLER") << r.out;
  }
}

}  // namespace
}  // namespace meridux::importer
