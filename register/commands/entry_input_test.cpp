/*
 * Feeds scripted keys to the entry screen and then checks what it left behind: the stored records,
 * the two number counters, the status and the rows on the console. A test calls run, whose result
 * tells whether the screen ended by itself or still wanted a key. A script that stops early
 * therefore freezes the screen at a chosen prompt so that its rows can be read. Table tests build
 * a new harness for each case, so that neither counters nor screen contents carry over.
 */
#include "register/commands/entry_input.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/program_harness.h"

namespace meridux {
namespace {

using testing::entryKeys;
using testing::KeysExhausted;
using testing::ProgramHarness;

// The entry screen on a session as start-up leaves it, called directly.
class EntryInputTest : public ::testing::Test {
 protected:
  void SetUp() override { h.prepareSession(); }

  // True when the screen ended by itself, false when it was still waiting
  // for a key when the keys ran out.
  bool run(std::string_view keys) {
    // The whole script is queued before the screen starts, because entryInput returns only when it
    // ends or when a key is wanted and none is left.
    h.io.keys.type(keys);
    try {
      entryInput(h.session);
      return true;
    } catch (const KeysExhausted&) {
      // Only running out of keys counts as still waiting; another exception passes through and
      // fails the test.
      return false;
    }
  }

  const EntryRecord& record(int n) const { return h.session.reg.record(n); }
  // Columns 6-10 of the record, counted from 1: offset 5, right after the five columns of the
  // date. The number stands right-aligned there, so 101 reads as two blanks and 101.
  std::string numberColumns(int n) const { return record(n).substr(5, 5); }

  ProgramHarness h;
  // Must stay declared after h: members are initialised in declaration order, and this reference
  // is bound through h.
  Register& reg = h.session.reg;
};

// One entry from first key to last. With the counter at 100, "n" gives 101; "y" stores slot 1, and
// the last Enter is the empty date that ends the screen at slot 2. The empty subaccount is stored
// as "*", and the name is in capitals.
TEST_F(EntryInputTest, WorkedExampleStoredFromTheCheckSequence) {
  reg.lastCheckNumber = 100.0f;
  EXPECT_TRUE(run(entryKeys("01-05", "n", "Grocery Mart", "a", "", "25.00") + "y" + "{Enter}"));
  EXPECT_EQ(record(1), "01-05  101 GROCERY MART              A* 25.00");
  EXPECT_EQ(reg.count, 1);
  EXPECT_EQ(reg.nextIndex, 2);
  EXPECT_EQ(reg.lastCheckNumber, 101.0f);
  EXPECT_EQ(reg.lastDepositNumber, 0.0f);
  EXPECT_EQ(h.session.state.status, StatusText::NewData);
}

// No key follows the amount, so the screen stops at the verify question with all its rows still
// visible.
TEST_F(EntryInputTest, ScreenOfOneEntryUpToVerify) {
  reg.lastCheckNumber = 100.0f;
  h.session.state.textColour = 3.0f;
  h.session.state.highlightColour = 13.5f;  // halves go to the even neighbour: 14
  EXPECT_FALSE(run(entryKeys("01-05", "n", "Grocery Mart", "a", "", "25.00")));
  const std::vector<std::string> expected = {
      "ENTRY #  1",
      "<ENTER> to return to menu",
      "",
      "DATE (MM-DD)? 01-05",
      "Enter check # manually...Or select...",
      "     N>ext check # in sequence...Or",
      "     #> Next deposit # in sequence",
      "? n",
      " 101",
      "Name? Grocery Mart",
      "Acct? a",
      "Subacct?",
      "Amount $? 25.00",
      "Verify (y/n)",
      "",
  };
  // Console rows count from 1 and the vector from 0, hence the + 1.
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(h.io.line(static_cast<int>(i) + 1), expected[i]) << "row " << i + 1 << "\n"
                                                               << h.io.dump();
  }
  // Fourteen lines have been written and ended, so the cursor waits at the start of row 15.
  EXPECT_EQ(h.io.cursorRow(), 15);
  EXPECT_EQ(h.io.cursorColumn(), 1);
  // Rows 6 and 7 are the two shortcut hints. Columns 1-6, five blanks and the key letter, take the
  // highlight, and the text colour returns from column 7.
  for (int row : {6, 7}) {
    for (int col = 1; col <= 6; ++col) {
      EXPECT_EQ(h.io.foregroundAt(row, col), 14) << row << "," << col;
    }
    EXPECT_EQ(h.io.foregroundAt(row, 7), 3) << row;
    EXPECT_EQ(h.io.foregroundAt(row, 30), 3) << row;
  }
  // The text colour stays in force for the fields after the hints.
  EXPECT_EQ(h.io.foregroundAt(10, 1), 3);
  EXPECT_EQ(h.io.console.foreground(), 3);
}

// The keys stop after the date, so the screen waits at the number prompt with the hints on rows 6
// and 7. A highlight that is out of range gives way to the text colour in force, which for 0 on 0
// is 7 and not the stored 0.
TEST_F(EntryInputTest, HintColoursFollowTheMenuRule) {
  struct Case {
    float text;
    float background;
    float highlight;
    int hint;
    int rest;
  };
  const Case cases[] = {
      {7.0f, 1.0f, 14.5f, 14, 7},  // half to even
      {7.0f, 1.0f, 31.0f, 31, 7},  // blinking bright white is valid
      {7.0f, 1.0f, 40.0f, 7, 7},   // out of range: the text colour in force
      {7.0f, 1.0f, -1.0f, 7, 7},  {0.0f, 0.0f, 40.0f, 7, 7},  // 0 on 0 is shown as 7 on 0
      {0.0f, 0.0f, 12.0f, 12, 7},
  };
  for (const Case& c : cases) {
    ProgramHarness local;
    local.prepareSession();
    local.session.state.textColour = c.text;
    local.session.state.backgroundColour = c.background;
    local.session.state.highlightColour = c.highlight;
    local.io.keys.type("01-05{Enter}");
    EXPECT_THROW(entryInput(local.session), KeysExhausted);
    EXPECT_EQ(local.io.line(6), "     N>ext check # in sequence...Or");
    EXPECT_EQ(local.io.foregroundAt(6, 6), c.hint) << c.highlight;
    EXPECT_EQ(local.io.foregroundAt(7, 1), c.hint) << c.highlight;
    EXPECT_EQ(local.io.foregroundAt(6, 7), c.rest) << c.highlight;
    // Column 34 is the last character of the deposit hint, so the colour is checked right to the
    // end of the row.
    EXPECT_EQ(local.io.foregroundAt(7, 34), c.rest) << c.highlight;
  }
}

// A shortcut adds 1 to its own counter and leaves the other alone. A number typed by hand sets the
// check counter to its numeric value: 12abc gives 12, while ATM or an empty answer gives 0. The
// deposit counter moves only for "#".
TEST_F(EntryInputTest, NumberSequencesAndManualNumbers) {
  struct Case {
    float lastCheck;
    float lastDeposit;
    std::string_view typed;
    std::string_view columns;  // 6-10 of the stored record
    float checkAfter;
    float depositAfter;
  };
  const Case cases[] = {
      {100.0f, 0.0f, "n", "  101", 101.0f, 0.0f},
      {100.0f, 0.0f, "N", "  101", 101.0f, 0.0f},
      {0.0f, 0.0f, "1234", " 1234", 1234.0f, 0.0f},
      {50.0f, 7.0f, "ATM", "  ATM", 0.0f, 7.0f},
      {50.0f, 7.0f, "", "     ", 0.0f, 7.0f},
      {12.5f, 0.0f, "N", " 13.5", 13.5f, 0.0f},
      {50.0f, 7.0f, "#", "    8", 50.0f, 8.0f},
      {-5.0f, 0.0f, "n", "   -4", -4.0f, 0.0f},
      {9998.0f, 0.0f, "n", " 9999", 9999.0f, 0.0f},
      // From 10000 the sign blank is dropped so that the number fits.
      {9999.0f, 0.0f, "n", "10000", 10000.0f, 0.0f},
      {0.0f, 9999.0f, "#", "10000", 0.0f, 10000.0f},
      {50.0f, 7.0f, "12abc", "12ABC", 12.0f, 7.0f},
      {50.0f, 7.0f, "nn", "   NN", 0.0f, 7.0f},  // only exactly n is the shortcut
  };
  for (const Case& c : cases) {
    ProgramHarness local;
    local.prepareSession();
    local.session.reg.lastCheckNumber = c.lastCheck;
    local.session.reg.lastDepositNumber = c.lastDeposit;
    local.io.keys.type(entryKeys("01-05", c.typed) + "y{Enter}");
    entryInput(local.session);
    const Register& r = local.session.reg;
    // Stops the test when nothing was stored, before record 1 is read.
    ASSERT_EQ(r.count, 1) << c.typed;
    EXPECT_EQ(r.record(1).substr(5, 5), c.columns) << c.typed;
    EXPECT_EQ(r.lastCheckNumber, c.checkAfter) << c.typed;
    EXPECT_EQ(r.lastDepositNumber, c.depositAfter) << c.typed;
  }
}

// The check counter goes 1234, 1235, 0 after ATM, then 1. The "#" entry takes deposit number 1 and
// leaves it at 1, and the typed 77 sets it last.
TEST_F(EntryInputTest, ManualNumberRestartsTheCheckSequence) {
  EXPECT_TRUE(run(entryKeys("01-05", "1234") + "y" + entryKeys("01-06", "N") + "y" +
                  entryKeys("01-07", "ATM") + "y" + entryKeys("01-08", "n") + "y" +
                  // A number typed for a deposit also moves the check counter.
                  entryKeys("01-09", "#", "Pay", "d") + "y" + entryKeys("01-10", "77", "Pay", "d") +
                  "y" + "{Enter}"));
  EXPECT_EQ(reg.count, 6);
  EXPECT_EQ(numberColumns(1), " 1234");
  EXPECT_EQ(numberColumns(2), " 1235");
  EXPECT_EQ(numberColumns(3), "  ATM");
  EXPECT_EQ(numberColumns(4), "    1");
  EXPECT_EQ(numberColumns(5), "    1");
  EXPECT_EQ(numberColumns(6), "   77");
  EXPECT_EQ(reg.lastCheckNumber, 77.0f);
  EXPECT_EQ(reg.lastDepositNumber, 1.0f);
  EXPECT_EQ(reg.nextIndex, 7);
}

// The leading blank on row 9 is the sign blank of the number's text, shown because 8 is shorter
// than five columns.
TEST_F(EntryInputTest, SequenceNumberIsShownOnItsOwnLine) {
  reg.lastDepositNumber = 7.0f;
  EXPECT_FALSE(run("01-05{Enter}#{Enter}"));
  EXPECT_EQ(h.io.line(8), "? #");
  EXPECT_EQ(h.io.line(9), " 8");
  EXPECT_EQ(h.io.line(10), "Name?");
}

// The number 101 is offered twice because the counters move only when an entry is stored, not when
// a number is worked out. The "Corrected entry" line pushes every later row down by one.
TEST_F(EntryInputTest, VerifyNoAsksAgainAndTheSequenceHasNotMoved) {
  reg.lastCheckNumber = 100.0f;
  EXPECT_FALSE(run(entryKeys("01-05", "n") + "n" + "01-06{Enter}n{Enter}"));
  // The screen was cleared for the corrected entry.
  EXPECT_EQ(h.io.line(1), "Corrected entry");
  EXPECT_EQ(h.io.line(2), "ENTRY #  1");
  EXPECT_EQ(h.io.line(3), "<ENTER> to return to menu");
  EXPECT_EQ(h.io.line(4), "");
  EXPECT_EQ(h.io.line(5), "DATE (MM-DD)? 01-06");
  EXPECT_EQ(h.io.line(9), "? n");
  EXPECT_EQ(h.io.line(10), " 101");
  EXPECT_EQ(reg.count, 0);
  EXPECT_EQ(reg.lastCheckNumber, 100.0f);
  EXPECT_EQ(h.session.state.status, StatusText::FileEmpty);
}

// The second round overwrites the answers of the first, and the record gets 101, not 102.
TEST_F(EntryInputTest, VerifyNoThenYesStoresTheSecondAnswers) {
  reg.lastCheckNumber = 100.0f;
  EXPECT_TRUE(run(entryKeys("01-05", "n", "First") + "n" + entryKeys("01-06", "n", "Second") + "y" +
                  "{Enter}"));
  EXPECT_EQ(reg.count, 1);
  EXPECT_EQ(record(1).substr(0, 17), "01-06  101 SECOND");
  EXPECT_EQ(reg.lastCheckNumber, 101.0f);
}

// Neither x nor Enter answers the question; the capital Y after them does, and the last Enter then
// ends the screen at slot 2.
TEST_F(EntryInputTest, VerifyRefusesOtherKeys) {
  EXPECT_TRUE(run(entryKeys("01-05", "5") + "x{Enter}Y" + "{Enter}"));
  EXPECT_EQ(h.io.line(1), "ENTRY #  2");
  EXPECT_EQ(reg.count, 1);
}

TEST_F(EntryInputTest, SecondEntryOnAFreshScreen) {
  EXPECT_FALSE(run(entryKeys("01-05", "5") + "y"));
  EXPECT_EQ(h.io.line(1), "ENTRY #  2");
  EXPECT_EQ(h.io.line(2), "<ENTER> to return to menu");
  EXPECT_EQ(h.io.line(3), "");
  EXPECT_EQ(h.io.line(4), "DATE (MM-DD)?");
  EXPECT_EQ(h.io.line(5), "");
  EXPECT_EQ(h.io.cursorRow(), 4);
  // "DATE (MM-DD)" has 12 characters and the "? " after it 2, so typing starts in column 15.
  EXPECT_EQ(h.io.cursorColumn(), 15);
  EXPECT_EQ(reg.count, 1);
  EXPECT_EQ(reg.nextIndex, 2);
}

// With one entry already present the screen opens at slot 2. Leaving at once must not touch the
// counters or turn the status into NewData.
TEST_F(EntryInputTest, EmptyDateFirstStoresNothing) {
  h.addEntries({buildRecord("01-01", "1", "OLD", "A", "*", "5")});
  reg.lastCheckNumber = 42.0f;
  reg.lastDepositNumber = 3.0f;
  h.session.state.status = StatusText::FileLoaded;
  EXPECT_TRUE(run("{Enter}"));
  EXPECT_EQ(reg.count, 1);
  EXPECT_EQ(reg.nextIndex, 2);
  EXPECT_EQ(reg.lastCheckNumber, 42.0f);
  EXPECT_EQ(reg.lastDepositNumber, 3.0f);
  EXPECT_EQ(h.session.state.status, StatusText::FileLoaded);
  EXPECT_EQ(h.io.line(1), "ENTRY #  2");
}

// The first run has no keys and only shows the screen. As it stores nothing, the second run starts
// at slot 900 again.
TEST_F(EntryInputTest, Slot900IsTheFinalEntry) {
  h.addEntries(std::vector<std::string>(899, buildRecord("01-01", "1", "X", "A", "*", "1")));
  EXPECT_FALSE(run(""));
  EXPECT_EQ(h.io.line(1), "ENTRY #  900");
  EXPECT_EQ(h.io.line(2), "<ENTER> to return to menu");
  EXPECT_EQ(h.io.line(3), "Final entry!!!");
  EXPECT_EQ(h.io.line(4), "");
  EXPECT_EQ(h.io.line(5), "DATE (MM-DD)?");

  // Stored, the screen ends without asking for a further entry.
  EXPECT_TRUE(run(entryKeys("12-31", "9", "Last") + "y"));
  EXPECT_EQ(reg.count, 900);
  // 901 lies past the capacity, so the loop over the slots ends by itself and no closing Enter is
  // needed.
  EXPECT_EQ(reg.nextIndex, 901);
  EXPECT_EQ(record(900).substr(0, 15), "12-31    9 LAST");
  EXPECT_EQ(h.io.keys.pending(), 0u);
}

// The notice needs a slot above 899, so here it is absent and the date prompt stands on row 4
// instead of 5.
TEST_F(EntryInputTest, Slot899IsNotTheFinalEntry) {
  h.addEntries(std::vector<std::string>(898, buildRecord("01-01", "1", "X", "A", "*", "1")));
  EXPECT_FALSE(run(""));
  EXPECT_EQ(h.io.line(1), "ENTRY #  899");
  EXPECT_EQ(h.io.line(3), "");
  EXPECT_EQ(h.io.line(4), "DATE (MM-DD)?");
}

// With nextIndex at 901 the loop is never entered, so even the clearing of the screen does not
// happen.
TEST_F(EntryInputTest, FullRegisterReturnsAtOnce) {
  h.addEntries(std::vector<std::string>(900, buildRecord("01-01", "1", "X", "A", "*", "1")));
  h.session.state.status = StatusText::FileLoaded;
  h.io.console.printText("untouched");
  EXPECT_TRUE(run(""));
  EXPECT_EQ(reg.count, 900);
  EXPECT_EQ(reg.nextIndex, 901);
  EXPECT_EQ(h.io.line(1), "untouched");
  EXPECT_EQ(h.session.state.status, StatusText::FileLoaded);
}

// The 30-character name keeps its first 25, up to Y; "Dep" keeps D and "xyz" keeps X.
TEST_F(EntryInputTest, NameAccountAndSubaccountAreCut) {
  EXPECT_TRUE(run(entryKeys("01-05", "5", "abcdefghijklmnopqrstuvwxyz1234", "Dep", "xyz", "12.34") +
                  "y" + entryKeys("01-06", "6", "Plain", "", "", "9") + "y" + "{Enter}"));
  EXPECT_EQ(record(1), "01-05    5 ABCDEFGHIJKLMNOPQRSTUVWXY DX 12.34");
  // An empty account is a blank in column 38, an empty subaccount "*".
  EXPECT_EQ(record(2), "01-06    6 PLAIN                      * 9");
  EXPECT_EQ(recordAccount(record(2)), ' ');
}

// The sign goes together with the blanks after it, so "$ 12.50" is stored as 12.50 and reads back
// as a number.
TEST_F(EntryInputTest, ADollarSignTypedAtTheAmountIsDropped) {
  EXPECT_TRUE(run(entryKeys("03-02", "5", "Payroll", "d", "", "$1250.00") + "y" +
                  entryKeys("03-03", "6", "Shop", "a", "", "$ 12.50") + "y" + "{Enter}"));
  EXPECT_EQ(record(1), "03-02    5 PAYROLL                   D* 1250.00");
  EXPECT_EQ(recordAmount(record(1)), 1250.0f);
  EXPECT_EQ(record(2), "03-03    6 SHOP                      A* 12.50");
  EXPECT_EQ(recordAmount(record(2)), 12.5f);
}

// Both d and D take the first five characters of the system date, here 03-15. The date shown on
// row 5 moves the number hints down to row 6.
TEST_F(EntryInputTest, DateShortcutTakesTheSystemDate) {
  h.session.state.systemDate = "03-15-1991";
  EXPECT_FALSE(
      run("d{Enter}5{Enter}Shop{Enter}a{Enter}{Enter}1{Enter}y"
          "D{Enter}"));
  EXPECT_EQ(record(1).substr(0, 5), "03-15");
  // The second screen shows the date on the line below the field.
  EXPECT_EQ(h.io.line(4), "DATE (MM-DD)? D");
  EXPECT_EQ(h.io.line(5), "03-15");
  EXPECT_EQ(h.io.line(6), "Enter check # manually...Or select...");
}

// Six characters are one too many. The header is written again below the message, so the first
// attempt stays visible above it.
TEST_F(EntryInputTest, LongDateIsRefusedWithoutClearing) {
  EXPECT_FALSE(run("01-055{Enter}"));
  const std::vector<std::string> expected = {
      "ENTRY #  1", "<ENTER> to return to menu", "", "DATE (MM-DD)? 01-055", "Month & day only",
      "ENTRY #  1", "<ENTER> to return to menu", "", "DATE (MM-DD)?",
  };
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(h.io.line(static_cast<int>(i) + 1), expected[i]) << h.io.dump();
  }
  EXPECT_EQ(reg.count, 0);

  // Typed again from the start: after the refusal five characters are accepted.
  EXPECT_TRUE(run("01-055{Enter}01-05{Enter}5{Enter}Shop{Enter}a{Enter}{Enter}1{Enter}y{Enter}"));
  EXPECT_EQ(reg.count, 1);
  EXPECT_EQ(record(1).substr(0, 5), "01-05");
}

// Only the number is asked again: the date already given is kept, and the hints are repeated below
// the message.
TEST_F(EntryInputTest, LongNumberIsRefusedAndAskedAgain) {
  EXPECT_FALSE(run("01-05{Enter}123456{Enter}"));
  EXPECT_EQ(h.io.line(8), "? 123456");
  EXPECT_EQ(h.io.line(9), "Number 5 characters max");
  EXPECT_EQ(h.io.line(10), "Enter check # manually...Or select...");
  EXPECT_EQ(h.io.line(11), "     N>ext check # in sequence...Or");
  EXPECT_EQ(h.io.line(12), "     #> Next deposit # in sequence");
  EXPECT_EQ(h.io.line(13), "?");
  EXPECT_EQ(reg.count, 0);

  // Typed again from the start, the refusal is followed by five characters.
  EXPECT_TRUE(
      run("01-05{Enter}123456{Enter}12345{Enter}Shop{Enter}a{Enter}{Enter}1{Enter}y{Enter}"));
  EXPECT_EQ(numberColumns(1), "12345");
  EXPECT_EQ(reg.lastCheckNumber, 12345.0f);
}

// 99999 + 1 is 100000, six characters even without the sign blank. The refusal leaves the counter
// where it was.
TEST_F(EntryInputTest, SequenceBeyondFiveCharactersIsRefused) {
  reg.lastCheckNumber = 99999.0f;
  EXPECT_FALSE(run("01-05{Enter}n{Enter}"));
  EXPECT_EQ(h.io.line(9), "100000");
  EXPECT_EQ(h.io.line(10), "Number 5 characters max");
  EXPECT_EQ(h.io.line(11), "Enter check # manually...Or select...");
  EXPECT_EQ(reg.lastCheckNumber, 99999.0f);
}

// 1E50 has only four characters and passes the width check; it is refused because its value
// exceeds what a float can hold.
TEST_F(EntryInputTest, ManualNumberBeyondTheSingleRangeIsAskedAgain) {
  EXPECT_FALSE(run("01-05{Enter}1E50{Enter}"));
  EXPECT_EQ(h.io.line(8), "? 1E50");
  EXPECT_EQ(h.io.line(9), "Overflow");
  EXPECT_EQ(h.io.line(10), "Enter check # manually...Or select...");
  EXPECT_EQ(reg.count, 0);
}

TEST_F(EntryInputTest, QuotedDateWithLeadingBlanksIsKept) {
  // entryKeys fills in the answers not given here: name Shop, account a, no subaccount and amount
  // 1, as the stored record shows. The quotes are not part of the date, so its five characters
  // fit.
  EXPECT_TRUE(run(entryKeys("\"  3-5\"", "7") + "y{Enter}"));
  EXPECT_EQ(record(1), "  3-5    7 SHOP                      A* 1");
}

// This refusal comes after the last field, so the whole entry starts over from the date, unlike a
// refused number.
TEST_F(EntryInputTest, EntryTheFileCannotKeepIsAskedAgain) {
  // A double quote in the name and a comma in the amount: no line of the
  // register file gives that back.
  EXPECT_FALSE(run(entryKeys("01-05", "7", "Joe \"Big\"", "a", "", "\"1,5\"")));
  EXPECT_EQ(h.io.line(12), "Amount $? \"1,5\"");
  EXPECT_EQ(h.io.line(13), "Entry can't be saved with \" in it");
  EXPECT_EQ(h.io.line(14), "ENTRY #  1");
  EXPECT_EQ(h.io.line(15), "<ENTER> to return to menu");
  EXPECT_EQ(h.io.line(16), "");
  EXPECT_EQ(h.io.line(17), "DATE (MM-DD)?");
  EXPECT_EQ(h.io.line(1), "ENTRY #  1");
  EXPECT_EQ(reg.count, 0);
  EXPECT_EQ(h.session.state.status, StatusText::FileEmpty);
}

}  // namespace
}  // namespace meridux
