/*
 * Passes the arguments after the program name and the standard streams to runClose and returns its
 * exit status.
 */
#include <iostream>
#include <string>
#include <vector>

#include "tools/close/close_program.h"
#include "tools/companion/output_file.h"

int main(int argc, char** argv) {
  meridux::companion::prepareForWrites();
  // Has to come before the first output on the standard streams.
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  return meridux::closing::runClose(args, std::cout, std::cerr);
}
