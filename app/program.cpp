#include "app/program.h"

#include <cstdio>
#include <exception>

#include "app/system_clock.h"
#include "console/backend/ncurses_terminal.h"
#include "console/backend/spooler_port.h"
#include "console/console.h"
#include "console/printer.h"
#include "datafile/posix_disk.h"
#include "menus/session.h"
#include "menus/start_up.h"

namespace meridux {

int runProgram() {
  try {
    NcursesTerminal terminal;
    Console console(terminal, terminal);
    SpoolerPort spooler;
    Printer printer(spooler);
    PosixDisk disk(".");
    SystemClock clock;
    Session session(console, printer, disk, clock);
    return startUp(session);
  } catch (const TerminalGone&) {
    // The terminal closed under the program: nothing left to show.
    return 1;
  } catch (const std::exception& e) {
    // The terminal is restored by now, so the message stays readable.
    std::fprintf(stderr, "meridux: %s\n", e.what());
    return 1;
  }
}

}  // namespace meridux
