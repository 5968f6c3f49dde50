/*
 * Looks up the signal's present action, then replaces it in a second call.
 */
#include "console/signal_actions.h"

namespace meridux {

bool installUnlessIgnored(int signal, const struct sigaction& action, struct sigaction& previous) {
  struct sigaction current {};
  ::sigaction(signal, nullptr, &current);
  // With SA_SIGINFO the handler is in sa_sigaction, so sa_handler is not to be read.
  if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_IGN) {
    return false;
  }
  return ::sigaction(signal, &action, &previous) == 0;
}

}  // namespace meridux
