/*
 * Compares the cursor addresses that the program formats itself with those of tiparm, first for
 * the ANSI string alone and then for the real entries of several terminal types. It needs no
 * terminal, but those types must be in the system's terminfo database.
 */
#include "console/backend/terminfo.h"

#define NCURSES_NOMACROS
#include <curses.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <term.h>
#include <unistd.h>

#include <string>

namespace meridux {
namespace {

std::string tiparmWithoutPadding(const char* capability, int row, int column) {
  std::string out;
  appendWithoutPadding(out, ::tiparm(capability, row, column));
  return out;
}

TEST(AnsiCursorTest, GivesWhatTiparmGives) {
  const std::string cup(kAnsiCursorTo);
  // The range takes in negative numbers and results of one to three digits, including the steps
  // from 9 to 10 and from 99 to 100.
  for (int row = -2; row <= 300; ++row) {
    for (int column = -2; column <= 300; ++column) {
      ASSERT_EQ(ansiCursorTo(row, column), tiparmWithoutPadding(cup.c_str(), row, column))
          << row << ", " << column;
    }
  }
}

// Whichever form the entry's cursor address has (the ANSI one, with padding,
// or a character code per number), the writer's moves are the entry's own.
TEST(TerminalCapabilitiesTest, CursorMovesAreTheEntrysOwnForEachType) {
  for (const char* type : {"xterm-256color", "linux", "screen", "vt100", "vt52"}) {
    SCOPED_TRACE(type);
    // setupterm wants a file descriptor, and this one serves without a terminal being attached.
    const int fd = ::open("/dev/null", O_WRONLY);
    ASSERT_GE(fd, 0);
    int status = 0;
    ASSERT_EQ(::setupterm(type, fd, &status), OK);
    const char* cup = stringCapability("cup");
    ASSERT_NE(cup, nullptr);
    // Its functions may point into the loaded entry, so they are used only before del_curterm.
    const TerminalCapabilities caps = terminalCapabilities();
    for (int row = 0; row < 25; ++row) {
      for (int column = 0; column < 81; ++column) {
        ASSERT_EQ(caps.cursorTo(row, column), tiparmWithoutPadding(cup, row, column))
            << row << ", " << column;
      }
    }
    ::del_curterm(cur_term);
    ::close(fd);
  }
}

}  // namespace
}  // namespace meridux
