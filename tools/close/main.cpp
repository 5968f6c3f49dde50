#include <signal.h>

#include <iostream>
#include <string>
#include <vector>

#include "tools/close/close_program.h"

int main(int argc, char** argv) {
  // Past the file-size limit (ulimit -f) a write fails with a message
  // instead of ending the command half done.
  signal(SIGXFSZ, SIG_IGN);
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  return meridux::closing::runClose(args, std::cout, std::cerr);
}
