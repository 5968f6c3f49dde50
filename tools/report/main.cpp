/*
 * Passes the command-line arguments, without the program's name, to runReport and returns its
 * result as the exit status.
 */
#include <iostream>
#include <string>
#include <vector>

#include "tools/companion/output_file.h"
#include "tools/report/report_program.h"

int main(int argc, char** argv) {
  meridux::companion::prepareForWrites();
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  return meridux::report::runReport(args, std::cout, std::cerr);
}
