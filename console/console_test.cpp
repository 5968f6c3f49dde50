/*
 * Tests the console and the printer through a harness with scripted keys and a captured printer
 * port. The first tests cover the writing rules that both devices share: fitting, wrapping, zones
 * and tabs. Then come typed fields, where the keys are queued before the call because the field
 * reads them until a line is accepted. The last two tests check the order of display calls and key
 * reads, and that writing a run of text equals writing its characters singly. Positions count from
 * 1, and column 81 means a full line whose wrap is still due.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "console/error_code.h"
#include "console/keys.h"
#include "console/testing/console_harness.h"

namespace meridux {
namespace {

using testing::ConsoleHarness;

// GoogleTest builds a new fixture for every test, so no screen, cursor or key is carried over from
// one test to another.
class ConsoleTest : public ::testing::Test {
 protected:
  ConsoleHarness h;
};

// --- Writing rules --------------------------------------------------------

TEST_F(ConsoleTest, EightyCharactersThenALineEndLeaveNoEmptyLine) {
  const std::string full(80, '=');
  h.console.printText(full);
  EXPECT_EQ(h.cursorColumn(), 81);
  h.console.endLine();
  h.console.printText("next");
  EXPECT_EQ(h.line(1), full);
  EXPECT_EQ(h.line(2), "next");
  EXPECT_EQ(h.cursorRow(), 2);
  EXPECT_EQ(h.cursorColumn(), 5);
}

TEST_F(ConsoleTest, AnItemThatDoesNotFitStartsTheNextLine) {
  const std::string message(51, 'm');
  h.console.printText("Your choice? -->");
  h.console.printText(message);
  EXPECT_EQ(h.text(1, 17, 51), message);
  EXPECT_EQ(h.cursorColumn(), 68);
  h.console.printText(message);
  EXPECT_EQ(h.line(1), "Your choice? -->" + message);
  EXPECT_EQ(h.line(2), message);
  EXPECT_EQ(h.cursorRow(), 2);
  EXPECT_EQ(h.cursorColumn(), 52);
}

TEST_F(ConsoleTest, FittingAtTheEndOfALine) {
  h.console.printText(std::string(70, '.'));
  h.console.printText("0123456789");  // exactly the 10 columns left
  EXPECT_EQ(h.cursorRow(), 1);
  EXPECT_EQ(h.cursorColumn(), 81);
  h.console.printText("");  // an empty text fits even the pending column
  EXPECT_EQ(h.cursorRow(), 1);
  EXPECT_EQ(h.cursorColumn(), 81);
  h.console.printText("x");
  EXPECT_EQ(h.line(2), "x");
}

TEST_F(ConsoleTest, ALongItemFromColumnOneWrapsCharacterByCharacter) {
  // No line can hold 85 characters, so moving to a fresh line would not help; from column 1 the
  // text simply runs on, 80 characters and then 5.
  h.console.printText(std::string(85, 'a'));
  EXPECT_EQ(h.line(1), std::string(80, 'a'));
  EXPECT_EQ(h.line(2), "aaaaa");
  h.console.locate(5, 10);
  h.console.printText(std::string(85, 'b'));
  // Not in column 1 and too long: a line end first, then the wrap.
  EXPECT_EQ(h.line(5), "");
  EXPECT_EQ(h.line(6), std::string(80, 'b'));
  EXPECT_EQ(h.line(7), "bbbbb");
}

TEST_F(ConsoleTest, NumberItemsCountTheirSignAndTrailingBlank) {
  h.console.printText(std::string(77, '.'));
  h.console.printNumber(5.0f);  // " 5 " fits the last three columns
  EXPECT_EQ(h.fullLine(1).substr(77), " 5 ");
  h.console.locate(3, 78);
  h.console.printNumber(-12.0f);  // "-12 " does not
  EXPECT_EQ(h.line(3), "");
  // The trailing blank of the number fills column 4, and the fifth character compared is a cell
  // that was never written, where the cursor now stands.
  EXPECT_EQ(h.fullLine(4).substr(0, 5), "-12  ");
  EXPECT_EQ(h.cursorColumn(), 5);
}

TEST_F(ConsoleTest, PrintUsingHasNoFittingTest) {
  h.console.locate(1, 75);
  // The formatted number has 13 characters. Six fit in columns 75 to 80 and seven go to the next
  // line, which leaves the cursor in column 8. The value is below 2 to the power of 24, so a float
  // holds it exactly.
  h.console.printUsing("##,###,###.##", 12345679.0f);
  EXPECT_EQ(h.text(1, 75, 6), "12,345");
  EXPECT_EQ(h.line(2), ",679.00");
  EXPECT_EQ(h.cursorColumn(), 8);
}

struct ZoneCase {
  int from;
  int row;
  int column;
};

// Zones are 14 columns wide and start at 1, 15, 29, 43 and 57. A cursor already on a start goes on
// to the next one, so 15 leads to 29. From 57 on there is no further zone and the line ends, and
// the pending column 81 ends it only once.
TEST_F(ConsoleTest, NextZoneGoesToTheNextZoneStartOrEndsTheLine) {
  const ZoneCase cases[] = {
      {1, 1, 15},  {12, 1, 15}, {15, 1, 29}, {29, 1, 43}, {30, 1, 43},
      {56, 1, 57}, {57, 2, 1},  {66, 2, 1},  {80, 2, 1},  {81, 2, 1},
  };
  for (const auto& c : cases) {
    ConsoleHarness fresh;
    // Writing one dot fewer than the wanted column puts the cursor exactly there; for column 1
    // nothing is written.
    fresh.console.writeRaw(std::string(static_cast<std::size_t>(c.from - 1), '.'));
    fresh.console.nextZone();
    EXPECT_EQ(fresh.cursorRow(), c.row) << "from column " << c.from;
    EXPECT_EQ(fresh.cursorColumn(), c.column) << "from column " << c.from;
  }
}

TEST_F(ConsoleTest, NextZoneWritesBlanks) {
  h.console.setColour(7, 1);
  h.console.printText("Item");
  h.console.nextZone();
  h.console.printText("x");
  EXPECT_EQ(h.line(1), "Item          x");
  // Column 10 lies between the two texts, so its background shows that the gap was written in the
  // current colours and not just skipped.
  EXPECT_EQ(h.backgroundAt(1, 10), 1);
}

TEST_F(ConsoleTest, TabMovesOnThisLineOrTheNext) {
  // The 49 dots leave the cursor in column 50. Column 41 is behind it, so the line ends first and
  // 40 blanks follow on the next one.
  h.console.writeRaw(std::string(49, '.'));
  h.console.tab(41);
  EXPECT_EQ(h.cursorRow(), 2);
  EXPECT_EQ(h.cursorColumn(), 41);
  h.console.printText("x");
  EXPECT_EQ(h.line(2), std::string(40, ' ') + "x");

  h.console.tab(60);
  EXPECT_EQ(h.cursorColumn(), 60);
  h.console.tab(60);  // already there: nothing written
  EXPECT_EQ(h.cursorRow(), 2);
  EXPECT_EQ(h.cursorColumn(), 60);
}

TEST_F(ConsoleTest, TabColumnsBelowOneAndBeyond80) {
  h.console.printText("abc");
  h.console.tab(0);  // counts as 1: behind the cursor, so a new line
  EXPECT_EQ(h.cursorRow(), 2);
  EXPECT_EQ(h.cursorColumn(), 1);
  // Columns beyond 80 count round again: 85 is 80 + 5. The cursor is in column 1, so column 5 is
  // still ahead and no new line is needed.
  h.console.tab(85);  // column 5
  EXPECT_EQ(h.cursorRow(), 2);
  EXPECT_EQ(h.cursorColumn(), 5);
}

TEST_F(ConsoleTest, The24thLineEndScrollsAndLine25StaysBlank) {
  h.console.setColour(7, 4);
  for (int i = 1; i <= 23; ++i) {
    h.console.printText("line " + std::to_string(i));
    h.console.endLine();
  }
  h.console.printText("line 24");
  EXPECT_EQ(h.line(1), "line 1");
  h.console.endLine();
  EXPECT_EQ(h.line(1), "line 2");
  EXPECT_EQ(h.line(23), "line 24");
  EXPECT_EQ(h.line(24), "");
  EXPECT_EQ(h.line(25), "");
  EXPECT_EQ(h.cursorRow(), 24);
  EXPECT_EQ(h.cursorColumn(), 1);
  // The new line 24 takes the current colours; line 25 is never written.
  EXPECT_EQ(h.backgroundAt(24, 40), 4);
  EXPECT_EQ(h.backgroundAt(25, 40), 0);
}

TEST_F(ConsoleTest, APendingWrapOnLine24Scrolls) {
  h.console.locate(24, 1);
  h.console.printText(std::string(80, 'z'));
  EXPECT_EQ(h.cursorRow(), 24);
  EXPECT_EQ(h.cursorColumn(), 81);
  h.console.writeRaw("!");
  EXPECT_EQ(h.line(23), std::string(80, 'z'));
  EXPECT_EQ(h.line(24), "!");
  EXPECT_EQ(h.line(25), "");
}

TEST_F(ConsoleTest, ClearUsesTheCurrentColoursAndHomesTheCursor) {
  h.console.printText("old");
  h.console.setColour(14, 1);
  h.console.clear();
  EXPECT_EQ(h.line(1), "");
  EXPECT_EQ(h.backgroundAt(1, 1), 1);
  EXPECT_EQ(h.backgroundAt(24, 80), 1);
  EXPECT_EQ(h.backgroundAt(25, 1), 0);
  EXPECT_EQ(h.cursorRow(), 1);
  EXPECT_EQ(h.cursorColumn(), 1);
}

TEST_F(ConsoleTest, SetColourOutOfRangeIsAnIllegalFunctionCallAndChangesNothing) {
  h.console.setColour(14, 1);
  const int bad[][2] = {{-1, 0}, {32, 0}, {7, -1}, {7, 16}};
  for (const auto& b : bad) {
    // The exception is caught by hand to check its error code as well as its type; the failure
    // line is reached only if the call did not throw.
    try {
      h.console.setColour(b[0], b[1]);
      ADD_FAILURE() << "setColour(" << b[0] << ", " << b[1] << ") was accepted";
    } catch (const ErrorCondition& e) {
      EXPECT_EQ(e.code(), ErrorCode::IllegalFunctionCall);
    }
  }
  EXPECT_THROW(h.console.setColour(32), ErrorCondition);
  EXPECT_EQ(h.console.foreground(), 14);
  EXPECT_EQ(h.console.background(), 1);
  // The stored colours alone would not show a change in the screen's own attribute, so a character
  // is written and its cell examined.
  h.console.printText("x");
  EXPECT_EQ(h.foregroundAt(1, 1), 14);
  EXPECT_EQ(h.backgroundAt(1, 1), 1);
}

TEST_F(ConsoleTest, SetColourLimitsAndTheOptionalBackground) {
  h.console.setColour(31, 15);
  EXPECT_EQ(h.console.foreground(), 31);
  EXPECT_EQ(h.console.background(), 15);
  // The form with one argument keeps the background set before, here 15. The console reports that
  // 15 unchanged, although the cell written below shows 15 - 8 = 7.
  h.console.setColour(2);
  EXPECT_EQ(h.console.foreground(), 2);
  EXPECT_EQ(h.console.background(), 15);
  h.console.printText("x");
  // A background of 8-15 shows as that value minus 8.
  EXPECT_EQ(h.backgroundAt(1, 1), 7);
}

TEST_F(ConsoleTest, LocateOutOfRangeIsAnIllegalFunctionCallAndChangesNothing) {
  h.console.locate(10, 10);
  // Each pair is one step outside the limits of 1 to 25 and 1 to 80. Column 81 is refused here
  // although writing a full line can bring the cursor there.
  const int bad[][2] = {{0, 1}, {26, 1}, {1, 0}, {1, 81}};
  for (const auto& b : bad) {
    try {
      h.console.locate(b[0], b[1]);
      ADD_FAILURE() << "locate(" << b[0] << ", " << b[1] << ") was accepted";
    } catch (const ErrorCondition& e) {
      EXPECT_EQ(e.code(), ErrorCode::IllegalFunctionCall);
    }
  }
  EXPECT_EQ(h.cursorRow(), 10);
  EXPECT_EQ(h.cursorColumn(), 10);
}

TEST_F(ConsoleTest, InkeyNeverWaitsAndGivesExtendedKeysAsTwoCharacters) {
  EXPECT_EQ(h.console.inkey(), "");
  h.keys.type("{F1}a");
  const std::string f1 = h.console.inkey();
  // Stops the test if the key is not two characters long, so that reading the second one below is
  // valid. An extended key arrives as a zero character and a code, 59 for F1.
  ASSERT_EQ(f1.size(), 2u);
  EXPECT_EQ(f1[0], '\0');
  EXPECT_EQ(static_cast<unsigned char>(f1[1]), 59);
  EXPECT_EQ(h.console.inkey(), "a");
  EXPECT_EQ(h.console.inkey(), "");
}

// --- Printer ----------------------------------------------------------------

class PrinterTest : public ::testing::Test {
 protected:
  // The same harness as for the console; these tests use its printer and the bytes its port has
  // collected.
  ConsoleHarness h;
};

// "Check" has 5 characters, so 9 blanks lead to the zone at column 15. The second line end follows
// on an empty line and still sends its own carriage return and line feed.
TEST_F(PrinterTest, LinesEndInCarriageReturnAndLineFeed) {
  h.printer.printText("Check");
  h.printer.nextZone();
  h.printer.printNumber(-5.0f);
  h.printer.endLine();
  h.printer.endLine();
  EXPECT_EQ(h.printerPort.bytes(), "Check         -5 \r\n\r\n");
}

TEST_F(PrinterTest, EightyCharactersThenALineEndLeaveNoEmptyLine) {
  // The printer keeps the same pending column as the screen: the line end after 80 characters
  // sends one line break and not two.
  const std::string full(80, '-');
  h.printer.printText(full);
  h.printer.endLine();
  h.printer.printText("next");
  h.printer.endLine();
  EXPECT_EQ(h.printerPort.bytes(), full + "\r\nnext\r\n");
}

TEST_F(PrinterTest, LongTextWrapsAfter80) {
  h.printer.printText(std::string(85, 'p'));
  h.printer.endLine();
  EXPECT_EQ(h.printerPort.bytes(), std::string(80, 'p') + "\r\nppppp\r\n");
}

TEST_F(PrinterTest, FittingZonesAndTabFollowTheConsoleRules) {
  const std::string message(51, 'm');
  h.printer.printText("Your choice? -->");
  h.printer.printText(message);
  h.printer.printText(message);
  h.printer.endLine();
  EXPECT_EQ(h.printerPort.bytes(), "Your choice? -->" + message + "\r\n" + message + "\r\n");

  ConsoleHarness zones;
  // The 56 dots leave the printer in column 57, the start of the last zone, so the next zone is on
  // a new line. There x is followed by 13 blanks to column 15, and y by 25 blanks to column 41.
  zones.printer.printText(std::string(56, '.'));
  zones.printer.nextZone();  // column 57: the line ends
  zones.printer.printText("x");
  zones.printer.nextZone();
  zones.printer.printText("y");
  zones.printer.tab(41);
  zones.printer.printText("z");
  zones.printer.tab(3);  // behind: a new line and 2 blanks
  zones.printer.printText("w");
  zones.printer.endLine();
  EXPECT_EQ(zones.printerPort.bytes(),
            std::string(56, '.') + "\r\nx             y" + std::string(25, ' ') + "z\r\n  w\r\n");
}

TEST_F(PrinterTest, PrintUsingHasNoFittingTest) {
  // Starts in column 75 like the console test, so the number breaks at the same place, after six
  // characters.
  h.printer.printText(std::string(74, '.'));
  h.printer.printUsing("##,###,###.##", 12345679.0f);
  h.printer.endLine();
  EXPECT_EQ(h.printerPort.bytes(), std::string(74, '.') + "12,345\r\n,679.00\r\n");
}

// --- Typed fields -------------------------------------------------------------

TEST_F(ConsoleTest, ATextFieldShowsThePromptAndReturnsTheTypedText) {
  // The blanks round the name are dropped from the result, but the two in front of it stay on the
  // screen behind the "? ".
  h.keys.type("  Smith  {Enter}");
  EXPECT_EQ(h.console.inputText("Name"), "Smith");
  EXPECT_EQ(h.line(1), "Name?   Smith");
  EXPECT_EQ(h.cursorRow(), 2);
  EXPECT_EQ(h.cursorColumn(), 1);
}

TEST_F(ConsoleTest, ACommaIsRejectedWithAnEmptyLineAndRedoFromStart) {
  // A comma outside quotation marks makes the line unacceptable, so the field asks again. Inside
  // them it is part of the text, and the marks and the blanks outside them are not returned.
  h.keys.type("  Smith, John  {Enter}  \"Smith, John\"  {Enter}");
  EXPECT_EQ(h.console.inputText("Name"), "Smith, John");
  EXPECT_EQ(h.line(1), "Name?   Smith, John");
  EXPECT_EQ(h.line(2), "");
  EXPECT_EQ(h.line(3), "Redo from start");
  EXPECT_EQ(h.line(4), "Name?   \"Smith, John\"");
  EXPECT_EQ(h.cursorRow(), 5);
  EXPECT_EQ(h.cursorColumn(), 1);
}

TEST_F(ConsoleTest, AnEmptyPromptStillShowsTheQuestionMark) {
  // An empty line is accepted in a number field and gives 0, without asking again.
  h.keys.type("{Enter}");
  EXPECT_EQ(h.console.inputNumber(""), 0.0f);
  EXPECT_EQ(h.line(1), "?");
  EXPECT_EQ(h.cursorRow(), 2);
}

TEST_F(ConsoleTest, ANumberFieldAsksAgainUntilTheLineIsANumber) {
  h.keys.type("12abc{Enter}$12{Enter} -4.5 {Enter}");
  EXPECT_EQ(h.console.inputNumber("Amount"), -4.5f);
  EXPECT_EQ(h.line(1), "Amount? 12abc");
  EXPECT_EQ(h.line(2), "");
  EXPECT_EQ(h.line(3), "Redo from start");
  EXPECT_EQ(h.line(4), "Amount? $12");
  EXPECT_EQ(h.line(5), "");
  EXPECT_EQ(h.line(6), "Redo from start");
  EXPECT_EQ(h.line(7), "Amount?  -4.5");
  EXPECT_EQ(h.cursorRow(), 8);
}

TEST_F(ConsoleTest, ANumberBeyondSingleRangeShowsOverflowThenRedoFromStart) {
  h.keys.type("1E40{Enter}12{Enter}");
  const FieldValue value = h.console.inputField("Amount", FieldKind::Number);
  EXPECT_EQ(value.number, 12.0f);
  EXPECT_EQ(h.line(1), "Amount? 1E40");
  EXPECT_EQ(h.line(2), "");
  EXPECT_EQ(h.line(3), "Overflow");
  EXPECT_EQ(h.line(4), "Redo from start");
  EXPECT_EQ(h.line(5), "Amount? 12");
  EXPECT_EQ(h.cursorRow(), 6);
}

TEST_F(ConsoleTest, TheDatePromptFillsItsFirstLineExactly) {
  const std::string prompt =
      "Input system date (MM-DD-YYYY)...<ENTER> key by itself will input date from     "
      "clock/calendar card. ";
  ASSERT_EQ(prompt.size(), 101u);
  h.console.printText("x");
  h.console.endLine();
  h.keys.type("12-31-1990{Enter}");
  EXPECT_EQ(h.console.inputText(prompt), "12-31-1990");
  EXPECT_EQ(h.fullLine(2),
            "Input system date (MM-DD-YYYY)...<ENTER> key by itself will input date from     ");
  EXPECT_EQ(h.line(3), "clock/calendar card. ? 12-31-1990");
  EXPECT_EQ(h.cursorRow(), 4);
  EXPECT_EQ(h.cursorColumn(), 1);
}

TEST_F(ConsoleTest, APromptIsWrittenWithoutTheFittingTest) {
  h.console.printText(std::string(70, '.'));
  h.keys.type("ab{Enter}");
  EXPECT_EQ(h.console.inputText("Special filename"), "ab");
  EXPECT_EQ(h.line(1), std::string(70, '.') + "Special fi");
  EXPECT_EQ(h.line(2), "lename? ab");
}

TEST_F(ConsoleTest, RejectionsAtTheBottomScroll) {
  h.console.locate(24, 1);
  h.keys.type("1,5{Enter}7{Enter}");
  EXPECT_EQ(h.console.inputNumber("N"), 7.0f);
  EXPECT_EQ(h.line(20), "N? 1,5");
  EXPECT_EQ(h.line(21), "");
  EXPECT_EQ(h.line(22), "Redo from start");
  EXPECT_EQ(h.line(23), "N? 7");
  EXPECT_EQ(h.line(24), "");
  EXPECT_EQ(h.line(25), "");
  EXPECT_EQ(h.cursorRow(), 24);
}

// --- Drawings ---------------------------------------------------------------

// Logs the display's calls and the reads of keys in one sequence.
class CallLog : public Display, public KeySource {
 public:
  void show(Screen& screen) override {
    calls += "show ";
    // The marks are cleared on every show, so the screen starts collecting changes afresh for the
    // next one.
    screen.clearDirty();
  }
  void present() override { calls += "present "; }
  void beep() override { calls += "beep "; }
  std::string readKey(bool wait) override {
    calls += wait ? "wait " : "look ";
    // The call is logged before the key is taken from the script, which gives its place among the
    // display calls.
    return keys.readKey(wait);
  }
  testing::ScriptedKeys keys;
  std::string calls;
};

TEST(ConsoleDrawing, WhatWasWrittenIsPresentedBeforeEveryReadOfTheKeyboard) {
  CallLog log;
  // One object serves as both keyboard and display, so a single string holds the order of calls
  // across the two interfaces.
  Console console(log, log);
  log.keys.type("ab");
  console.printText("x");
  console.endLine();
  EXPECT_EQ(console.inkey(), "a");
  console.beep();
  EXPECT_EQ(console.waitKey(), "b");
  console.present();
  // The text and the line end are each shown but not yet presented. Each key read then presents
  // once before it looks or waits, and the beep causes no presenting of its own.
  EXPECT_EQ(log.calls, "show show present look beep present wait present ");
}

// A run of text is placed at once; it must leave every cell, the cursor and
// the change marks as writing its characters one by one does, across the
// pending column 81, the wrap and the scroll at line 24.
TEST(ScreenText, ARunWritesWhatItsCharactersWriteOneByOne) {
  // With a fixed seed, the same build and library repeat the same rounds, so a failure can be
  // reproduced.
  std::mt19937 random(0x5c12ee7);
  const auto below = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  for (int round = 0; round < 300; ++round) {
    Screen byRun;
    Screen byChar;
    for (int step = 0; step < 40; ++step) {
      switch (below(4)) {
        case 0: {
          const int row = 1 + below(Screen::kTextRows);
          // Reaches up to column 81, so that runs also start with a wrap already due.
          const int column = 1 + below(Screen::kPendingColumn);
          byRun.moveTo(row, column);
          byChar.moveTo(row, column);
          break;
        }
        case 1: {
          const auto attr = static_cast<Attribute>(below(256));
          byRun.setAttribute(attr);
          byChar.setAttribute(attr);
          break;
        }
        case 2:
          // One time in four both screens are cleared, and otherwise only their change marks are.
          // Runs thus start with marks present as well as absent, and the marks they add can be
          // told from older ones.
          if (below(4) == 0) {
            byRun.clear();
            byChar.clear();
          } else {
            byRun.clearDirty();
            byChar.clearDirty();
          }
          break;
        default: {
          // About a third of the texts have up to 199 characters, enough to wrap more than once,
          // and the rest at most 11. An empty text can occur too and must change nothing.
          std::string text(static_cast<std::size_t>(below(3) == 0 ? below(200) : below(12)), ' ');
          for (char& c : text) {
            // Gives codes from 32 to 231. Those above 127 may be negative as a char, which is why
            // the loop below converts each to an unsigned byte before writing it.
            c = static_cast<char>(32 + below(200));
          }
          byRun.putText(text);
          for (const char c : text) {
            byChar.putChar(static_cast<std::uint8_t>(c));
          }
        }
      }
      ASSERT_EQ(byRun.row(), byChar.row());
      ASSERT_EQ(byRun.column(), byChar.column());
      ASSERT_EQ(byRun.cursorMoved(), byChar.cursorMoved());
      // The changed rows' range bounds exactly the rows with a change mark.
      for (const Screen* screen : {&byRun, &byChar}) {
        // These starting values are also what a screen must report when no row has changed: a
        // first row beyond the last possible one and a last row of 0.
        int first = Screen::kRows + 1;
        int last = 0;
        for (int row = 1; row <= Screen::kRows; ++row) {
          const auto& span = screen->dirtyRows()[static_cast<std::size_t>(row)];
          // A row without changes has a first column greater than its last, so only rows with a
          // real span extend the range.
          if (span.first <= span.last) {
            first = std::min(first, row);
            last = std::max(last, row);
          }
        }
        ASSERT_EQ(screen->firstDirtyRow(), first);
        ASSERT_EQ(screen->lastDirtyRow(), last);
      }
      for (int row = 1; row <= Screen::kRows; ++row) {
        ASSERT_EQ(byRun.rowText(row), byChar.rowText(row)) << "row " << row;
        for (int column = 1; column <= Screen::kColumns; ++column) {
          // Compared cell by cell, because rowText above covers the characters but not their
          // colours.
          ASSERT_EQ(byRun.cell(row, column).attr, byChar.cell(row, column).attr);
        }
        const auto& run = byRun.dirtyRows()[static_cast<std::size_t>(row)];
        const auto& chars = byChar.dirtyRows()[static_cast<std::size_t>(row)];
        ASSERT_EQ(run.first, chars.first) << "row " << row;
        ASSERT_EQ(run.last, chars.last) << "row " << row;
      }
    }
  }
}

}  // namespace
}  // namespace meridux
