/*
 * Hands the arguments after the program's name to handleArguments and starts runProgram only when
 * no status comes back.
 */
#include <iostream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/program.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (const std::optional<int> status = meridux::handleArguments(args, std::cout, std::cerr)) {
    return *status;
  }
  return meridux::runProgram();
}
