// meridux-reconcile but its marking screen, for the link test
// (tests/link/screen_free.sh): its library is linked in whole, used or not,
// and without meridux_core, so that no part of it can call screen code.
#include <iostream>
#include <string>
#include <vector>

#include "tools/reconcile/reconcile_program.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return meridux::reconcile::runReconcile(args, std::cout, std::cerr, {});
}
