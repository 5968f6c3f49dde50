#include "app/program.h"

#include <cstdio>
#include <exception>

#include "app/system_clock.h"
#include "console/backend/ncurses_terminal.h"
#include "console/backend/spooler_port.h"
#include "console/console.h"
#include "console/printer.h"
#include "datafile/commands/rescue_file.h"
#include "datafile/posix_disk.h"
#include "menus/main/start_up.h"
#include "menus/session.h"

namespace meridux {

namespace {

// The terminal has gone or the program was told to stop: entries that would
// be lost go to a rescue file. Nothing is shown; the terminal may be gone.
void rescue(Session& session) {
  try {
    rescueUnsavedData(session);
  } catch (const ErrorCondition&) {
    // No file could be written (a full or read-only disk): nothing is left
    // to try, and no one to tell.
  }
}

}  // namespace

// The terminal is built first, so that it is destroyed last: after a stop
// signal its destructor restores the screen and ends the program by that
// signal, once the rescue file is on the disk.
int runProgram() {
  try {
    NcursesTerminal terminal;
    Console console(terminal, terminal);
    SpoolerPort spooler;
    Printer printer(spooler);
    PosixDisk disk(".");
    SystemClock clock;
    Session session(console, printer, disk, clock);
    try {
      return startUp(session);
    } catch (const TerminalGone&) {
      rescue(session);
      // The terminal closed under the program: nothing left to show.
      return 1;
    }
  } catch (const std::exception& e) {
    // The terminal is restored by now, so the message stays readable.
    std::fprintf(stderr, "meridux: %s\n", e.what());
    return 1;
  }
}

}  // namespace meridux
