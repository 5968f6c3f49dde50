#pragma once

namespace meridux {

// The program on the real terminal, printer spooler, file system and clock.
// Returns the process exit status: 0 after the exit command, 1 when start-up
// fails or the terminal goes away. When the terminal goes away or a stop
// signal (SIGTERM, SIGHUP, SIGINT and the others of
// console/backend/stop_signals.h) comes with entries unsaved, while waiting
// for a key or for the printer spooler, they are written to a new rescue
// file (RESCUE01.HOM and on) in the current directory, or else in the home
// directory, and once the terminal is restored a line on standard error says
// where they went; after a signal the program then ends by that signal.
int runProgram();

}  // namespace meridux
