#include "menus/main/main_menu.h"

#include <new>

#include "console/error_code.h"
#include "console/number_text.h"
#include "menus/control.h"
#include "menus/error_trap.h"
#include "menus/key_chooser.h"
#include "menus/screen_colours.h"

namespace meridux {

namespace {

// Lines 11 to 17: up to three items each, a zone apart. An empty item is no
// item at all (lines 14 and 15 have two); the blanks of line 16 are an item.
constexpr std::string_view kKeyRows[][3] = {
    {"    *DATA*", "      *LIST*", "                *Functions*"},
    {"   A> Entry", "   G> By period", "@> System Date"},
    {"   B> Load", "   H> By account", "0> Screen Colors"},
    {"   C> Save", "   I> By name", ""},
    {"   D> Change", "   J> All entries", ""},
    {"   E> Summary", "   K> Accounts", "                "},
    {"   F> Sort", "   L> Directory", "X> Exit Program"},
};

void emptyLine(Console& con) {
  con.printText("");
  con.endLine();
}

// The stored colours are checked before they are stored, so the fallback only
// matters if that ever changes: bad colours must never reach setColour here,
// where every showing of the menu would fail again.
void applyColoursInForce(Session& s) {
  ScreenColours c = coloursInForce(s.state);
  if (!validForeground(c.foreground) || !validBackground(c.background)) {
    s.state.textColour = 7.0f;
    s.state.backgroundColour = 0.0f;
    c = {7, 0};
  }
  s.console.setColour(c.foreground, c.background);
}

// Lines 1 to 10: the title, the dates, the file, the status and the balance.
void drawStatusBlock(Session& s) {
  Console& con = s.console;
  const AppState& st = s.state;
  const int text = coloursInForce(st).foreground;
  const int highlight = highlightInForce(st);

  con.printText("   Meridux   ");
  con.printText(st.ownerHeading);
  con.endLine();
  con.printText(s.horizontalRule);
  con.endLine();
  con.printText("System Date: ");
  con.printText(st.systemDate);
  con.printText("         File Date: ");
  con.printText(st.fileDate);
  con.endLine();
  emptyLine(con);

  con.printText(" Current file in memory is [");
  con.printText(st.fileName);
  con.printText("]   ");
  con.setColour(highlight);
  con.printNumber(static_cast<float>(s.reg.count));
  con.setColour(text);
  con.printText(" items in this file");
  con.endLine();
  emptyLine(con);

  con.printText("Status of current data in memory:  ");
  con.setColour(highlight);
  con.printText(statusLabel(st.status));
  con.endLine();
  applyColoursInForce(s);
  emptyLine(con);

  con.printText("Checkbook balance $");
  con.setColour(highlight);
  con.printUsing(kBalancePicture, st.balance);
  con.setColour(text);
  con.printText("   (Updates with E> SUMMARY function)");
  con.endLine();
  con.printText(s.horizontalRule);
  con.endLine();
}

void drawKeyRows(Console& con) {
  for (const auto& row : kKeyRows) {
    for (std::size_t i = 0; i < 3 && !row[i].empty(); ++i) {
      if (i > 0) {
        con.nextZone();
      }
      con.printText(row[i]);
    }
    con.endLine();
  }
}

void drawMainMenu(Session& s) {
  applyColoursInForce(s);
  s.console.clear();
  drawStatusBlock(s);
  drawKeyRows(s.console);
}

// Files are read and written whole, so the printer's job is the only thing
// a command can leave open. It is closed last so that a printer failure
// still leaves the working values reset. When the previous showing already
// failed, a second failure of the same job is dropped: the trap would bring
// the menu back to it without end.
void resetWorkingValues(Session& s, bool afterMenuFailure) {
  s.listing.reset();
  s.hardcopy = HardcopyMode::Off;
  if (!afterMenuFailure) {
    s.printer.closeJob();
    return;
  }
  try {
    s.printer.closeJob();
  } catch (const ErrorCondition&) {
  }
}

int showMenu(Session& s, bool afterMenuFailure) {
  resetWorkingValues(s, afterMenuFailure);
  try {
    drawMainMenu(s);
  } catch (const ErrorCondition&) {
    // Whatever failed would fail on every showing; white on black always draws.
    s.state.textColour = 7.0f;
    s.state.backgroundColour = 0.0f;
    throw;
  }
  return KeyChooser(s).choose(kMainMenuKeys, ChooserPrompt::With);
}

// Asks until the colour is one setColour takes: a stored colour out of range
// would make every later screen fail.
float askColour(Session& s, std::string_view prompt, bool (*valid)(int)) {
  for (;;) {
    const float value = s.console.inputNumber(prompt);
    if (valid(colourNumber(value))) {
      return value;
    }
    s.console.beep();
  }
}

// The trap itself may end early; whatever it raises still ends in the loop,
// never in a second trap.
void recover(Session& s, ErrorCode code) {
  try {
    ErrorTrap(s).handle(code);
  } catch (const ShowMainMenu&) {
  } catch (const ErrorCondition&) {
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace

void runMainMenu(Session& s) {
  runMainMenu(s, mainMenuCommands());
}

void runMainMenu(Session& s, const MenuCommands& commands) {
  bool menuFailed = false;
  for (;;) {
    bool chosen = false;
    try {
      const int choice = showMenu(s, menuFailed);
      chosen = true;
      menuFailed = false;
      commands[static_cast<std::size_t>(choice - 1)](s);
    } catch (const ShowMainMenu&) {
    } catch (const ErrorCondition& e) {
      menuFailed = !chosen;
      recover(s, e.code());
    } catch (const std::bad_alloc&) {
      // Memory that ran out inside a command is an error condition like any
      // other: the command is abandoned and the register stays in memory,
      // where the user can still save it.
      menuFailed = !chosen;
      recover(s, ErrorCode::OutOfMemory);
    } catch (const ExitProgram&) {
      return;
    }
  }
}

int showMainMenu(Session& s) {
  return showMenu(s, false);
}

void screenColours(Session& s) {
  s.console.endLine();
  s.state.textColour = askColour(s, "Text color", validForeground);
  s.state.backgroundColour = askColour(s, "Background color", validBackground);
  applyColoursInForce(s);
}

void exitProgram(Session& s) {
  Console& con = s.console;
  con.clear();
  if (hasUnsavedData(s.state.status)) {
    con.printText("     FILE SHOULD BE SAVED");
    con.endLine();
    con.printText(" UPDATES & CHANGES WILL BE LOST");
    con.endLine();
    KeyChooser(s).waitAnyKey();
    s.state.status = StatusText::SaveFile;
    return;
  }
  con.setColour(7, 0);
  con.clear();
  throw ExitProgram{};
}

}  // namespace meridux
