#include "console/backend/stop_signals.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "console/backend/signal_wake.h"
#include "console/signal_actions.h"

namespace meridux {

namespace {

constexpr std::array<int, 6> kFaultSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT};
// Every signal whose default action ends the program and that is not a fault
// of its own code: each would otherwise lose unsaved entries and leave the
// terminal raw. SIGKILL and SIGSTOP cannot be caught; SIGXFSZ is left to the
// save, which must see a write fail instead.
constexpr std::array<int, 11> kStopSignals = {SIGTERM,   SIGHUP,  SIGINT,  SIGQUIT,
                                              SIGUSR1,   SIGUSR2, SIGALRM, SIGXCPU,
                                              SIGVTALRM, SIGPROF, SIGPWR};

// What a fault handler needs, prepared beforehand so that the handler itself
// only calls write, tcsetattr, sigaction and raise.
struct FaultRestore {
  std::array<char, 256> bytes{};
  volatile sig_atomic_t length = 0;
  termios shellModes{};
  volatile sig_atomic_t haveShellModes = 0;
  int fd = STDOUT_FILENO;
};
FaultRestore gRestore;

constexpr std::size_t kHandledSignals = kFaultSignals.size() + kStopSignals.size() + 1;
SignalActions<kHandledSignals> gActions;

volatile sig_atomic_t gStopSignal = 0;
// Written by the stop handler so that a wait in poll wakes at once, whenever
// the signal comes.
SignalWake gWake;

// Whether the kernel raised the signal for the instruction that runs: on
// return it runs again and faults again, now with the fault in view of what
// handles it next. A breakpoint does not repeat, and a sent signal has no
// instruction to repeat: those are raised again.
bool repeatsOnReturn(int signal, const siginfo_t* info) {
  return info != nullptr && info->si_code > 0 && signal != SIGTRAP && signal != SIGABRT;
}

extern "C" void restoreTerminalAndDie(int signal, siginfo_t* info, void*) {
  if (gRestore.length > 0) {
    const ssize_t ignored =
        ::write(gRestore.fd, gRestore.bytes.data(), static_cast<std::size_t>(gRestore.length));
    (void)ignored;
  }
  if (gRestore.haveShellModes != 0) {
    ::tcsetattr(gRestore.fd, TCSANOW, &gRestore.shellModes);
  }
  if (const struct sigaction* previous = gActions.previous(signal)) {
    ::sigaction(signal, previous, nullptr);
  }
  if (repeatsOnReturn(signal, info)) {
    return;
  }
  ::raise(signal);
}

extern "C" void noteStopSignal(int signal) {
  const int saved = errno;
  if (gStopSignal == 0) {
    gStopSignal = signal;
  }
  gWake.wake();
  errno = saved;
}

extern "C" void ignoreBrokenPipe(int) {}

void installHandler(std::size_t i, int signal, struct sigaction action) {
  sigemptyset(&action.sa_mask);
  gActions.install(i, signal, action);
}

}  // namespace

std::span<const int> stopSignals() {
  return kStopSignals;
}

std::span<const int> faultSignals() {
  return kFaultSignals;
}

void installSignalHandlers(int terminal) {
  gRestore.fd = terminal;
  gRestore.haveShellModes = tcgetattr(terminal, &gRestore.shellModes) == 0 ? 1 : 0;
  gStopSignal = 0;
  gWake.open();
  std::size_t i = 0;
  for (int signal : kFaultSignals) {
    struct sigaction action {};
    action.sa_sigaction = restoreTerminalAndDie;
    // Not blocked in its own handler: the signal raised again there must
    // end the program at once.
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    installHandler(i, signal, action);
    ++i;
  }
  for (int signal : kStopSignals) {
    struct sigaction action {};
    action.sa_handler = noteStopSignal;
    action.sa_flags = SA_RESTART;
    installHandler(i, signal, action);
    ++i;
  }
  struct sigaction action {};
  action.sa_handler = ignoreBrokenPipe;
  action.sa_flags = SA_RESTART;
  installHandler(i, SIGPIPE, action);
}

void setFaultRestoreBytes(std::string_view bytes) {
  gRestore.length = 0;
  const std::size_t length = std::min(bytes.size(), gRestore.bytes.size());
  std::memcpy(gRestore.bytes.data(), bytes.data(), length);
  // Set last: a handler running meanwhile sees either nothing or all of it.
  gRestore.length = static_cast<sig_atomic_t>(length);
}

void forgetTerminalModes() {
  gRestore.haveShellModes = 0;
}

int removeSignalHandlers() {
  gActions.restore();
  gRestore.length = 0;
  gRestore.haveShellModes = 0;
  gWake.close();
  const int signal = gStopSignal;
  gStopSignal = 0;
  return signal;
}

int stopSignal() {
  return gStopSignal;
}

int stopWakeDescriptor() {
  return gWake.readEnd;
}

void drainStopWake() {
  gWake.drain();
}

void endByStopSignal(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
  std::_Exit(128 + signal);
}

}  // namespace meridux
