/*
 * Drives ErrorTrap with typed keys and compares the screen rows, the cursor and the keys left
 * over. The three codes with a message must wait for the user, and all others must leave screen
 * and keyboard as they were. Counting the pending keys shows that the trap takes no more input
 * than it needs.
 */
#include "menus/error_trap.h"

#include <gtest/gtest.h>

#include "tests/support/program_harness.h"

namespace meridux {
namespace {

using testing::ProgramHarness;

// The trap after a key echoed on the choice line, as the menu leaves it.
struct ErrorTrapTest : ::testing::Test {
  ProgramHarness h;
  void SetUp() override {
    h.io.console.locate(19, 1);
    h.io.console.printText("Your choice? -->B");
  }
  void handle(ErrorCode code) { ErrorTrap(h.session).handle(code); }
};

TEST_F(ErrorTrapTest, FileNotFoundAsksForEnterOnTheNextLines) {
  h.io.keys.type("{Enter}");
  handle(ErrorCode::FileNotFound);
  EXPECT_EQ(h.io.line(19), "Your choice? -->B");
  EXPECT_EQ(h.io.line(20), "Data file not found...<ENTER> to continue");
  EXPECT_EQ(h.io.line(21), "?");
  EXPECT_EQ(h.io.keys.pending(), 0u);
}

TEST_F(ErrorTrapTest, FileNotFoundFieldRefusesAWordAndTakesANumber) {
  h.io.keys.type("abc{Enter}5{Enter}x");
  handle(ErrorCode::FileNotFound);
  // The line end after "? 5" on line 24 scrolled the screen by one.
  EXPECT_EQ(h.io.line(19), "Data file not found...<ENTER> to continue");
  EXPECT_EQ(h.io.line(20), "? abc");
  EXPECT_EQ(h.io.line(21), "");
  EXPECT_EQ(h.io.line(22), "Redo from start");
  EXPECT_EQ(h.io.line(23), "? 5");
  EXPECT_EQ(h.io.cursorRow(), 24);
  EXPECT_EQ(h.io.keys.pending(), 1u);  // the x is left for the menu
}

TEST_F(ErrorTrapTest, FileNotFoundAtTheStartOfALineLeavesAnEmptyLine) {
  h.io.console.endLine();  // cursor at line 20, column 1
  h.io.keys.type("{Enter}");
  handle(ErrorCode::FileNotFound);
  EXPECT_EQ(h.io.line(20), "");
  EXPECT_EQ(h.io.line(21), "Data file not found...<ENTER> to continue");
  EXPECT_EQ(h.io.line(22), "?");
}

TEST_F(ErrorTrapTest, PrinterFaultsWaitForAnyKey) {
  for (ErrorCode code : {ErrorCode::DeviceFault, ErrorCode::OutOfPaper}) {
    ProgramHarness fresh;
    fresh.io.console.printText("last line shown");
    // The wait takes {Esc} alone, so the x must still be pending.
    fresh.io.keys.type("{Esc}x");
    ErrorTrap(fresh.session).handle(code);
    EXPECT_EQ(fresh.io.line(1), "last line shown");
    EXPECT_EQ(fresh.io.line(2), "Printer not available/ready...<ENTER> for return to menu");
    EXPECT_EQ(fresh.io.line(3), "");  // the key is not shown
    EXPECT_EQ(fresh.io.cursorRow(), 3);
    EXPECT_EQ(fresh.io.cursorColumn(), 1);
    EXPECT_EQ(fresh.io.keys.pending(), 1u) << errorNumber(code);
  }
}

TEST_F(ErrorTrapTest, EveryOtherCodeIsSilent) {
  const std::string before = h.io.dump();
  // A handler that waited for a key would swallow this x and fail the pending check.
  h.io.keys.type("x");
  for (const auto& info : kErrorCodes) {
    if (info.code == ErrorCode::FileNotFound || info.code == ErrorCode::DeviceFault ||
        info.code == ErrorCode::OutOfPaper) {
      continue;
    }
    handle(info.code);
    EXPECT_EQ(h.io.dump(), before) << info.name;
    EXPECT_EQ(h.io.cursorRow(), 19) << info.name;
    EXPECT_EQ(h.io.cursorColumn(), 18) << info.name;
    EXPECT_EQ(h.io.keys.pending(), 1u) << info.name;
  }
}

}  // namespace
}  // namespace meridux
