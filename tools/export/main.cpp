#include <signal.h>

#include <iostream>
#include <string>
#include <vector>

#include "datafile/temporary_files.h"
#include "tools/export/export_program.h"

int main(int argc, char** argv) {
  // Past the file-size limit (ulimit -f) a write fails with EFBIG and the
  // export fails with a message, its older output whole, instead of dying.
  signal(SIGXFSZ, SIG_IGN);
  meridux::removeTemporariesOnSignal();
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  return meridux::exporter::runExport(args, std::cout, std::cerr);
}
