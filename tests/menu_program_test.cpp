// The whole program headless: start-up, the main menu and its own commands.
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "menus/main/start_up.h"
#include "tests/support/program_harness.h"

namespace meridux {
namespace {

using testing::ProgramHarness;

// Scripted keys run the program against an in-memory screen, and the tests then read that screen,
// the session state and the exit status. Start-up tests write a configuration and call start,
// which passes the date prompt before the menu; menu tests call prepareSession, adjust the session
// and call runMenu, so their first key is a menu command. Both calls give true while the program
// still waits for a key at the end of the script, and false once it has ended. A script therefore
// stops at the very screen to be examined. Rows and columns count from 1.
const std::string kRule(80, '\xC4');
// The 51 characters include two trailing blanks. That length decides how repeated messages fall on
// an 80-column row: one fits after the 16-character prompt, a second one does not.
constexpr std::string_view kWrongKey = "WHAT!!?   Try a key corresponding to a menu item!  ";
// Exactly 80 characters with the five trailing blanks, so the question goes on in column 1 of the
// next row. Compare it with fullLine, because line drops the blanks.
constexpr std::string_view kDatePromptLine =
    "Input system date (MM-DD-YYYY)...<ENTER> key by itself will input date from     ";

// A screen line from texts placed at their columns (from 1), without the
// trailing blanks, as ConsoleHarness::line gives it.
std::string placed(std::initializer_list<std::pair<int, std::string_view>> items) {
  // Each text is reached by padding with blanks up to the column before it. For "A> Entry" at 4
  // and "G> By period" at 18, three blanks and eight letters make 11 characters, and padding to 17
  // puts the G in column 18.
  std::string line;
  for (const auto& [column, text] : items) {
    // Items must come in column order without overlap; otherwise the resize below would cut off
    // the end of the text already placed.
    EXPECT_LE(line.size(), static_cast<std::size_t>(column - 1)) << "overlapping items";
    line.resize(static_cast<std::size_t>(column - 1), ' ');
    line += text;
  }
  // For a line that is empty or all blanks, find_last_not_of gives npos, and npos + 1 wraps to 0,
  // so the whole line is erased.
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

// Lines 10 to 19 never change: the key labels in their three columns.
std::vector<std::string> keyLines() {
  // Ten rows, from the rule on row 10 to the prompt on row 19. Tests that look for the bare prompt
  // on row 19 to recognise the menu depend on this count.
  return {
      kRule,
      placed({{1, "    *DATA*"}, {15, "      *LIST*"}, {45, "*Functions*"}}),
      placed({{4, "A> Entry"}, {18, "G> By period"}, {43, "@> System Date"}}),
      placed({{4, "B> Load"}, {18, "H> By account"}, {43, "0> Screen Colors"}}),
      placed({{4, "C> Save"}, {18, "I> By name"}}),
      placed({{4, "D> Change"}, {18, "J> All entries"}}),
      placed({{4, "E> Summary"}, {18, "K> Accounts"}}),
      placed({{4, "F> Sort"}, {18, "L> Directory"}, {43, "X> Exit Program"}}),
      "",
      "Your choice? -->",
  };
}

// Whole lines are compared, so stray text to the right of the expected text fails too. An empty
// string in the list demands a blank row.
void expectLines(const ProgramHarness& h, int first, const std::vector<std::string>& lines) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int row = first + static_cast<int>(i);
    EXPECT_EQ(h.io.line(row), lines[i]) << "line " << row << "\n" << h.io.dump();
  }
}

// Looks at characters only. Colours left behind on a blank screen go unnoticed here, so the exit
// tests check them separately.
bool screenBlank(const ProgramHarness& h) {
  for (int row = 1; row <= 25; ++row) {
    if (!h.io.line(row).empty()) {
      return false;
    }
  }
  return true;
}

// --- Start-up -----------------------------------------------------------

TEST(StartUp, EnterAtTheDatePromptLandsOnTheMenuOfAnEmptyRegister) {
  ProgramHarness h;
  h.writeConfig();
  ASSERT_TRUE(h.start("{Enter}"));
  // With no file name the "]" follows the "[" directly, in column 29. The balance field spans
  // columns 20 to 29 and is filled from the right, so 0.00 starts in column 26.
  expectLines(h, 1,
              {
                  "   Meridux   Test heading",
                  kRule,
                  "System Date: 01-15-1990         File Date:",
                  "",
                  placed({{1, " Current file in memory is ["},
                          {29, "]"},
                          {34, "0"},
                          {36, " items in this file"}}),
                  "",
                  "Status of current data in memory:  FILE EMPTY",
                  "",
                  placed({{1, "Checkbook balance $"},
                          {26, "0.00"},
                          {30, "   (Updates with E> SUMMARY function)"}}),
              });
  expectLines(h, 10, keyLines());
  EXPECT_EQ(h.io.line(20), "");
  EXPECT_EQ(h.io.line(25), "");
  EXPECT_EQ(h.io.cursorRow(), 19);
  // The prompt takes 16 columns, and the cursor waits right behind it.
  EXPECT_EQ(h.io.cursorColumn(), 17);
  EXPECT_EQ(h.session.reg.count, 0);
  EXPECT_EQ(h.session.reg.nextIndex, 1);
}

TEST(StartUp, TheDatePromptStandsOnAClearedScreen) {
  ProgramHarness h;
  h.writeConfig();
  // Without {Enter} the script runs out inside the date field, which keeps the prompt on the
  // screen for the checks.
  ASSERT_TRUE(h.start("1/15/90"));
  EXPECT_EQ(h.io.line(1), "");
  EXPECT_EQ(h.io.line(2), "");
  EXPECT_EQ(h.io.fullLine(3), kDatePromptLine);
  EXPECT_EQ(h.io.line(4), "clock/calendar card. ? 1/15/90");

  ProgramHarness typed;
  typed.writeConfig();
  ASSERT_TRUE(typed.start("1/15/90{Enter}"));
  // The date is shown as typed, not brought into the MM-DD-YYYY form. "File Date:" follows after
  // nine blanks rather than at a fixed column, so a shorter date moves it to the left.
  EXPECT_EQ(typed.io.line(3), "System Date: 1/15/90         File Date:");
}

TEST(StartUp, FatalReportsBeforeTheTrapIsArmed) {
  // Fourteen account names, A to N, which with the heading and three colours make the 18 items of
  // a complete configuration. Cutting the text before "Account N" leaves 17, so the last read runs
  // past the end.
  const std::string names = [] {
    std::string all;
    for (char c = 'A'; c <= 'N'; ++c) {
      all += std::string("Account ") + c + "\r\n";
    }
    return all;
  }();
  const struct {
    const char* what;
    std::string config;  // empty: no file at all
    const char* error;
  } cases[] = {
      {"no file", "", "File not found"},
      {"17 items", "Heading\r\n7\r\n0\r\n15\r\n" + names.substr(0, names.rfind("Account N")),
       "Input past end of file"},
      {"text 32", "Heading\r\n32\r\n0\r\n15\r\n" + names, "Illegal function call"},
      {"text 31.5 gives 32", "Heading\r\n31.5\r\n1\r\n15\r\n" + names, "Illegal function call"},
      {"text -1", "Heading\r\n-1\r\n0\r\n15\r\n" + names, "Illegal function call"},
      {"background 16", "Heading\r\n7\r\n16\r\n15\r\n" + names, "Illegal function call"},
  };
  // The colour cases sit just outside the accepted ranges: text goes up to 31 and background up to
  // 15, as the next tests show. The range applies after rounding, which is why 31.5 fails as 32.
  for (const auto& c : cases) {
    ProgramHarness h;
    if (!c.config.empty()) {
      h.dir.write("MERIDUX.CFG", c.config);
    }
    // Two keys are supplied although one ends the report. The x must still be pending afterwards,
    // which shows that the program did not read on.
    EXPECT_FALSE(h.start("{Esc}x")) << c.what;
    EXPECT_NE(h.exitStatus, 0) << c.what;
    EXPECT_NE(h.io.line(1).find(c.error), std::string::npos) << c.what << "\n" << h.io.dump();
    // A missing file has two lines of advice before the closing line.
    EXPECT_EQ(h.io.line(c.config.empty() ? 4 : 2), "Hit any key to return to system") << c.what;
    EXPECT_EQ(h.io.dump().find("Your choice"), std::string::npos) << c.what;
    EXPECT_EQ(h.io.keys.pending(), 1u) << c.what;  // one key, any key, ends it
  }
}

// A first start without MERIDUX.CFG: the report says where the installed
// sample is and how to put it in place.
TEST(StartUp, AMissingConfigurationNamesTheInstalledSample) {
  ProgramHarness h;
  EXPECT_FALSE(h.start("q"));
  const std::string sample = installedSampleConfiguration();
  const std::string tail = "/share/meridux/MERIDUX.CFG";
  // Needed before the subtraction in the next line: with a shorter path the unsigned difference
  // would wrap, and substr would throw instead of the test failing cleanly.
  ASSERT_GT(sample.size(), tail.size());
  EXPECT_EQ(sample.substr(sample.size() - tail.size()), tail);
  // The usual prefixes need no quoting in the cp line.
  ASSERT_EQ(sample.find_first_of(" '\"$\\"), std::string::npos) << sample;
  const std::vector<std::string> rows = {
      "File not found (error 53) reading MERIDUX.CFG",
      "A sample is installed as " + sample,
      "Put it in this directory with:  cp " + sample + " .",
      "Hit any key to return to system",
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(h.io.line(static_cast<int>(i) + 1), rows[i]) << h.io.dump();
  }
  EXPECT_EQ(h.exitStatus, 1);

  // An unreadable file is no missing one: no advice to copy a sample over it.
  ProgramHarness unreadable;
  // A directory under the configuration's name exists but cannot be read as a text file. The
  // closing line on row 2 shows that the two rows of advice were left out.
  std::filesystem::create_directory(unreadable.dir.path() / "MERIDUX.CFG");
  EXPECT_FALSE(unreadable.start("q"));
  EXPECT_EQ(unreadable.io.line(2), "Hit any key to return to system") << unreadable.io.dump();
}

TEST(StartUp, ColoursInRangeStartEvenWithAHighlightOutOfRange) {
  ProgramHarness h;
  // The arguments after the heading are text, background and highlight. Here 31 and 15 are the
  // highest values accepted, and only the highlight of 40 is out of range; the values on the menu
  // then appear in the text colour instead.
  h.writeConfig("Heading", 31, 15, 40);
  ASSERT_TRUE(h.start("{Enter}"));
  EXPECT_EQ(h.io.line(19), "Your choice? -->");
  EXPECT_EQ(h.io.foregroundAt(1, 4), 31);
  EXPECT_EQ(h.io.foregroundAt(5, 34), 31);  // the count, in the text colour
  EXPECT_EQ(h.io.foregroundAt(7, 37), 31);
  EXPECT_EQ(h.io.foregroundAt(9, 26), 31);
}

TEST(StartUp, ColoursZeroAndZeroShowWhiteOnBlack) {
  ProgramHarness h;
  h.writeConfig("Heading", 0, 0, 15);
  // The empty script stops at the date prompt, so row 3 is the prompt itself. The second harness
  // goes on to the menu to show that the same substitution holds there.
  ASSERT_TRUE(h.start(""));
  EXPECT_EQ(h.io.foregroundAt(3, 1), 7);
  EXPECT_EQ(h.io.backgroundAt(3, 1), 0);

  ProgramHarness menu;
  menu.writeConfig("Heading", 0, 0, 15);
  ASSERT_TRUE(menu.start("{Enter}"));
  EXPECT_EQ(menu.io.foregroundAt(1, 4), 7);
  EXPECT_EQ(menu.io.backgroundAt(1, 4), 0);
  EXPECT_EQ(menu.io.foregroundAt(7, 37), 15);
  // The replacement by 7 on 0 affects the display only; the session keeps the configured 0.
  EXPECT_EQ(menu.session.state.textColour, 0.0f);  // stored as read
}

// Smith, John without quotes: every item after the heading moves by one.
TEST(StartUp, CommaInTheHeadingShiftsTheItems) {
  ProgramHarness h;
  std::string cfg = "Smith, John\r\n14\r\n1\r\n15\r\n";
  // Each name carries the number of its line in the file, which makes the shift readable in the
  // results below.
  for (int line = 5; line <= 18; ++line) {
    cfg += "Line " + std::to_string(line) + "\r\n";
  }
  h.dir.write("MERIDUX.CFG", cfg);
  ASSERT_TRUE(h.start("{Enter}"));
  EXPECT_EQ(h.io.line(1), "   Meridux   Smith");
  EXPECT_EQ(h.io.foregroundAt(1, 4), 0);   // "John" read as the text colour
  EXPECT_EQ(h.io.backgroundAt(1, 4), 6);   // 14 shows as 14 - 8
  EXPECT_EQ(h.io.foregroundAt(5, 34), 1);  // highlight from line 3
  EXPECT_EQ(h.session.accounts.name('A'), "15");
  EXPECT_EQ(h.session.accounts.name('B'), "Line 5");
  EXPECT_EQ(h.session.accounts.name('N'), "Line 17");
}

TEST(StartUp, ExitWithNothingTypedEndsWithStatusZero) {
  ProgramHarness h;
  h.writeConfig("Heading", 14, 1, 15);
  EXPECT_FALSE(h.start("{Enter}x"));
  EXPECT_EQ(h.exitStatus, 0);
  EXPECT_TRUE(screenBlank(h)) << h.io.dump();
  // The session ran in 14 on 1, so 7 on 0 in the middle of the blank screen proves that the
  // colours were reset as well as the text cleared.
  EXPECT_EQ(h.io.foregroundAt(12, 40), 7);
  EXPECT_EQ(h.io.backgroundAt(12, 40), 0);
}

// --- The menu's screen ------------------------------------------------------

struct MenuScreen : ::testing::Test {
  ProgramHarness h;
  // Gtest calls this before each test, so every test gets its own session and may change it freely
  // before runMenu.
  void SetUp() override { h.prepareSession(); }
  // Sets the state directly instead of loading a file, so the screen can be tested without the
  // load command. The twelve identical records matter only for their number, which gives a count
  // of two digits.
  void loadedLooking() {
    h.session.state.fileName = "MAINACCT.HOM";
    h.session.state.fileDate = "01-10-1990";
    h.session.state.balance = 1234.5f;
    h.session.state.status = StatusText::FileLoaded;
    h.addEntries(std::vector<std::string>(12, "01-05  101 GROCERY MART              A* 25.00"));
  }
};

TEST_F(MenuScreen, LoadedLookingStateFillsItsColumns) {
  loadedLooking();
  ASSERT_TRUE(h.runMenu(""));
  // The twelve-character name fills columns 29 to 40 and pushes "]" to 41. The count is printed
  // with a blank on either side, so 12 stands in 46 and 47 and the text after it starts at 49. The
  // balance still ends in column 29.
  expectLines(h, 3,
              {
                  "System Date: 01-15-1990         File Date: 01-10-1990",
                  "",
                  placed({{1, " Current file in memory is ["},
                          {29, "MAINACCT.HOM"},
                          {41, "]"},
                          {46, "12"},
                          {49, " items in this file"}}),
                  "",
                  "Status of current data in memory:  FILE LOADED",
                  "",
                  placed({{1, "Checkbook balance $"},
                          {22, "1,234.50"},
                          {30, "   (Updates with E> SUMMARY function)"}}),
              });
  expectLines(h, 10, keyLines());
}

TEST_F(MenuScreen, ValuesStandInTheHighlightColour) {
  loadedLooking();
  h.session.state.textColour = 14;
  h.session.state.backgroundColour = 1;
  h.session.state.highlightColour = 15;
  ASSERT_TRUE(h.runMenu(""));
  // Neighbouring cells pin down where the colour changes: column 48 is the last blank of the count
  // and 49 the first cell of the following text; column 19 is the dollar sign and 20 the start of
  // the balance field.
  const struct {
    int row, column, foreground;
  } cells[] = {
      {1, 4, 14},  {5, 28, 14},  {5, 32, 14},  // up to the blanks after "]"
      {5, 45, 15}, {5, 46, 15},  {5, 48, 15},  // the count item, its blanks included
      {5, 49, 14},                             // " items in this file"
      {7, 35, 14}, {7, 36, 15},  {7, 46, 15},  // FILE LOADED
      {9, 19, 14}, {9, 20, 15},  {9, 29, 15},  // the balance picture
      {9, 33, 14}, {11, 45, 14}, {19, 1, 14},
  };
  for (const auto& c : cells) {
    EXPECT_EQ(h.io.foregroundAt(c.row, c.column), c.foreground) << c.row << "," << c.column;
    EXPECT_EQ(h.io.backgroundAt(c.row, c.column), 1) << c.row << "," << c.column;
  }
  EXPECT_EQ(h.io.backgroundAt(24, 80), 1);  // cleared in the screen colours
}

TEST_F(MenuScreen, ABalanceTooWideForThePictureMovesTheNote) {
  h.session.state.balance = 1234567.0f;
  ASSERT_TRUE(h.runMenu(""));
  // 1,234,567.00 needs 12 columns and the field has 10. The number is printed in full behind a
  // "%", 13 characters in columns 20 to 32, so the note starts at 33 instead of 30.
  EXPECT_EQ(h.io.line(9), "Checkbook balance $%1,234,567.00   (Updates with E> SUMMARY function)");
  EXPECT_EQ(h.io.text(9, 33, 4), "   (");
}

TEST_F(MenuScreen, AHeadingTooLongForLineOneMovesEveryLineDown) {
  // "   Meridux   " takes 13 columns, so 67 more fill the row to exactly 80. The rule on row 2
  // shows that a full row adds no blank one.
  const std::string fits(67, 'H');
  h.session.state.ownerHeading = fits;
  ASSERT_TRUE(h.runMenu(""));
  EXPECT_EQ(h.io.line(1), "   Meridux   " + fits);
  EXPECT_EQ(h.io.line(2), kRule);
  EXPECT_EQ(h.io.line(19), "Your choice? -->");

  ProgramHarness longer;
  longer.prepareSession();
  // One character more, and the whole heading moves to row 2 instead of being split. Everything
  // below follows, which puts the prompt on row 20.
  const std::string tooLong(68, 'H');
  longer.session.state.ownerHeading = tooLong;
  ASSERT_TRUE(longer.runMenu(""));
  EXPECT_EQ(longer.io.line(1), "   Meridux");
  EXPECT_EQ(longer.io.line(2), tooLong);
  EXPECT_EQ(longer.io.line(3), kRule);
  EXPECT_EQ(longer.io.line(4), "System Date: 01-15-1990         File Date:");
  EXPECT_EQ(longer.io.line(20), "Your choice? -->");
}

// --- Keys -----------------------------------------------------------------

TEST_F(MenuScreen, WrongKeysStackUpAndTheRightKeyIsEchoedAfterThem) {
  ASSERT_TRUE(h.runMenu("Qq{F1}@"));
  // Three wrong keys give three messages. The first ends in column 67; the next needs 51 columns
  // and only 13 are left, so it starts a new row, and so does the third. The accepted @ then lands
  // in column 52.
  EXPECT_EQ(h.io.text(19, 1, 67), "Your choice? -->" + std::string(kWrongKey));
  EXPECT_EQ(h.io.text(20, 1, 51), kWrongKey);
  EXPECT_EQ(h.io.text(21, 1, 52), std::string(kWrongKey) + "@");
  // The date question follows the echo.
  EXPECT_EQ(h.io.line(22), "");
  EXPECT_EQ(h.io.fullLine(23), kDatePromptLine);
  EXPECT_EQ(h.io.line(24), "clock/calendar card. ?");
}

TEST_F(MenuScreen, SystemDateCommandChangesOnlyTheDate) {
  loadedLooking();
  ASSERT_TRUE(h.runMenu("@"));
  EXPECT_EQ(h.io.line(19), "Your choice? -->@");
  EXPECT_EQ(h.io.line(20), "");
  EXPECT_EQ(h.io.fullLine(21), kDatePromptLine);
  EXPECT_EQ(h.io.line(22), "clock/calendar card. ?");

  ProgramHarness again;
  again.prepareSession();
  again.session.state.systemDate = "old";
  again.session.state.fileName = "MAINACCT.HOM";
  again.session.state.status = StatusText::NewData;
  again.addEntries({"01-05  101 GROCERY MART              A* 25.00"});
  // The first character is the menu key and the rest answers its question. {Enter} brings the menu
  // back with the new date, while file name, count and status stay as they were set.
  ASSERT_TRUE(again.runMenu("@02-01-1990{Enter}"));
  EXPECT_EQ(again.io.line(3), "System Date: 02-01-1990         File Date:");
  EXPECT_EQ(again.io.text(5, 29, 12), "MAINACCT.HOM");
  EXPECT_EQ(again.io.text(5, 45, 3), " 1 ");
  EXPECT_EQ(again.io.line(7), "Status of current data in memory:  NEW DATA");
  EXPECT_EQ(again.io.line(19), "Your choice? -->");
}

// --- Screen colours (key 0) --------------------------------------------------

TEST_F(MenuScreen, ColoursCommandAsksTextThenBackground) {
  // The leading 0 is the menu key; the answer is 14. The other scripts of this group read the same
  // way, so "07.5" answers 7.5 and "040" answers 40.
  ASSERT_TRUE(h.runMenu("014{Enter}"));
  EXPECT_EQ(h.io.line(19), "Your choice? -->0");
  EXPECT_EQ(h.io.line(20), "Text color? 14");
  EXPECT_EQ(h.io.line(21), "Background color?");
}

TEST_F(MenuScreen, FourteenAndOneRedrawTheMenuYellowOnBlue) {
  ASSERT_TRUE(h.runMenu("014{Enter}1{Enter}"));
  EXPECT_EQ(h.io.line(19), "Your choice? -->");
  EXPECT_EQ(h.io.line(20), "");
  EXPECT_EQ(h.session.state.textColour, 14.0f);
  EXPECT_EQ(h.session.state.backgroundColour, 1.0f);
  EXPECT_EQ(h.io.foregroundAt(1, 4), 14);
  EXPECT_EQ(h.io.backgroundAt(1, 4), 1);
  // The command asks for two colours only, so the highlight keeps its 15 on the new background.
  EXPECT_EQ(h.io.foregroundAt(5, 34), 15);
  EXPECT_EQ(h.io.foregroundAt(7, 37), 15);
  EXPECT_EQ(h.io.foregroundAt(9, 29), 15);
  EXPECT_EQ(h.io.backgroundAt(9, 29), 1);
  EXPECT_EQ(h.io.backgroundAt(24, 80), 1);
}

TEST_F(MenuScreen, SevenAndAHalfGivesColourEight) {
  ASSERT_TRUE(h.runMenu("07.5{Enter}0{Enter}"));
  EXPECT_EQ(h.session.state.textColour, 7.5f);  // stored as typed
  EXPECT_EQ(h.io.foregroundAt(1, 4), 8);
  EXPECT_EQ(h.io.backgroundAt(1, 4), 0);
}

TEST_F(MenuScreen, ColoursOutOfRangeAreAskedAgainAndNeverApplied) {
  // 40, 16 and -1 are refused with a beep each, and only the refused question is repeated. The
  // final 2 has no {Enter}, so the screen must still be 7 on 0: the accepted text colour 3 waits
  // until the background is accepted too.
  ASSERT_TRUE(h.runMenu("040{Enter}3{Enter}16{Enter}-1{Enter}2"));
  EXPECT_EQ(h.io.line(20), "Text color? 40");
  EXPECT_EQ(h.io.line(21), "Text color? 3");
  EXPECT_EQ(h.io.line(22), "Background color? 16");
  EXPECT_EQ(h.io.line(23), "Background color? -1");
  EXPECT_EQ(h.io.line(24), "Background color? 2");
  EXPECT_EQ(h.io.display.beeps(), 3);
  EXPECT_EQ(h.io.console.foreground(), 7);
  EXPECT_EQ(h.io.console.background(), 0);

  ProgramHarness done;
  done.prepareSession();
  ASSERT_TRUE(done.runMenu("040{Enter}3{Enter}16{Enter}-1{Enter}2{Enter}"));
  EXPECT_EQ(done.session.state.textColour, 3.0f);
  EXPECT_EQ(done.session.state.backgroundColour, 2.0f);
  EXPECT_EQ(done.io.foregroundAt(1, 4), 3);
  EXPECT_EQ(done.io.backgroundAt(1, 4), 2);
}

TEST_F(MenuScreen, ALetterAtTheColourFieldIsRedoFromStart) {
  ASSERT_TRUE(h.runMenu("0a{Enter}"));
  EXPECT_EQ(h.io.line(20), "Text color? a");
  EXPECT_EQ(h.io.line(21), "");
  // An answer that is not a number gets this message and the question again, unlike a number out
  // of range, which gets a beep.
  EXPECT_EQ(h.io.line(22), "Redo from start");
  EXPECT_EQ(h.io.line(23), "Text color?");
}

// --- Exit (key X) ------------------------------------------------------------

TEST_F(MenuScreen, ExitEndsAtOnceUnlessEntriesWereTypedOrChanged) {
  const struct {
    StatusText status;
    bool warns;
  } cases[] = {
      {StatusText::FileEmpty, false}, {StatusText::FileLoaded, false},
      {StatusText::FileSaved, false}, {StatusText::SaveFile, false},
      {StatusText::NewData, true},    {StatusText::ItemChanged, true},
  };
  for (const auto& c : cases) {
    // Each status needs a fresh harness, because a run that exits ends its program. Colours other
    // than 7 on 0 are set so that the reset at exit can be seen.
    ProgramHarness run;
    run.prepareSession();
    run.session.state.status = c.status;
    run.session.state.textColour = 14;
    run.session.state.backgroundColour = 1;
    const bool waiting = run.runMenu("x");
    const std::string label(statusLabel(c.status));
    EXPECT_EQ(waiting, c.warns) << label;
    if (c.warns) {
      EXPECT_EQ(run.io.line(1), "     FILE SHOULD BE SAVED") << label;
      EXPECT_EQ(run.io.line(2), " UPDATES & CHANGES WILL BE LOST") << label;
      EXPECT_EQ(run.io.line(3), "") << label;
      // The program waits below the two warning lines for a key before it goes on.
      EXPECT_EQ(run.io.cursorRow(), 3) << label;
    } else {
      EXPECT_TRUE(screenBlank(run)) << label << "\n" << run.io.dump();
      EXPECT_EQ(run.io.foregroundAt(1, 1), 7) << label;
      EXPECT_EQ(run.io.backgroundAt(1, 1), 0) << label;
    }
  }
}

TEST_F(MenuScreen, AfterTheWarningAnyKeyShowsSaveFileAndASecondXEnds) {
  h.session.state.status = StatusText::NewData;
  // {Esc} answers the warning and does not end the program. The status becomes SaveFile, one of
  // those that exit without a warning in the table above, so the second X in the next run ends at
  // once.
  ASSERT_TRUE(h.runMenu("X{Esc}"));
  EXPECT_EQ(h.io.line(7), "Status of current data in memory:  >>SAVE FILE<<");
  EXPECT_EQ(h.io.line(19), "Your choice? -->");

  ProgramHarness twice;
  twice.prepareSession();
  twice.session.state.status = StatusText::NewData;
  EXPECT_FALSE(twice.runMenu("X{Esc}X"));
  EXPECT_TRUE(screenBlank(twice)) << twice.io.dump();
  EXPECT_EQ(twice.io.keys.pending(), 0u);
}

}  // namespace
}  // namespace meridux
