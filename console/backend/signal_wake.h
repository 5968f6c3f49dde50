#pragma once

#include <signal.h>

namespace meridux {

// A pipe that a signal handler writes a byte to, so that a wait in poll
// wakes at once whenever the signal comes, without a timeout.
struct SignalWake {
  int readEnd = -1;  // -1 when there is none
  volatile sig_atomic_t writeEnd = -1;

  // Non-blocking, closed on exec.
  void open();
  void close();
  // Safe in a signal handler; the caller keeps errno.
  void wake() const;
  // Empties the pipe.
  void drain() const;
};

}  // namespace meridux
