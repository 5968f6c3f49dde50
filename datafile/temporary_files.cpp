/*
 * Keeps up to eight file paths in fixed slots that a signal handler can read without allocating. A
 * slot goes from 0 to 1 while its path is copied, to 2 once the handler may unlink it, and back to
 * 0 when it is forgotten. The handler passes over slots in state 1, whose path may be half copied.
 */
#include "datafile/temporary_files.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "console/signal_actions.h"

namespace meridux {

namespace {

struct Slot {
  // 0 free, 1 being written, 2 a path the handler may remove.
  std::atomic<int> state{0};
  char path[PATH_MAX];
};

std::array<Slot, 8> gSlots;

constexpr std::array<int, 3> kSignals = {SIGHUP, SIGINT, SIGTERM};
SignalActions<kSignals.size()> gActions;

extern "C" void removeTemporaries(int sig) {
  const int saved = errno;
  for (Slot& slot : gSlots) {
    if (slot.state.load() == 2) {
      ::unlink(slot.path);
    }
  }
  errno = saved;
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

}  // namespace

void noteTemporary(const char* path) {
  if (std::strlen(path) >= PATH_MAX) {
    return;
  }
  for (Slot& slot : gSlots) {
    int expected = 0;
    if (slot.state.compare_exchange_strong(expected, 1)) {
      std::strcpy(slot.path, path);
      slot.state.store(2);
      return;
    }
  }
}

void forgetTemporary(const char* path) {
  for (Slot& slot : gSlots) {
    int expected = 2;
    if (slot.state.load() == 2 && std::strcmp(slot.path, path) == 0 &&
        slot.state.compare_exchange_strong(expected, 1)) {
      slot.state.store(0);
      return;
    }
  }
}

void removeTemporariesOnSignal() {
  struct sigaction action {};
  action.sa_handler = removeTemporaries;
  // Blocks other signals during the removal; the signal raised again there waits until the handler
  // returns.
  sigfillset(&action.sa_mask);
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    gActions.install(i, kSignals[i], action);
  }
}

}  // namespace meridux
