/*
 * Exercises the reconciliation at three levels against one small October register. The fixture
 * runs the program itself through runReconcile in a temporary directory, and checks the exit
 * status, the printed lines and the marks file OCT.CLR, which carries the marks from one run to
 * the next. MarksTest calls the parsing and placing of marks directly on a register in memory.
 * ScreenRun drives the marking screen with scripted keys and lets a test look at the rows and
 * marks left behind. The sums rest on an opening balance of 700.29, a check of 200.00, an ATM
 * withdrawal of 300.00 and a grocer's debit of 42.00.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "console/testing/console_harness.h"
#include "datafile/clearing_marks.h"
#include "tests/support/program_harness.h"
#include "tools/reconcile/marking_screen.h"
#include "tools/reconcile/reconcile_program.h"
#include "tools/reconcile/testing/october_register.h"

namespace meridux::reconcile {
namespace {

using meridux::testing::ConsoleHarness;
using meridux::testing::KeysExhausted;
using meridux::testing::TempDirectory;

using testing::kAtm;
using testing::kCheck;
using testing::kGrocer;
using testing::kOpening;
using testing::registerFile;

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

class ReconcileTest : public ::testing::Test {
 protected:
  // Entry numbers follow this order: @1 the opening balance, @2 check 1000, @3 the ATM withdrawal,
  // @4 check 1001 to the grocer. No OCT.CLR is written here, so a test starts with nothing marked.
  void SetUp() override { dir.write("OCT.HOM", registerFile({kOpening, kCheck, kAtm, kGrocer})); }

  // Streams and environment are new for each call, so a second run in the same test finds the
  // first one's marks by reading OCT.CLR from the directory. The terminal flag and the marking
  // callback are taken from the fixture at the moment of the call, so a test sets them beforehand.
  Outcome run(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    Environment env;
    env.workingDirectory = dir.path().string();
    env.onTerminal = onTerminal;
    env.marking = marking;
    const int status = runReconcile(args, out, err, env);
    return {status, out.str(), err.str()};
  }

  // Matches a whole line, not a part of one. The newline put before the output lets its first line
  // match too, and the one after the line keeps "difference: 0.00" from matching a longer line
  // that begins the same way.
  bool has(const Outcome& o, std::string_view line) {
    return ("\n" + o.out).find("\n" + std::string(line) + "\n") != std::string::npos;
  }

  TempDirectory dir;
  bool onTerminal = false;
  InteractiveMarking marking;
};

TEST_F(ReconcileTest, ClearedEntriesMeetTheStatementBalance) {
  // The opening balance counts as cleared without being named: 700.29 - 200.00 - 300.00 = 200.29.
  // The grocer's 42.00 stays outstanding, and 200.29 - 42.00 gives the register's 158.29.
  const Outcome o = run({"OCT.HOM", "--clear", "1000", "@3", "--balance", "200.29"});
  EXPECT_EQ(o.status, kExitBalanced) << o.err;
  EXPECT_TRUE(has(o, "cleared balance: 200.29")) << o.out;
  EXPECT_TRUE(has(o, "difference: 0.00")) << o.out;
  EXPECT_TRUE(has(o, "outstanding entries: 1"));
  EXPECT_TRUE(has(o, "outstanding debits: 42.00"));
  EXPECT_TRUE(has(o, "register balance: 158.29"));
  EXPECT_TRUE(has(o,
                  "statement balance less outstanding debits plus outstanding deposits: "
                  "158.29 (agrees)"));
  // A marks line is the mark's letter, a space and the entry's full record, in register order.
  // Entries without a mark, here the opening balance and the grocer, have no line.
  EXPECT_EQ(dir.read("OCT.CLR"), "c " + std::string(kCheck) + "\nc " + std::string(kAtm) + "\n");
}

TEST_F(ReconcileTest, OneCentOffIsADifferenceOfOneCentAndStatusThree) {
  // Without a statement balance there is nothing to compare, and marking alone ends with the
  // balanced status.
  ASSERT_EQ(run({"OCT.HOM", "--clear", "1000", "@3"}).status, kExitBalanced);
  // The difference is the statement's balance less the cleared one: 200.30 - 200.29 = 0.01. The
  // same cent shows in the proof below, where 200.30 - 42.00 = 158.30 against the register's
  // 158.29.
  const Outcome o = run({"OCT.HOM", "--balance", "200.30"});
  EXPECT_EQ(o.status, kExitNotBalanced);
  EXPECT_TRUE(has(o, "difference: 0.01")) << o.out;
  EXPECT_TRUE(has(o,
                  "statement balance less outstanding debits plus outstanding deposits: "
                  "158.30 (differs)"));
  // --balance alone marks nothing.
  EXPECT_EQ(dir.read("OCT.CLR"), "c " + std::string(kCheck) + "\nc " + std::string(kAtm) + "\n");
}

TEST_F(ReconcileTest, FinishReconcilesOnlyAtZeroAndReconciledMarksNeedConfirming) {
  run({"OCT.HOM", "--clear", "1000"});
  // With only the check cleared the balance is 500.29, which is 300.00 away from the statement.
  // The refusal must leave the mark as "c", which the file is read back to prove.
  const Outcome refused = run({"OCT.HOM", "--balance", "200.29", "--finish"});
  EXPECT_EQ(refused.status, kExitNotBalanced);
  EXPECT_NE(refused.err.find("not finished"), std::string::npos);
  EXPECT_EQ(dir.read("OCT.CLR"), "c " + std::string(kCheck) + "\n");

  // The check was cleared by an earlier run and the ATM entry by this one; finishing turns both
  // into "R". It also appends the statement's date and balance and a copy of each reconciled
  // record with its entry number.
  const Outcome finished = run({"OCT.HOM", "--clear", "@3", "--balance", "200.29", "--finish"});
  EXPECT_EQ(finished.status, kExitBalanced) << finished.err;
  // The statement is dated by its latest entry when no date is given.
  const std::string statement = "R #statement 10-20 200.29\nR #reconciled 2 " +
                                std::string(kCheck) + "\nR #reconciled 3 " + std::string(kAtm) +
                                "\n";
  EXPECT_EQ(dir.read("OCT.CLR"),
            "R " + std::string(kCheck) + "\nR " + std::string(kAtm) + "\n" + statement);

  const Outcome kept = run({"OCT.HOM", "--unclear", "1000"});
  EXPECT_EQ(kept.status, kExitBadInput);
  EXPECT_EQ(kept.err,
            "meridux-reconcile: entry 1000 is reconciled; add --yes to take its mark off\n");
  const Outcome unmarked = run({"OCT.HOM", "--unclear", "1000", "--yes"});
  EXPECT_EQ(unmarked.status, kExitBalanced);
  // Only the entry's own "R" line goes. The statement's history lines stay, and comparing them
  // with the marks is what lets the program name @2 in the warning expected next.
  EXPECT_EQ(dir.read("OCT.CLR"), "R " + std::string(kAtm) + "\n" + statement);
  EXPECT_TRUE(
      has(unmarked, "statement of 10-20 no longer balances: entry @2 is no longer reconciled"))
      << unmarked.out;
}

TEST_F(ReconcileTest, MarksFollowTheirEntriesThroughASortAndAChangeOrphansThem) {
  run({"OCT.HOM", "--clear", "1000", "1001"});
  // The register sorted otherwise and the check's amount corrected, as the
  // program's change screen would leave it.
  const std::string changed = "10-04 1000 CHECK                     F* 210.00";
  // The grocer moves from @4 to @1 and the check's text changes from 200.00 to 210.00. Marks are
  // tied to the record's text and not to its position, so the grocer keeps its mark and the
  // check's mark finds no entry.
  dir.write("OCT.HOM", registerFile({kGrocer, kAtm, kOpening, changed}));
  // No marking option is given, yet this run rewrites the marks file in the new register order,
  // with the orphaned mark after those that found an entry. Removing the orphan takes an explicit
  // --prune.
  const Outcome o = run({"OCT.HOM", "--through", "10-22"});
  EXPECT_EQ(o.status, kExitBalanced);
  EXPECT_TRUE(has(o, "register: OCT.HOM, 4 entries, 1 cleared, of which 0 reconciled")) << o.out;
  EXPECT_TRUE(has(o, "marks of entries that were changed (--prune removes them): 1"));
  EXPECT_TRUE(has(o, "  c " + std::string(kCheck)));
  // Outstanding through 10-22: the ATM entry; the changed check (10-04) too.
  EXPECT_TRUE(has(o, "outstanding entries through 10-22: 2")) << o.out;
  // The grocer's mark is written where the entry now stands; the orphan is kept.
  EXPECT_EQ(dir.read("OCT.CLR"), "c " + std::string(kGrocer) + "\nc " + std::string(kCheck) + "\n");
  run({"OCT.HOM", "--prune"});
  EXPECT_EQ(dir.read("OCT.CLR"), "c " + std::string(kGrocer) + "\n");
}

// A register that runs into the new year: --through 12-31 is the December
// before the file date, and January's entries come after it.
TEST_F(ReconcileTest, ThroughADayTakesTheYearOfEveryEntry) {
  dir.write("YEAR.HOM",
            "01-10-2026\r\n 0 \r\n 1001 \r\n 0 \r\n 3 \r\n"
            "12-01      OPENING BALANCE           $* 500.00\r\n"
            "12-20 1000 DECEMBER CHECK            F* 10.00\r\n"
            "01-05 1001 JANUARY CHECK             F* 20.00\r\n");
  // Comparing month and day alone would put 01-05 before 12-31 and count both checks. With the
  // years worked out from the file date, the December check falls in 2025 and the January one in
  // 2026, so one entry is outstanding.
  const Outcome o = run({"YEAR.HOM", "--through", "12-31"});
  EXPECT_EQ(o.status, kExitBalanced) << o.err;
  EXPECT_TRUE(has(o, "outstanding entries through 12-31: 1")) << o.out;
  EXPECT_NE(o.out.find("DECEMBER CHECK"), std::string::npos);
  EXPECT_EQ(o.out.find("JANUARY CHECK"), std::string::npos) << o.out;
  // The guess is a warning and does not change the exit status. The whole error text is compared,
  // so a second message would fail the test.
  EXPECT_EQ(o.err,
            "meridux-reconcile: warning: the year of 3 entries is a guess from the file date "
            "\"01-10-2026\": no import record names them\n");
  // Both checks stay in the sums.
  EXPECT_TRUE(has(o, "outstanding debits: 30.00")) << o.out;
}

TEST_F(ReconcileTest, ExplainNamesTheEntriesThatMakeTheDifference) {
  run({"OCT.HOM", "--clear", "1000"});
  // The cleared balance is 500.29, so the difference is 200.29 - 500.29 = -300.00. Uncleared are
  // @3 at -300.00 and @4 at -42.00; of their possible sums -300.00, -42.00 and -342.00, one fits,
  // hence the single set.
  const Outcome o = run({"OCT.HOM", "--balance", "200.29", "--explain"});
  EXPECT_EQ(o.status, kExitNotBalanced);
  EXPECT_TRUE(has(o, "explanations of the difference -300.00, the likeliest first: 2")) << o.out;
  EXPECT_TRUE(has(o,
                  "  not yet marked: the bank has cleared @3, whose amount is the difference"
                  " (the only set that does)"));
  EXPECT_TRUE(has(o, "    @3 10-20 ATM -300.00"));
  EXPECT_TRUE(has(o,
                  "sets of uncleared entries that add up to the difference, of 2 searched: 1"
                  " (listed up to 10); sets of every size searched"));
  // Through 10-19 the ATM entry is not outstanding, and explains nothing.
  const Outcome through =
      run({"OCT.HOM", "--balance", "200.29", "--explain", "--through", "10-19"});
  EXPECT_TRUE(has(through, "outstanding entries through 10-19: 0")) << through.out;
  EXPECT_EQ(through.out.find("@3 10-20"), std::string::npos) << through.out;
  // At 0.00 there is nothing to explain; without a balance it is a usage error.
  const Outcome none = run({"OCT.HOM", "--balance", "500.29", "--explain"});
  // 500.29 is what the opening balance less the marked check makes, so the difference is zero and
  // the explanations are left out even though they were asked for.
  EXPECT_EQ(none.status, kExitBalanced);
  EXPECT_EQ(none.out.find("explanations"), std::string::npos);
  const Outcome usage = run({"OCT.HOM", "--explain"});
  EXPECT_EQ(usage.status, kExitUsage);
  EXPECT_EQ(usage.err.substr(0, usage.err.find('\n')),
            "meridux-reconcile: --explain needs the statement's balance: --balance or --statement");
}

TEST_F(ReconcileTest, AMarksFileWithCrLfLineEndsKeepsEveryMark) {
  // The file mixes both kinds of mark and ends in an empty line, which has to be passed over and
  // not reported as a bad mark.
  dir.write("OCT.CLR", "c " + std::string(kCheck) + "\r\nR " + std::string(kAtm) + "\r\n\r\n");
  const Outcome o = run({"OCT.HOM", "--balance", "200.29"});
  EXPECT_EQ(o.status, kExitBalanced) << o.out;
  EXPECT_TRUE(has(o, "register: OCT.HOM, 4 entries, 2 cleared, of which 1 reconciled")) << o.out;
  // A carriage return left at the end of a record would make its text differ from the register's,
  // and the mark would be counted here as one of a changed entry.
  EXPECT_EQ(o.out.find("marks of entries that were changed"), std::string::npos) << o.out;
  // Rewritten, the file's lines end in LF as they always have.
  run({"OCT.HOM", "--clear", "1001"});
  EXPECT_EQ(dir.read("OCT.CLR"), "c " + std::string(kCheck) + "\nR " + std::string(kAtm) + "\nc " +
                                     std::string(kGrocer) + "\n");
}

TEST(MarksTest, IdenticalRecordsTakeTheirMarksInOrder) {
  Register reg;
  const std::string same = "11-01      TRANSFER                  M* 50.00";
  reg.setRecord(1, same);
  reg.setRecord(2, "11-02      OTHER                     M* 1.00");
  reg.setRecord(3, same);
  reg.setRecord(4, same);
  reg.count = 4;
  // Entries 1, 3 and 4 have the same text but there are two marks for it. The first mark goes to
  // entry 1, the second to entry 3, and entry 4 gets none. The result counts from 0, so entry 3 is
  // at index 2.
  const MarksOnRegister placed = placeMarks(parseMarks("R " + same + "\nc " + same + "\n"), reg);
  EXPECT_EQ(placed.entries,
            (std::vector<Mark>{Mark::Reconciled, Mark::None, Mark::Cleared, Mark::None}));
  EXPECT_TRUE(placed.orphaned.empty());
  try {
    parseMarks("c ok\nx bad\n");
    ADD_FAILURE() << "a bad line was read";
  } catch (const MarksFileError& e) {
    // Lines are counted from 1, and the good line before the bad one is counted too.
    EXPECT_EQ(e.line, 2);
  }
  // The extension is looked for in the file name alone. The dot in "dir.v2" must not be taken for
  // one, or the second path would lose part of its directory.
  EXPECT_EQ(marksPathFor("dir.v2/MAINACCT.HOM"), "dir.v2/MAINACCT.CLR");
  EXPECT_EQ(marksPathFor("dir.v2/NOEXT"), "dir.v2/NOEXT.CLR");
}

TEST_F(ReconcileTest, UsageAndInputErrors) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* firstLine;
  };
  // Usage errors concern the arguments themselves; bad input means the arguments are well formed
  // but the register cannot be loaded or lacks the entry they name.
  const Case cases[] = {
      {{}, kExitUsage, "meridux-reconcile: no register file given"},
      {{"OCT.HOM", "--balance", "1", "--statement", "S.OFX"},
       kExitUsage,
       "meridux-reconcile: give --statement or --balance, not both"},
      {{"OCT.HOM", "--through", "10/22"},
       kExitUsage,
       "meridux-reconcile: --through needs a date MM-DD, not '10/22'"},
      {{"OCT.HOM", "--balance", "lots"},
       kExitUsage,
       "meridux-reconcile: --balance needs an amount such as 1234.56, not 'lots'"},
      {{"NONE.HOM"}, kExitBadInput, "meridux-reconcile: cannot load NONE.HOM: File not found"},
      {{"OCT.HOM", "--clear", "999"},
       kExitBadInput,
       "meridux-reconcile: no entry has the item number 999"},
      {{"OCT.HOM", "--clear", "@9"},
       kExitBadInput,
       "meridux-reconcile: the register has no entry @9 (it holds 4)"},
  };
  for (const Case& c : cases) {
    const Outcome o = run(c.args);
    EXPECT_EQ(o.status, c.status) << c.firstLine;
    // Only the first line of the error output is compared, so text that follows the message does
    // not matter here.
    EXPECT_EQ(o.err.substr(0, o.err.find('\n')), c.firstLine);
  }
  // Checked after all the cases: a run that fails, even with --clear, must not create a marks
  // file.
  EXPECT_FALSE(dir.exists("OCT.CLR"));
}

// The marking screen, headless: keys in, the screen's rows out.
struct ScreenRun {
  ConsoleHarness io;
  Register reg;
  // Counted from 0 while entries are numbered from 1, so marks[1] belongs to entry @2, the check.
  std::vector<Mark> marks;
  std::optional<Decimal> statement;
  // Keeps its initial value when the keys run out, so it tells how the screen ended only if
  // exhausted is false.
  ScreenEnd end = ScreenEnd::Kept;
  bool exhausted = false;

  // Runs the screen to its end inside the constructor, so a test has just to look at the members.
  // The screen changes marks and statement in place; leaving balance empty makes it ask for one.
  ScreenRun(std::string_view keys,
            std::optional<std::string> balance,
            MarkingContext context = {}) {
    const std::string_view records[] = {kOpening, kCheck, kAtm, kGrocer};
    for (int i = 0; i < 4; ++i) {
      reg.setRecord(i + 1, std::string(records[i]));
    }
    reg.count = 4;
    marks.assign(4, Mark::None);
    if (balance) {
      Decimal d;
      Decimal::parse(*balance, d);
      statement = d;
    }
    io.keys.type(keys);
    try {
      end = runMarkingScreen(io.console, reg, marks, statement, context);
    } catch (const KeysExhausted&) {
      // Running out of keys is the normal way to stop at an open screen: the rows, colours and
      // marks stay as the last key left them.
      exhausted = true;
    }
  }
};

TEST(MarkingScreenTest, SpaceMarksTheEntryUnderTheCursorAndTheDifferenceFollows) {
  // SPACE moves on to the next entry: two marks in a row, then back up.
  ScreenRun s("{Down}  {Up}", "200.29");
  EXPECT_TRUE(s.exhausted);
  EXPECT_EQ(s.marks, (std::vector<Mark>{Mark::None, Mark::Cleared, Mark::Cleared, Mark::None}));
  EXPECT_EQ(s.io.line(23), " Cleared 200.29   Statement 200.29   Difference 0.00");
  EXPECT_EQ(s.io.line(4), " c  10-04 1000 CHECK                     F*       200.00");
  EXPECT_EQ(s.io.line(3), " =  10-01      OPENING BALANCE           $*       700.29");
  // The entry under the cursor stands out in black on white.
  EXPECT_EQ(s.io.backgroundAt(5, 5), 7);
  EXPECT_EQ(s.io.backgroundAt(4, 5), 0);
}

TEST(MarkingScreenTest, FinishIsRefusedUntilTheDifferenceIsZero) {
  // One mark leaves 500.29 cleared, so "f" is refused and the screen waits for another key, which
  // ends the run as exhausted. Below, the capital "F" works as well, and turns the cleared marks
  // into reconciled ones.
  ScreenRun refused("{Down} f", "200.29");
  EXPECT_TRUE(refused.exhausted);
  EXPECT_EQ(refused.io.line(23), " Cleared 500.29   Statement 200.29   Difference -300.00");
  EXPECT_EQ(refused.io.line(24), " The difference must be 0.00 to finish.");

  ScreenRun finished("{Down}  F", "200.29");
  EXPECT_EQ(finished.end, ScreenEnd::Finished);
  EXPECT_EQ(finished.marks,
            (std::vector<Mark>{Mark::None, Mark::Reconciled, Mark::Reconciled, Mark::None}));
}

TEST(MarkingScreenTest, SpaceMovesOnAndSMarksWhatTheStatementMatches) {
  ScreenRun moved("{Down} ", "200.29");
  EXPECT_EQ(moved.marks, (std::vector<Mark>{Mark::None, Mark::Cleared, Mark::None, Mark::None}));
  EXPECT_EQ(moved.io.backgroundAt(5, 5), 7);  // the cursor is on the next entry
  EXPECT_EQ(moved.io.backgroundAt(4, 5), 0);

  MarkingContext context;
  // These are entry numbers, so 2 and 3 mark the second and third elements of marks.
  context.statementEntries = {2, 3};
  ScreenRun statement("s", "200.29", context);
  EXPECT_EQ(statement.marks,
            (std::vector<Mark>{Mark::None, Mark::Cleared, Mark::Cleared, Mark::None}));
  EXPECT_EQ(statement.io.line(23), " Cleared 200.29   Statement 200.29   Difference 0.00");
  EXPECT_EQ(statement.io.line(24),
            " Marked the 2 entries that the statement's transactions match.");
  ScreenRun without("s", "200.29");
  EXPECT_EQ(without.marks, std::vector<Mark>(4, Mark::None));
  EXPECT_EQ(without.io.line(24), " No statement was given (--statement).");
}

TEST(MarkingScreenTest, QuestionMarkShowsTheExplanationsAndEnterMarksOne) {
  // Check 1000 marked: 300.00 short, which the ATM entry makes.
  ScreenRun window("{Down} ?", "200.29");
  EXPECT_TRUE(window.exhausted);
  EXPECT_EQ(window.io.line(4), "  Explanations of the difference -300.00");
  EXPECT_EQ(window.io.line(5), "  not yet marked: @3 10-20 ATM -300.00");
  // A 2 misread for a 5 would explain it too: with the check at 500.00 the balance would be 700.29
  // - 500.00 = 200.29.
  EXPECT_EQ(window.io.line(6), "  one digit wrong: @2 10-04 CHECK -200.00");
  EXPECT_EQ(window.io.backgroundAt(5, 5), 7);  // the first one is chosen
  EXPECT_EQ(window.io.line(24), " \x18\x19 choose   ENTER mark its entries   ESC close");

  ScreenRun marked("{Down} ?{Enter}", "200.29");
  EXPECT_EQ(marked.marks,
            (std::vector<Mark>{Mark::None, Mark::Cleared, Mark::Cleared, Mark::None}));
  EXPECT_EQ(marked.io.line(23), " Cleared 200.29   Statement 200.29   Difference 0.00");
  EXPECT_EQ(marked.io.line(4), " c  10-04 1000 CHECK                     F*       200.00");

  // A typing slip has no mark to change; ESC closes the window as it was.
  ScreenRun slip("{Down} ?{Down}{Enter}{Esc}", "200.29");
  EXPECT_EQ(slip.marks, (std::vector<Mark>{Mark::None, Mark::Cleared, Mark::None, Mark::None}));
  EXPECT_EQ(slip.io.line(5), "    10-20      ATM                       M*       300.00");
  EXPECT_EQ(slip.io.line(23), " Cleared 500.29   Statement 200.29   Difference -300.00");

  // Two uncleared entries that make the difference together, marked at once.
  ScreenRun pair("?", "200.29");
  EXPECT_EQ(pair.io.line(5), "  2 entries, the only set: @2 @3");
  ScreenRun pairMarked("?{Enter}", "200.29");
  EXPECT_EQ(pairMarked.marks,
            (std::vector<Mark>{Mark::None, Mark::Cleared, Mark::Cleared, Mark::None}));
  EXPECT_EQ(pairMarked.io.line(23), " Cleared 200.29   Statement 200.29   Difference 0.00");
}

TEST(MarkingScreenTest, EscapeAsksWhetherToKeepAndTheBalanceIsAskedWhenUnknown) {
  // The first keys answer the question for the balance, and only then do {Down} and the space
  // reach the list. The second run is given a balance, so its keys go to the list at once.
  ScreenRun kept("200.29{Enter}{Down} {Esc}y", std::nullopt);
  EXPECT_EQ(kept.end, ScreenEnd::Kept);
  ASSERT_TRUE(kept.statement);
  EXPECT_EQ(kept.statement->toString(2), "200.29");
  ScreenRun dropped("{Down} {Esc}n", "1");
  EXPECT_EQ(dropped.end, ScreenEnd::Discarded);
}

TEST_F(ReconcileTest, TheScreenIsTheDefaultOnATerminalAndKeepsWhatItReturns) {
  onTerminal = true;
  int shown = 0;
  // Takes the place of the real screen and marks @2 and @3. It also fills in the statement's
  // balance, which the command line did not give, and the exit status below is judged by it.
  marking = [&](const Register& reg, std::vector<Mark>& marks, std::optional<Decimal>& statement,
                const MarkingContext&) {
    ++shown;
    EXPECT_EQ(reg.count, 4);
    marks[1] = Mark::Cleared;
    marks[2] = Mark::Cleared;
    Decimal::parse("200.29", statement.emplace());
    return true;
  };
  const Outcome o = run({"OCT.HOM"});
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(o.status, kExitBalanced);
  EXPECT_EQ(dir.read("OCT.CLR"), "c " + std::string(kCheck) + "\nc " + std::string(kAtm) + "\n");
  // Any other action given means no screen.
  run({"OCT.HOM", "--balance", "200.29"});
  // The count is still 1: a balance on the command line keeps the screen away even with onTerminal
  // set.
  EXPECT_EQ(shown, 1);
}

}  // namespace
}  // namespace meridux::reconcile
