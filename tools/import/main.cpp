#include <signal.h>

#include <iostream>
#include <string>
#include <vector>

#include "datafile/temporary_files.h"
#include "tools/import/import_program.h"

int main(int argc, char** argv) {
  // Past the file-size limit (ulimit -f) a write fails with EFBIG and the
  // import fails with a message, every file as it was, instead of dying.
  signal(SIGXFSZ, SIG_IGN);
  meridux::removeTemporariesOnSignal();
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  return meridux::importer::runImport(args, std::cout, std::cerr);
}
