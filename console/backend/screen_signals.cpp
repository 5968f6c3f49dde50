/*
 * Turns terminal resizes and suspend requests into one repaint mark plus a byte in a wake pipe,
 * which the ordinary flow picks up through wakeDescriptor and takeRepaint. Handlers can reach no
 * object, so the state they share with the class lives in file-level variables. prepareSuspension
 * fills in the bytes and terminal modes beforehand; until it has run, a suspension stops and
 * resumes the program without touching the terminal.
 */
#include "console/backend/screen_signals.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "console/backend/signal_wake.h"
#include "console/signal_actions.h"

namespace meridux {

namespace {

// Prepared outside the handlers, so that they only call write, tcsetattr,
// sigaction, sigprocmask and raise.
struct Suspension {
  int fd = -1;
  termios shellModes{};
  termios programModes{};
  std::array<char, 256> leave{};
  std::size_t leaveLength = 0;
  std::array<char, 256> enter{};
  std::size_t enterLength = 0;
};
Suspension gSuspension;
volatile sig_atomic_t gSuspensionReady = 0;

volatile sig_atomic_t gRepaint = 0;
SignalWake gWake;

struct sigaction gPreviousResize {};
struct sigaction gPreviousSuspend {};
bool gResizeInstalled = false;
bool gSuspendInstalled = false;

void writeAll(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, bytes, length);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return;
    }
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
}

// errno is put back because the wake's write may change it while the interrupted code has yet to
// read its own.
extern "C" void noteResize(int) {
  const int saved = errno;
  gRepaint = 1;
  gWake.wake();
  errno = saved;
}

extern "C" void suspendScreen(int signal) {
  const int saved = errno;
  // Read once, so that the terminal is taken up again exactly when it was given back.
  const bool ready = gSuspensionReady != 0;
  if (ready) {
    writeAll(gSuspension.fd, gSuspension.leave.data(), gSuspension.leaveLength);
    ::tcsetattr(gSuspension.fd, TCSANOW, &gSuspension.shellModes);
  }
  // Stop by the signal's own action, as if nothing had caught it.
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction mine {};
  ::sigaction(signal, &stop, &mine);
  // The signal being handled is blocked while its handler runs, so raise alone would leave it
  // pending. Unblocking it makes the program stop inside raise, and the lines after it run only
  // once it is continued.
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigset_t before;
  ::sigprocmask(SIG_UNBLOCK, &only, &before);
  ::raise(signal);
  // Continued.
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  ::sigaction(signal, &mine, nullptr);
  if (ready) {
    ::tcsetattr(gSuspension.fd, TCSANOW, &gSuspension.programModes);
    writeAll(gSuspension.fd, gSuspension.enter.data(), gSuspension.enterLength);
  }
  gRepaint = 1;
  gWake.wake();
  errno = saved;
}

bool install(int signal, void (*handler)(int), struct sigaction& previous) {
  struct sigaction action {};
  action.sa_handler = handler;
  // Interrupted reads and writes resume by themselves; poll still returns with EINTR.
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  return installUnlessIgnored(signal, action, previous);
}

// Keeps at most 256 bytes: a string of 300 gives its first 256, and the returned length is what
// the handler writes.
std::size_t copyInto(std::array<char, 256>& to, const std::string& from) {
  const std::size_t length = std::min(from.size(), to.size());
  std::memcpy(to.data(), from.data(), length);
  return length;
}

}  // namespace

ScreenSignals::ScreenSignals() {
  // The mark is cleared and the pipe opened before the handlers go in, so that the first signal
  // finds both ready.
  gRepaint = 0;
  gWake.open();
  gResizeInstalled = install(SIGWINCH, noteResize, gPreviousResize);
  gSuspendInstalled = install(SIGTSTP, suspendScreen, gPreviousSuspend);
}

ScreenSignals::~ScreenSignals() {
  // Handlers go before the pipe they write to, and only where this object installed them.
  if (gSuspendInstalled) {
    ::sigaction(SIGTSTP, &gPreviousSuspend, nullptr);
    gSuspendInstalled = false;
  }
  if (gResizeInstalled) {
    ::sigaction(SIGWINCH, &gPreviousResize, nullptr);
    gResizeInstalled = false;
  }
  gSuspensionReady = 0;
  gWake.close();
}

void ScreenSignals::prepareSuspension(int fd,
                                      const termios& shellModes,
                                      const termios& programModes,
                                      const std::string& leave,
                                      const std::string& enter) {
  // Lowered while the fields change, so that a handler never uses half-copied modes or bytes.
  gSuspensionReady = 0;
  gSuspension.fd = fd;
  gSuspension.shellModes = shellModes;
  gSuspension.programModes = programModes;
  gSuspension.leaveLength = copyInto(gSuspension.leave, leave);
  gSuspension.enterLength = copyInto(gSuspension.enter, enter);
  // Set last: a handler running meanwhile sees either nothing or all of it.
  gSuspensionReady = 1;
}

int ScreenSignals::wakeDescriptor() const {
  return gWake.readEnd;
}

// Signals are not counted: three resizes between two calls give one true, then false.
bool ScreenSignals::takeRepaint() {
  if (gRepaint == 0) {
    return false;
  }
  gRepaint = 0;
  gWake.drain();
  return true;
}

}  // namespace meridux
