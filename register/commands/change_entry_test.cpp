/*
 * Drives changeEntry with scripted keys and checks what it leaves behind: the screen lines, the
 * records, the status and the register's counters. Each test starts from the same six-entry
 * register, types an item number and usually the six fields, then reads the results through the
 * harness. A script may stop at a prompt on purpose, which leaves the screen and register as they
 * stood at that question. The cases cover the search, the field questions and their refusals, the
 * confirmation loop, and an error raised after the record is written.
 */
#include "register/commands/change_entry.h"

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

// Amounts in the listing line: "##,###,###.##" is 13 wide.
constexpr std::string_view kAmount25 = "        25.00";

class ChangeEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    h.prepareSession();
    // The entries are picked for the search: two share 102, ATM has no digits, and 12.5 and 12.3
    // differ in whether single precision holds them exactly.
    h.addEntries({
        "01-05  101 3M COMPANY                A* 25.00",
        "01-06  102 GROCERY                   B* 10",
        "01-07  102 SECOND 102                C* 11",
        "01-08  ATM CASH                      D* 20",
        "01-09 12.5 HALF                      E* 5",
        "01-10 12.3 TENTHS                    E* 5",
    });
    reg.lastCheckNumber = 102.0f;
    reg.lastDepositNumber = 4.0f;
    h.session.state.status = StatusText::FileLoaded;
    // Taken after the entries are in, so a test can show that a refused or unfinished change wrote
    // nothing.
    original = records();
  }

  // True when the command returned by itself, false when it still wanted a key after the script
  // ran out. Other exceptions pass through to the test.
  bool run(std::string_view keys) {
    h.io.keys.type(keys);
    try {
      changeEntry(h.session);
      return true;
    } catch (const KeysExhausted&) {
      return false;
    }
  }

  std::vector<EntryRecord> records() const {
    std::vector<EntryRecord> all;
    for (int i = 1; i <= reg.count; ++i) {
      all.push_back(reg.record(i));
    }
    return all;
  }

  // A change overwrites a record in place, so the count stays 6 and the next free index 7,
  // whatever number or date is typed.
  void expectCountersUnchanged() const {
    EXPECT_EQ(reg.count, 6);
    EXPECT_EQ(reg.nextIndex, 7);
    EXPECT_EQ(reg.lastCheckNumber, 102.0f);
    EXPECT_EQ(reg.lastDepositNumber, 4.0f);
  }

  ProgramHarness h;
  // Refers into h, so h must stay declared above it: members are initialised in declaration order.
  Register& reg = h.session.reg;
  std::vector<EntryRecord> original;
};

TEST_F(ChangeEntryTest, FoundEntryIsShownAndTheFieldsAsked) {
  EXPECT_FALSE(run("1013{Enter}"));
  const std::vector<std::string> expected = {
      "Correct or change an entry",
      "What item #? 1013",
      "Current data",
      "01-05  101 3M COMPANY                A* " + std::string(kAmount25),
      "CORRECTED ENTRY #  1",
      "DATE ?",
      "",
  };
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(h.io.line(static_cast<int>(i) + 1), expected[i]) << h.io.dump();
  }
  EXPECT_EQ(h.io.cursorRow(), 6);
  // "DATE " and the field's "? " fill seven columns, so typing starts in column 8.
  EXPECT_EQ(h.io.cursorColumn(), 8);
}

TEST_F(ChangeEntryTest, NoEntryCarriesTheNumber) {
  // 101 is the number column, but the name's 3 joins it: that entry reads 1013.
  for (std::string_view typed : {"101", "12.3", "999"}) {
    // 12.3 is rounded to single precision when typed, and widened again it no longer equals the
    // entry's 12.3. The closing x answers the wait for a key; the pending check below shows it was
    // consumed.
    EXPECT_TRUE(run(std::string(typed) + "{Enter}x")) << typed;
    EXPECT_EQ(h.io.line(3), "Current data") << typed;
    EXPECT_EQ(h.io.line(4), "No entry has that item #...<ENTER> to continue") << typed;
    EXPECT_EQ(h.io.line(5), "") << typed;
    EXPECT_EQ(h.io.keys.pending(), 0u);
  }
  EXPECT_EQ(records(), original);
  EXPECT_EQ(h.session.state.status, StatusText::FileLoaded);
  expectCountersUnchanged();
}

TEST_F(ChangeEntryTest, EmptyRegisterFindsNothing) {
  h.session.reg.reset();
  // The first Enter answers the item number, the second the wait after the message.
  EXPECT_TRUE(run("{Enter}{Enter}"));
  EXPECT_EQ(h.io.line(4), "No entry has that item #...<ENTER> to continue");
  EXPECT_EQ(reg.count, 0);
  EXPECT_EQ(reg.nextIndex, 1);
}

TEST_F(ChangeEntryTest, SearchTakesTheFirstExactMatch) {
  struct Case {
    std::string_view typed;
    std::string_view shownPosition;
  };
  // The last case is hexadecimal: 6 * 16 + 6 = 102.
  const Case cases[] = {
      {"102", "CORRECTED ENTRY #  2"},  // two entries carry 102: the first
      {"1013", "CORRECTED ENTRY #  1"},
      {"12.5", "CORRECTED ENTRY #  5"},  // a half is exact in single precision
      {"", "CORRECTED ENTRY #  4"},      // nothing typed is 0: ATM reads as 0
      {"0", "CORRECTED ENTRY #  4"},
      {"&H66", "CORRECTED ENTRY #  2"},
  };
  for (const Case& c : cases) {
    h.io.console.clear();
    // Each script ends at the DATE question, before any write, so the next case searches the same
    // register.
    EXPECT_FALSE(run(std::string(c.typed) + "{Enter}")) << c.typed;
    EXPECT_EQ(h.io.line(5), c.shownPosition) << c.typed << "\n" << h.io.dump();
  }
}

TEST_F(ChangeEntryTest, ConfirmedChangeSetsItemChangedAndKeepsTheCounters) {
  EXPECT_TRUE(run("102{Enter}" + entryKeys("02-01", "500", "New Name", "c", "", "-7.5") + "y"));
  EXPECT_EQ(reg.record(2), "02-01  500 NEW NAME                  C* -7.5");
  EXPECT_EQ(reg.record(3), original[2]);  // the second 102 is untouched
  EXPECT_EQ(h.session.state.status, StatusText::ItemChanged);
  // The new number 500 is above the last check number 102, yet that counter does not follow it.
  expectCountersUnchanged();
  const std::vector<std::string> expected = {
      "DATE ? 02-01",
      "ITEM #? 500",
      "NAME? New Name",
      "ACCOUNT? c",
      "SUBACCT?",
      "AMOUNT? -7.5",
      "CORRECTED",
      "02-01  500 NEW NAME                  C*         -7.50",
      "Is this correct?  (Y/n)",
      "Yes",
  };
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(h.io.line(static_cast<int>(i) + 6), expected[i]) << h.io.dump();
  }
  EXPECT_EQ(h.io.cursorRow(), 16);
  EXPECT_EQ(h.io.cursorColumn(), 1);
}

TEST_F(ChangeEntryTest, ShortcutsAreNoShortcutsHere) {
  EXPECT_TRUE(run("1013{Enter}" + entryKeys("D", "N", "x", "a", "b", "1") + "y"));
  EXPECT_EQ(reg.record(1), "D        N X                         AB 1");
  EXPECT_EQ(recordMonth(reg.record(1)), 0.0f);
  expectCountersUnchanged();
}

TEST_F(ChangeEntryTest, CutsAndEmptyAccount) {
  // The name's 30 characters are cut to 25, ending at Y; the empty account stays blank, and only
  // the first letter of xyz is kept.
  EXPECT_TRUE(run("1013{Enter}" +
                  entryKeys("01-05", "101", "abcdefghijklmnopqrstuvwxyz1234", "", "xyz", "3") +
                  "y"));
  EXPECT_EQ(reg.record(1), "01-05  101 ABCDEFGHIJKLMNOPQRSTUVWXY  X 3");
}

TEST_F(ChangeEntryTest, ADollarSignTypedAtTheAmountIsDropped) {
  EXPECT_TRUE(
      run("1013{Enter}" + entryKeys("01-05", "101", "3M Company", "a", "", "$ 1250.00") + "y"));
  // The record keeps the amount as typed, zeros included; the comma appears only in the listing
  // line.
  EXPECT_EQ(reg.record(1), "01-05  101 3M COMPANY                A* 1250.00");
  EXPECT_EQ(h.io.line(13), "01-05  101 3M COMPANY                A*      1,250.00");
}

TEST_F(ChangeEntryTest, NoAnswerKeepsTheWrittenRecordAndAsksTheFieldsAgain) {
  EXPECT_FALSE(run("1013{Enter}" + entryKeys("02-02", "7", "First Try", "a", "", "1") + "n"));
  // Written before the question, and from then on the entry counts as changed.
  EXPECT_EQ(reg.record(1), "02-02    7 FIRST TRY                 A* 1");
  EXPECT_EQ(h.session.state.status, StatusText::ItemChanged);
  EXPECT_EQ(h.io.line(14), "Is this correct?  (Y/n)");
  EXPECT_EQ(h.io.line(15), "No");
  EXPECT_EQ(h.io.line(16), "DATE ?");  // no header again
  EXPECT_EQ(h.io.line(17), "");
  expectCountersUnchanged();
}

TEST_F(ChangeEntryTest, LastAnswersStayAfterYes) {
  // The position is looked up once, before the loop, so the second round replaces the same record
  // although it no longer carries 1013.
  EXPECT_TRUE(run("1013{Enter}" + entryKeys("02-02", "7", "First Try", "a", "", "1") + "n" +
                  entryKeys("02-03", "8", "Second Try", "a", "", "2") + "Y"));
  EXPECT_EQ(reg.record(1), "02-03    8 SECOND TRY                A* 2");
  EXPECT_EQ(h.session.state.status, StatusText::ItemChanged);
  expectCountersUnchanged();
}

TEST_F(ChangeEntryTest, DateAndNumberRefusals) {
  // A refusal repeats only its own question. The script ends at the second ITEM #, and as the
  // record is written only after all six fields, nothing has changed.
  EXPECT_FALSE(run("1013{Enter}01-055{Enter}{Enter}01-05{Enter}123456{Enter}"));
  const std::vector<std::string> expected = {
      "DATE ? 01-055",  "Month & day only",        "DATE ?",  "Month & day needed", "DATE ? 01-05",
      "ITEM #? 123456", "Number 5 characters max", "ITEM #?",
  };
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(h.io.line(static_cast<int>(i) + 6), expected[i]) << h.io.dump();
  }
  EXPECT_EQ(records(), original);
}

TEST_F(ChangeEntryTest, QuotedDateWithBlanksIsKeptButUnkeepableRecordsAreNot) {
  // The quotes keep the date's leading blank and are not stored. A quote inside the name is
  // refused only after the amount, and then all six questions start over from DATE.
  EXPECT_TRUE(run("1013{Enter}" + entryKeys("\" 1-5\"", "7", "Joe \"Big\"", "a", "", "1") +
                  entryKeys("\" 1-5\"", "7", "Joe Big", "a", "", "1") + "y"));
  EXPECT_EQ(h.io.line(11), "AMOUNT? 1");
  EXPECT_EQ(h.io.line(12), "Entry can't be saved with \" in it");
  EXPECT_EQ(h.io.line(13), "DATE ? \" 1-5\"");
  EXPECT_EQ(h.io.line(19), "CORRECTED");
  EXPECT_EQ(reg.record(1), " 1-5     7 JOE BIG                   A* 1");
}

TEST_F(ChangeEntryTest, FindsTheEntryAtItsPositionAfterItMoved) {
  reg.exchange(1, 6);
  EXPECT_FALSE(run("1013{Enter}"));
  EXPECT_EQ(h.io.line(5), "CORRECTED ENTRY #  6");
}

// The new line is shown after it is written; when its amount overflows there,
// the command ends with the entry already changed, and exit must still warn.
TEST_F(ChangeEntryTest, ChangedEntryCountsAsChangedWhenShowingItFails) {
  // 1E50 is beyond single precision, whose limit is about 3.4E38. The record holds it as text, so
  // the write succeeds and only the display fails; no answer to the confirmation is needed.
  h.io.keys.type("1013{Enter}" + entryKeys("01-05", "101", "3M COMPANY", "A", "", "1E50"));
  EXPECT_THROW(changeEntry(h.session), ErrorCondition);
  EXPECT_EQ(reg.record(1), "01-05  101 3M COMPANY                A* 1E50");
  EXPECT_EQ(h.session.state.status, StatusText::ItemChanged);
  expectCountersUnchanged();
}

}  // namespace
}  // namespace meridux
