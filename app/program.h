#pragma once

namespace meridux {

// The program on the real terminal, printer spooler, file system and clock.
// Returns the process exit status.
int runProgram();

}  // namespace meridux
