// meridux-assign on registers in a directory of its own, and the import
// that follows what it wrote.
#include "tools/assign/assign_program.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>

#include <sstream>

#include "books/statement/testing/statement_files.h"
#include "datafile/clearing_marks.h"
#include "datafile/data_file.h"
#include "datafile/register_lock.h"
#include "register/entry_record.h"
#include "tools/import/import_program.h"

namespace meridux::assign {
namespace {

using importer::testing::readWhole;
using importer::testing::sampleBytes;
using importer::testing::TempDir;
using importer::testing::writeWhole;

// What one run of a program left behind. The status starts at -1, which no test here expects, so a
// result that was never filled in cannot pass for success.
struct Ran {
  int status = -1;
  std::string out;
  std::string err;
};

// Entry n of the register is kEntries[n - 1]. The mix is chosen for the selections below: a
// balance entry in $ and a deposit in D that must keep their account, SHELL OIL written three
// ways, SHELLFISH CO that shares only the first letters, one SHELL OIL entry already in B, and one
// SAFEWAY entry already in F with a subaccount X. Changing a line here shifts the expected codes
// and entry numbers in several tests.
const std::vector<EntryRecord> kEntries = {
    buildRecord("06-01", "", "OPENING BALANCE", "$", "*", "500.00"),
    buildRecord("06-02", "", "SHELL OIL 57442 06/14", "M", "*", "41.50"),
    buildRecord("06-03", "    1", "PAYROLL", "D", "*", "900.00"),
    buildRecord("06-09", "", "SHELL OIL #1123", "M", "*", "38.20"),
    buildRecord("06-15", "  101", "SAFEWAY 1877", "M", "*", "22.10"),
    buildRecord("06-20", "", "SHELLFISH CO", "M", "*", "60.00"),
    buildRecord("06-28", "", "SHELL OIL", "B", "*", "35.00"),
    buildRecord("07-02", "", "SAFEWAY 0412", "F", "X", "18.75"),
};

// Gives each test a temporary directory with a fresh MAINACCT.HOM in it. The bytes first written
// stay in original, so that a test can put the register back or prove that nothing touched it.
class AssignTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Register reg;
    for (std::size_t i = 0; i < kEntries.size(); ++i) {
      // Entries count from 1 while the vector counts from 0, so kEntries[0] becomes entry 1.
      reg.setRecord(static_cast<int>(i) + 1, kEntries[i]);
    }
    reg.count = static_cast<int>(kEntries.size());
    reg.lastCheckNumber = 101;
    reg.lastDepositNumber = 1;
    original = dataFileBytes("07-03-2021", 1202.45f, reg);
    writeWhole(dir.file("MAINACCT.HOM"), original);
  }

  // Runs the program inside the test process. The directory goes in as the working directory, so
  // plain names such as MAINACCT.HOM resolve there and not where the tests were started.
  Ran assign(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    Ran r;
    r.status = runAssign(args, out, err, dir.path());
    r.out = out.str();
    r.err = err.str();
    return r;
  }

  // The same wrapper around the import, in the same directory, so that an import and an assignment
  // can work on one register in turn.
  Ran import(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    Ran r;
    r.status = importer::runImport(args, out, err, dir.path());
    r.out = out.str();
    r.err = err.str();
    return r;
  }

  // Reads the register back from disk, so that the checks see what was written and not what the
  // program reported. The header is handed out only when the caller passes a place for it.
  Register load(DataFileHeader* header = nullptr) {
    Register reg;
    const DataFileHeader h = readDataFile(readWhole(dir.file("MAINACCT.HOM")), reg);
    if (header != nullptr) {
      *header = h;
    }
    return reg;
  }

  // The accounts and subaccounts of the entries, "M*" each.
  std::vector<std::string> codes() {
    const Register reg = load();
    std::vector<std::string> out;
    for (int n = 1; n <= reg.count; ++n) {
      // Position 37, counted from 0, holds the account letter and 38 the subaccount, so entry 8
      // gives "FX".
      out.push_back(reg.record(n).substr(37, 2));
    }
    return out;
  }

  TempDir dir;
  std::string original;
};

// Each way of finding entries, alone and together; deposits and the
// balance entry keep their account whatever finds them.
TEST_F(AssignTest, FindsEntriesByPayeeNameDaysAndNumber) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> codes;
  };
  const std::vector<std::string> before = {"$*", "M*", "D*", "M*", "M*", "M*", "B*", "FX"};
  // Without --subaccount the second character stays as it was; with "g" it becomes G, also on
  // entry 8, which was in F already. The range 07-01..06-02 wraps: its keys are 187 and 157, so
  // 07-02 (188), 06-01 (156) and 06-02 (157) are inside. Of these only entry 2 changes, because
  // entry 1 is the balance entry and entry 8 is in F. "@5" with SAFEWAY leaves entry 8 alone,
  // since both conditions must hold.
  const Case cases[] = {
      {{"--payee", "Shell Oil #9"}, {"$*", "F*", "D*", "F*", "M*", "M*", "F*", "FX"}},
      {{"--name", "^shell"}, {"$*", "F*", "D*", "F*", "M*", "F*", "F*", "FX"}},
      {{"--name", "^shell", "--dates", "06-05..06-25"},
       {"$*", "M*", "D*", "F*", "M*", "F*", "B*", "FX"}},
      {{"--dates", "06-01..06-09"}, {"$*", "F*", "D*", "F*", "M*", "M*", "B*", "FX"}},
      {{"--dates", "07-01..06-02"}, {"$*", "F*", "D*", "M*", "M*", "M*", "B*", "FX"}},
      {{"@5", "@6"}, {"$*", "M*", "D*", "M*", "F*", "F*", "B*", "FX"}},
      {{"@5", "--payee", "SAFEWAY"}, {"$*", "M*", "D*", "M*", "F*", "M*", "B*", "FX"}},
      {{"--payee", "safeway", "--subaccount", "g"},
       {"$*", "M*", "D*", "M*", "FG", "M*", "B*", "FG"}},
  };
  for (const Case& c : cases) {
    // The case before wrote its changes to the file, so the register is put back first; the
    // expected codes are counted from that state.
    writeWhole(dir.file("MAINACCT.HOM"), original);
    std::vector<std::string> args = {"MAINACCT.HOM", "--account", "F"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::vector<std::string> dry = args;
    dry.push_back("--dry-run");
    // The dry run goes first, on the untouched register, so that the real run after it starts from
    // the same entries and the two listings can be compared.
    const Ran d = assign(dry);
    EXPECT_EQ(d.status, 0) << c.args[0] << d.err;
    EXPECT_EQ(codes(), before) << "a dry run writes nothing";
    const Ran r = assign(args);
    EXPECT_EQ(r.status, 0) << c.args[0] << r.err;
    EXPECT_EQ(codes(), c.codes) << c.args[0] << " " << c.args.back();
    // Compares the lists of changes up to the last "changed", because the closing line is where a
    // dry run and a real one may differ.
    EXPECT_EQ(d.out.substr(0, d.out.rfind("changed")), r.out.substr(0, r.out.rfind("changed")));
  }
  writeWhole(dir.file("MAINACCT.HOM"), original);
  // Automobile is no account letter, so it means something only with the names of a configuration.
  // A file named by --config that does not exist therefore ends the run with status 1.
  const Ran r = assign(
      {"MAINACCT.HOM", "--payee", "SHELL OIL", "--account", "Automobile", "--config", "NONE.CFG"});
  EXPECT_EQ(r.status, 1) << "the names need their configuration";
  // Automobile stands second in the list of fourteen names that begins with A, which makes it
  // account B. The option is then given as "automobile" to show that case does not matter.
  writeWhole(
      dir.file("NAMES.CFG"),
      "x\r\n14\r\n1\r\n15\r\nA\r\nAutomobile\r\nC\r\nD\r\nE\r\nF\r\nG\r\nH\r\nI\r\nJ\r\nK\r\n"
      "L\r\nM\r\nN\r\n");
  const Ran named = assign(
      {"MAINACCT.HOM", "--payee", "SHELL OIL", "--account", "automobile", "--config", "NAMES.CFG"});
  ASSERT_EQ(named.status, 0) << named.err;
  // Entry 7 is SHELL OIL too, but is in B already, so it is neither listed nor counted.
  EXPECT_EQ(named.out,
            "entry 2    06-02  SHELL OIL 57442 06/14         41.50  M* -> B*\n"
            "entry 4    06-09  SHELL OIL #1123               38.20  M* -> B*\n"
            "changed 2 entries to B\n");
}

// The backup is the register as it was; the header and the counters stay.
TEST_F(AssignTest, WritesTheRegisterWithItsBackup) {
  // Finds entries 5 and 8. Entry 5 moves from M to F; entry 8 is there already and must come
  // through with its subaccount X.
  ASSERT_EQ(assign({"MAINACCT.HOM", "--payee", "SAFEWAY", "--account", "F"}).status, 0);
  EXPECT_EQ(readWhole(dir.file("MAINACCT.BAK")), original);
  DataFileHeader h;
  const Register reg = load(&h);
  EXPECT_EQ(h.fileDate, "07-03-2021");
  EXPECT_FLOAT_EQ(h.balance, 1202.45f);
  EXPECT_EQ(reg.count, 8);
  EXPECT_FLOAT_EQ(reg.lastCheckNumber, 101);
  EXPECT_EQ(reg.record(5), buildRecord("06-15", "  101", "SAFEWAY 1877", "F", "*", "22.10"));
  EXPECT_EQ(reg.record(8), kEntries[7]) << "already in F";
  EXPECT_FALSE(dir.has("MAINACCT.CLR")) << "no marks file is made";

  // A second run still finds both entries but has nothing to move. That counts as success, unlike
  // a selection that finds no entry, which ends with status 1.
  const Ran again = assign({"MAINACCT.HOM", "--payee", "SAFEWAY", "--account", "F"});
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.out, "nothing to change: the 2 entries found are in F already\n");
}

// The program holds a loaded register: the assignment is refused at once
// and writes nothing; a dry run is not refused.
TEST_F(AssignTest, ARegisterLoadedInTheProgramIsLeftAsItWas) {
  // The lock is taken by this very process under the name meridux, so the message must give that
  // name and the test's own process number. It has to be held across both runs below.
  const auto loaded = takeRegisterLock(dir.file("MAINACCT.HOM"),
                                       {LockMode::Shared, "meridux", std::chrono::seconds(0), {}});
  const Ran r = assign({"MAINACCT.HOM", "--payee", "SAFEWAY", "--account", "F"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "meridux-assign: MAINACCT.HOM is loaded in meridux (process " +
                       std::to_string(::getpid()) +
                       "): save and load another register, or leave, first\n");
  EXPECT_EQ(readWhole(dir.file("MAINACCT.HOM")), original);
  EXPECT_FALSE(dir.has("MAINACCT.BAK"));
  // Still under the lock: a dry run only reads, so it may go ahead.
  EXPECT_EQ(assign({"MAINACCT.HOM", "-n", "--payee", "SAFEWAY", "--account", "F"}).status, 0);
}

TEST_F(AssignTest, RefusesWhatFindsNothingOrCannotBeAsked) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;
  };
  // Status 1 is for a well-formed request that the register cannot meet, status 2 for one that
  // cannot be understood. PAYROLL exists but is a deposit, so by payee it is just not found, while
  // "@3" names it outright and gets its own message. "^shell" and July each match something alone,
  // but no entry meets both. "#1123 06/14" is refused because it leaves no payee to look for.
  const Case cases[] = {
      {{"--payee", "TEXACO"},
       1,
       "--payee TEXACO finds no entry of money out in MAINACCT.HOM; nothing written"},
      {{"--name", "^shell", "--dates", "07-01..07-31"}, 1, "finds no entry of money out"},
      {{"--payee", "PAYROLL"}, 1, "finds no entry of money out"},
      {{"@9"}, 1, "there is no entry 9: the register has 8"},
      {{"@3"}, 1, "entry 3 is in account D, not money out: its account stays"},
      {{"@1"}, 1, "entry 1 is in account $, not money out"},
      {{"--name", "(shell"}, 2, "--name (shell: "},
      {{"--payee", "#1123 06/14"}, 2, "is no payee"},
      {{"--dates", "13-01..13-05"}, 2, "--dates needs MM-DD..MM-DD"},
      {{"@0"}, 2, "'@0' is no entry"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"MAINACCT.HOM", "--account", "F"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Ran r = assign(args);
    EXPECT_EQ(r.status, c.status) << c.args[0];
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // These cases bring their whole command line, because here the register, the account or the
  // selection itself is what is missing or wrong.
  const Case usage[] = {
      {{"MAINACCT.HOM", "--account", "D", "@2"}, 2, "--account cannot be D"},
      {{"MAINACCT.HOM", "--account", "Q", "@2"}, 2, "names none of the accounts A to N"},
      {{"MAINACCT.HOM", "--account", "F"}, 2, "say which entries"},
      {{"MAINACCT.HOM", "@2"}, 2, "give the --account"},
      {{"--account", "F", "@2"}, 2, "give the register"},
      {{"NONE.HOM", "--account", "F", "@2"}, 1, "NONE.HOM"},
  };
  for (const Case& c : usage) {
    const Ran r = assign(c.args);
    EXPECT_EQ(r.status, c.status) << c.args[0] << " " << c.args[1];
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // Checked once after the whole series: had one of the refusals written anything, the bytes would
  // differ or a backup would exist.
  EXPECT_EQ(readWhole(dir.file("MAINACCT.HOM")), original);
  EXPECT_FALSE(dir.has("MAINACCT.BAK"));
}

// The marks follow the entries whose text changed; others, and the marks
// that found no entry before, stay as they were.
TEST_F(AssignTest, KeepsTheReconciliationMarks) {
  // No entry of the register has this text, so its mark finds no place: the one orphan that must
  // survive the rewrite.
  const std::string gone = buildRecord("05-30", "", "CHANGED SINCE", "A", "*", "1.00");
  // Each line is a mark, a blank and the full text of a record. A mark finds its entry by that
  // text, so a new account letter would cut it loose unless the marks file is rewritten too.
  // Entries 2 and 4 are about to change; entry 5 is marked but stays as it is.
  writeWhole(dir.file("MAINACCT.CLR"), "R " + kEntries[1] + "\nc " + kEntries[3] + "\nc " +
                                           kEntries[4] + "\nR " + gone + "\n");
  const Register before = load();
  const MarksOnRegister was = placeMarks(parseMarks(readWhole(dir.file("MAINACCT.CLR"))), before);
  ASSERT_EQ(was.orphaned.size(), 1u);
  ASSERT_EQ(assign({"MAINACCT.HOM", "--payee", "SHELL OIL", "--account", "B"}).status, 0);
  const Register after = load();
  EXPECT_NE(after.record(2), before.record(2));
  const MarksOnRegister now = placeMarks(parseMarks(readWhole(dir.file("MAINACCT.CLR"))), after);
  // The marks are compared by entry position, so entries 2 and 4 must keep theirs although their
  // text is new.
  EXPECT_EQ(now.entries, was.entries);
  ASSERT_EQ(now.orphaned.size(), 1u);
  EXPECT_EQ(now.orphaned[0].record, gone);
}

// The worked example of the manual: fake1's June to August imported into
// one account, put in their accounts once by meridux-assign, and September
// imported after them with nothing typed for the payees seen before.
TEST_F(AssignTest, TheNextImportFollowsTheAssignments) {
  // The import has to start its own register here, without the eight sample entries, whose SAFEWAY
  // lines would count as history.
  std::remove(dir.file("MAINACCT.HOM").c_str());
  const std::string ofx = sampleBytes("fake1.ofx");
  // Cuts a statement down to a span of months: everything before the first transaction, the
  // transactions posted within the span, and everything after the last one. Both tags measured
  // with 10 are ten characters long. The six characters after <DTPOSTED> are year and month, so
  // comparing them as text puts them in date order.
  const auto months = [&](const std::string& first, const std::string& last) {
    std::string out = ofx.substr(0, ofx.find("<STMTTRN>"));
    for (auto at = ofx.find("<STMTTRN>"); at != std::string::npos;
         at = ofx.find("<STMTTRN>", at + 1)) {
      const std::string t = ofx.substr(at, ofx.find("</STMTTRN>", at) + 10 - at);
      const std::string month = t.substr(t.find("<DTPOSTED>") + 10, 6);
      if (month >= first && month <= last) {
        out += t + "\n";
      }
    }
    return out + ofx.substr(ofx.rfind("</STMTTRN>") + 10);
  };
  writeWhole(dir.file("summer.ofx"), months("202106", "202108"));
  writeWhole(dir.file("september.ofx"), months("202109", "202109"));
  // Sends the money out of the summer to N, so that the assignments below have to sort it.
  ASSERT_EQ(import({"--debit-account", "N", "MAINACCT.HOM", "summer.ofx"}).status, 0);
  for (const std::vector<std::string>& a : std::vector<std::vector<std::string>>{
           {"--name", "whole foods|trader joe|safeway|starbucks", "--account", "F"},
           {"--name", "fee$", "--account", "M"},
           {"--name", "chevron|arco|union 76|jiffy lube", "--account", "B"},
           {"--payee", "itunes music store", "--account", "E"}}) {
    std::vector<std::string> args = {"MAINACCT.HOM"};
    args.insert(args.end(), a.begin(), a.end());
    const Ran r = assign(args);
    ASSERT_EQ(r.status, 0) << a[1] << r.err;
  }
  const Ran next = import({"--debit-account", "N", "MAINACCT.HOM", "september.ofx"});
  ASSERT_EQ(next.status, 0) << next.err;
  // The reasons show when history decides. A payee with at least two earlier entries in one
  // account follows them; ITUNES MUSIC STORE was moved to E but has a single entry, so it falls
  // back to N, as do payees never seen. TRADER JOE'S is remembered without its apostrophe.
  const std::pair<const char*, const char*> want[] = {
      {"TRADER JOE'S", "account F (5 of the last 5 TRADER JOES entries)"},
      {"SAFEWAY", "account F (4 of the last 4 SAFEWAY entries)"},
      {"STARBUCKS", "account F (3 of the last 3 STARBUCKS entries)"},
      {"OVERLIMIT FEE", "account M (2 of the last 2 OVERLIMIT FEE entries)"},
      {"ITUNES MUSIC STORE", "account N (--debit-account; one ITUNES MUSIC STORE entry only)"},
      {"PEP BOYS", "account N (--debit-account; no history)"},
      {"NEIMAN-MARCUS", "account N (--debit-account; no history)"},
  };
  std::istringstream lines(next.out);
  int placed = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("new      ", 0) != 0) {
      continue;
    }
    bool known = false;
    for (const auto& [payee, why] : want) {
      // The blanks on both sides tie the match to a whole name in the listing, not to a part of a
      // longer word.
      if (line.find(std::string("  ") + payee + " ") != std::string::npos) {
        known = true;
        EXPECT_NE(line.find(why), std::string::npos) << line;
      }
    }
    EXPECT_TRUE(known) << line;
    placed += line.find("--debit-account") == std::string::npos;
  }
  // Four of the payees above follow their history, so five placed lines mean that one of them
  // comes twice in September.
  EXPECT_EQ(placed, 5) << next.out;
}

}  // namespace
}  // namespace meridux::assign
