/*
 * Starts the reconciliation program: it gathers the arguments, notes whether a person is at a
 * terminal, and passes runReconcile a function that opens the marking screen on demand. Exceptions
 * that escape become a message and an exit code.
 */
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "console/backend/ncurses_terminal.h"
#include "console/console.h"
#include "tools/companion/output_file.h"
#include "tools/reconcile/marking_screen.h"
#include "tools/reconcile/reconcile_program.h"

namespace {

// The marking screen on the real terminal, which is restored when it ends.
bool markOnTerminal(const meridux::Register& reg,
                    std::vector<meridux::reconcile::Mark>& marks,
                    std::optional<meridux::Decimal>& statement,
                    const meridux::reconcile::MarkingContext& context) {
  // Declared before the console that refers to it, so it is destroyed after it, on an exception
  // too.
  meridux::NcursesTerminal terminal;
  meridux::Console console(terminal, terminal);
  return meridux::reconcile::runMarkingScreen(console, reg, marks, statement, context) !=
         meridux::reconcile::ScreenEnd::Discarded;
}

}  // namespace

int main(int argc, char** argv) {
  meridux::companion::prepareForWrites();
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  meridux::reconcile::Environment env;
  // Both standard input and output must be terminals; a pipe or file on either side turns this
  // off.
  env.onTerminal = ::isatty(0) == 1 && ::isatty(1) == 1;
  env.marking = markOnTerminal;
  try {
    return meridux::reconcile::runReconcile(args, std::cout, std::cerr, env);
  } catch (const std::exception& e) {
    // The terminal could not be opened, or went away.
    std::cerr << "meridux-reconcile: " << e.what() << "\n";
    return meridux::reconcile::kExitBadInput;
  }
}
