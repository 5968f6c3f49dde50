// Typing, changing and sorting entries through the main menu, headless: what
// the menu shows afterwards, and entries that go through a save and a load.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "register/entry_record.h"
#include "tests/support/program_harness.h"

namespace meridux::testing {
namespace {

// Runs the main menu on scripted keys without a terminal and checks what it leaves behind, both on
// the screen and in the register. A test may first set up records, the last check number or the
// status directly. It then expects the prompt back on row 19 and reads the item count on row 5 and
// the status on row 7. Successive menu runs within a test go on with the same session.
const std::string kMenuChoice = "Your choice? -->";

class EntriesProgramTest : public ::testing::Test {
 protected:
  EntriesProgramTest() { h.prepareSession(); }

  std::string line(int row) const { return h.io.line(row); }
  bool atMainMenu() const { return line(19).substr(0, kMenuChoice.size()) == kMenuChoice; }
  std::string countLine(std::string_view count) const {
    return " Current file in memory is [" + h.session.state.fileName + "]   " + std::string(count) +
           " items in this file";
  }

  ProgramHarness h;
  // Refers into h, so it must stay declared after it: members are initialised in the order of
  // their declaration.
  Register& reg = h.session.reg;
};

// The check typed as n takes the number after the last one, 100 + 1 = 101, while the deposit typed
// as # has a count of its own and gets 1. nextIndex ends one past the last filled slot.
TEST_F(EntriesProgramTest, TypedEntriesShowOnTheMenu) {
  reg.lastCheckNumber = 100.0f;
  ASSERT_TRUE(h.runMenu("a" + entryKeys("01-05", "n", "Grocery Mart", "a", "", "25.00") + "y" +
                        entryKeys("01-06", "#", "Salary", "d", "", "300") + "y" + "{Enter}"));
  ASSERT_TRUE(atMainMenu()) << h.io.dump();
  EXPECT_EQ(line(5), countLine(" 2 "));
  EXPECT_EQ(line(7), "Status of current data in memory:  NEW DATA");
  EXPECT_EQ(reg.record(1), "01-05  101 GROCERY MART              A* 25.00");
  EXPECT_EQ(reg.record(2), "01-06    1 SALARY                    D* 300");
  EXPECT_EQ(reg.nextIndex, 3);

  // A second visit goes on at slot 3; typed entries make the exit warn.
  ASSERT_TRUE(h.runMenu("a"));
  EXPECT_EQ(line(1), "ENTRY #  3");
  ASSERT_TRUE(h.runMenu("{Enter}x"));
  EXPECT_EQ(line(1), "     FILE SHOULD BE SAVED");
}

// The status starts as FILE LOADED so that a visit without an entry would be noticed if it marked
// the data as new.
TEST_F(EntriesProgramTest, EmptyDateLeavesTheMenuAsItWas) {
  h.session.state.status = StatusText::FileLoaded;
  ASSERT_TRUE(h.runMenu("a{Enter}"));
  ASSERT_TRUE(atMainMenu()) << h.io.dump();
  EXPECT_EQ(line(5), countLine(" 0 "));
  EXPECT_EQ(line(7), "Status of current data in memory:  FILE LOADED");
}

// No key follows the a, so the menu has to return without waiting for a date.
TEST_F(EntriesProgramTest, FullRegisterGoesStraightBackToTheMenu) {
  h.addEntries(std::vector<std::string>(900, buildRecord("01-01", "1", "X", "A", "*", "1")));
  ASSERT_TRUE(h.runMenu("a"));
  ASSERT_TRUE(atMainMenu()) << h.io.dump();
  EXPECT_EQ(line(5), countLine(" 900 "));
  EXPECT_EQ(reg.nextIndex, 901);
}

// 899 entries and one more make 900. The keys stop at the y, without the {Enter} on an empty date
// that ends typing in the first test.
TEST_F(EntriesProgramTest, FinalEntryEndsInTheMenu) {
  h.addEntries(std::vector<std::string>(899, buildRecord("01-01", "1", "X", "A", "*", "1")));
  ASSERT_TRUE(h.runMenu("a" + entryKeys("12-31", "9", "Last") + "y"));
  ASSERT_TRUE(atMainMenu()) << h.io.dump();
  EXPECT_EQ(line(5), countLine(" 900 "));
  EXPECT_EQ(reg.nextIndex, 901);
}

// The first search must leave FILE SAVED standing. The second rewrites record 1 in place: its
// amount goes from 25.00 to 1 and the count stays 2.
TEST_F(EntriesProgramTest, ChangeSetsItemChangedAndNoMatchChangesNothing) {
  h.addEntries({buildRecord("01-05", " 101", "3M COMPANY", "A", "*", "25.00"),
                buildRecord("01-06", " 102", "SHOP", "A", "*", "5")});
  h.session.state.status = StatusText::FileSaved;
  ASSERT_TRUE(h.runMenu("d101{Enter}{Enter}"));
  ASSERT_TRUE(atMainMenu()) << h.io.dump();
  EXPECT_EQ(line(7), "Status of current data in memory:  FILE SAVED");

  ASSERT_TRUE(h.runMenu("d1013{Enter}" + entryKeys("01-07", "103", "3M Company") + "y"));
  ASSERT_TRUE(atMainMenu()) << h.io.dump();
  EXPECT_EQ(line(7), "Status of current data in memory:  ITEM CHANGED");
  EXPECT_EQ(line(5), countLine(" 2 "));
  EXPECT_EQ(reg.record(1), "01-07  103 3M COMPANY                A* 1");
}

// The entries go in out of date order, so 01-01 in slot 1 proves that the sort ran.
TEST_F(EntriesProgramTest, SortKeepsTheStatus) {
  h.addEntries({buildRecord("02-01", "1", "B", "A", "*", "1"),
                buildRecord("01-01", "2", "A", "A", "*", "1")});
  h.session.state.status = StatusText::FileLoaded;
  ASSERT_TRUE(h.runMenu("f{Enter}"));
  ASSERT_TRUE(atMainMenu()) << h.io.dump();
  EXPECT_EQ(line(7), "Status of current data in memory:  FILE LOADED");
  EXPECT_EQ(reg.record(1).substr(0, 5), "01-01");
}

TEST_F(EntriesProgramTest, TypedRecordsComeBackFromTheFileWhole) {
  // A quoted date with blanks in front, a comma and a double quote each alone.
  ASSERT_TRUE(h.runMenu("a" + entryKeys("\"  3-5\"", "7", "Shop") + "y" +
                        entryKeys("01-06", "8", "\"Smith, John\"") + "y" +
                        entryKeys("01-07", "9", "Joe \"Big\"", "b", "x", "") + "y" + "{Enter}"));
  ASSERT_EQ(reg.count, 3);
  const std::vector<EntryRecord> typed = {reg.record(1), reg.record(2), reg.record(3)};
  EXPECT_EQ(typed[0], "  3-5    7 SHOP                      A* 1");
  EXPECT_EQ(typed[1], "01-06    8 SMITH, JOHN               A* 1");

  ASSERT_TRUE(h.runMenu("cy1"));
  ASSERT_TRUE(atMainMenu()) << h.io.dump();
  EXPECT_EQ(line(7), "Status of current data in memory:  FILE SAVED");
  // Emptied between the save and the load, so that the records compared below come from the file
  // and not from the typing.
  reg.reset();
  ASSERT_TRUE(h.runMenu("by1"));
  ASSERT_TRUE(atMainMenu()) << h.io.dump();
  ASSERT_EQ(reg.count, 3);
  EXPECT_EQ(reg.record(1), typed[0]);
  EXPECT_EQ(reg.record(2), typed[1]);
  // An empty amount leaves the blank of column 40 at the end, which the file
  // drops; every column before it comes back.
  EXPECT_EQ(reg.record(3), typed[2].substr(0, 39));
  EXPECT_EQ(recordSubaccount(reg.record(3)), 'X');
}

}  // namespace
}  // namespace meridux::testing
