/*
 * Reads the terminal's terminfo entry and turns it into the strings and functions the terminal
 * writer uses. One check runs before curses starts: it loads the entry by itself, tests it and
 * frees it again. The translation into capabilities works on the entry that is current when it is
 * called, so one must be loaded by then. Every string passes through the same lookup and loses its
 * padding marks on the way.
 */
#include "console/backend/terminfo.h"

#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace meridux {

const char* stringCapability(const char* name) {
  const char* value = ::tigetstr(name);
  // tigetstr gives null for a capability the terminal lacks and -1 for a name that is not a string
  // capability; both become null here.
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) {
    return nullptr;
  }
  return value;
}

void appendWithoutPadding(std::string& out, const char* capability) {
  if (capability == nullptr) {
    return;
  }
  const std::string_view text(capability);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '$' && i + 1 < text.size() && text[i + 1] == '<') {
      const auto close = text.find('>', i);
      if (close != std::string_view::npos) {
        // Moves to the closing bracket, and the loop then steps past it, so "ab$<5>c" becomes
        // "abc". A "$<" that is never closed is copied as it stands.
        i = close;
        continue;
      }
    }
    out.push_back(text[i]);
  }
}

std::string terminalProblem() {
  if (isatty(STDIN_FILENO) == 0) {
    return "standard input is not a terminal";
  }
  if (isatty(STDOUT_FILENO) == 0) {
    return "standard output is not a terminal";
  }
  const char* type = std::getenv("TERM");
  if (type == nullptr || *type == '\0') {
    return "TERM is not set, so the type of the terminal is unknown";
  }
  int status = 0;
  // Passing a status pointer makes setupterm return an error; without one it would print a message
  // and end the program.
  if (setupterm(type, STDOUT_FILENO, &status) != OK) {
    return std::string("the terminal type \"") + type + "\" is unknown";
  }
  // Has to be read before the entry is freed on the next line.
  const bool movesCursor = stringCapability("cup") != nullptr;
  del_curterm(cur_term);
  if (!movesCursor) {
    return std::string("the terminal (TERM=") + type + ") cannot move its cursor";
  }
  return {};
}

namespace {

std::string plain(const char* name) {
  std::string out;
  appendWithoutPadding(out, stringCapability(name));
  return out;
}

// A capability with numbers, or empty when the terminal lacks it.
std::string withNumbers(const char* capability, int a, int b = 0) {
  std::string out;
  if (capability != nullptr) {
    appendWithoutPadding(out, ::tiparm(capability, a, b));
  }
  return out;
}

}  // namespace

std::string ansiCursorTo(int row, int column) {
  return "\033[" + std::to_string(row + 1) + ';' + std::to_string(column + 1) + 'H';
}

TerminalCapabilities terminalCapabilities() {
  TerminalCapabilities caps;
  caps.autoMargins = ::tigetflag("am") > 0;
  caps.eatsNewline = ::tigetflag("xenl") > 0;
  caps.clearScreen = plain("clear");
  caps.attributesOff = plain("sgr0");
  caps.bold = plain("bold");
  caps.blink = plain("blink");
  caps.reverse = plain("rev");
  caps.audibleBell = stringCapability("bel") != nullptr ? plain("bel") : plain("flash");
  // tigetnum gives a negative number when the entry has no value, which becomes 0, an empty mask.
  caps.noColourVideo = std::max(0, ::tigetnum("ncv"));
  const char* cup = stringCapability("cup");
  if (cup != nullptr && std::string_view(cup) == kAnsiCursorTo) {
    // Nearly every terminal's: formatted here, where tiparm takes some
    // thousand instructions for each move not seen before.
    caps.cursorTo = ansiCursorTo;
  } else {
    // Keeps a pointer into the loaded entry, as the colour functions below do, so the entry must
    // stay loaded as long as these functions are used.
    caps.cursorTo = [cup](int row, int column) { return withNumbers(cup, row, column); };
  }

  const char* setaf = stringCapability("setaf");
  const char* setab = stringCapability("setab");
  const char* setf = stringCapability("setf");
  const char* setb = stringCapability("setb");
  if (setaf != nullptr && setab != nullptr) {
    caps.foreground = [setaf](int colour) { return withNumbers(setaf, colour); };
    caps.background = [setab](int colour) { return withNumbers(setab, colour); };
  } else if (setf != nullptr && setb != nullptr) {
    // The older strings count colours in the PC's order.
    caps.foreground = [setf](int colour) { return withNumbers(setf, cursesColour(colour)); };
    // The swap of red and blue is its own inverse, so it also leads from curses numbers back to
    // the PC's: blue, 4, is sent as 1.
    caps.background = [setb](int colour) { return withNumbers(setb, cursesColour(colour)); };
  }
  if (caps.foreground && has_colors() == TRUE) {
    caps.colours = std::max(0, ::tigetnum("colors"));
  }
  return caps;
}

}  // namespace meridux
