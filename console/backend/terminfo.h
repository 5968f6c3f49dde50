#pragma once

#include <string>
#include <string_view>

#include "console/backend/terminal_writer.h"

namespace meridux {

// The terminal's terminfo entry, as curses has loaded it.

// A string capability, or null when the terminal has none.
const char* stringCapability(const char* name);

// Appends a capability string without its padding ("$<5>"), which only
// tputs understands; nothing for null.
void appendWithoutPadding(std::string& out, const char* capability);

// Why the program cannot run its screen here, checked before curses starts:
// standard input or output is not a terminal, the terminal type is unknown,
// or it cannot move its cursor. Empty when all is well.
std::string terminalProblem();

// The cursor address of ANSI terminals, and the bytes it gives for a row
// and a column counted from 0, as tiparm gives them.
inline constexpr std::string_view kAnsiCursorTo = "\033[%i%p1%d;%p2%dH";
std::string ansiCursorTo(int row, int column);

// What the terminal writer needs, from the current terminal's entry.
TerminalCapabilities terminalCapabilities();

}  // namespace meridux
