#include "console/backend/stop_signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>

namespace meridux {
namespace {

// Runs the body in a child process, which must end by itself; its wait
// status. A body that returns ends the child with its value.
int inChild(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    // Signals that dump core must not leave core files behind.
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
    _exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

std::string describe(int status) {
  if (WIFSIGNALED(status)) {
    return std::string("ended by ") + strsignal(WTERMSIG(status));
  }
  return "exit status " + std::to_string(WEXITSTATUS(status));
}

bool readable(int fd) {
  pollfd look{fd, POLLIN, 0};
  return poll(&look, 1, 0) == 1 && (look.revents & POLLIN) != 0;
}

// Every signal whose default would end the program on the spot, other than
// a fault of its own code, is a request to stop.
constexpr int kStops[] = {SIGTERM, SIGHUP,  SIGINT,    SIGQUIT, SIGUSR1, SIGUSR2,
                          SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF, SIGPWR};

TEST(StopSignalsTest, AStopIsNotedWakesTheWaitAndEndsTheProcessByItself) {
  for (int signal : kStops) {
    SCOPED_TRACE(strsignal(signal));
    const int status = inChild([signal] {
      installSignalHandlers(-1);
      if (stopSignal() != 0 || readable(stopWakeDescriptor())) {
        return 10;
      }
      ::raise(signal);
      // The program goes on: the mark waits for the flow to take it.
      if (stopSignal() != signal) {
        return 11;
      }
      if (!readable(stopWakeDescriptor())) {
        return 12;
      }
      drainStopWake();
      if (readable(stopWakeDescriptor()) || stopSignal() != signal) {
        return 13;
      }
      // A second signal does not replace the first.
      ::raise(signal == SIGTERM ? SIGINT : SIGTERM);
      if (removeSignalHandlers() != signal || stopSignal() != 0) {
        return 14;
      }
      endByStopSignal(signal);
    });
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << describe(status);
  }
}

TEST(StopSignalsTest, ASignalIgnoredBeforehandStaysIgnored) {
  const int status = inChild([] {
    // As under nohup.
    ::signal(SIGHUP, SIG_IGN);
    installSignalHandlers(-1);
    ::raise(SIGHUP);
    const int noted = stopSignal();
    removeSignalHandlers();
    struct sigaction now {};
    sigaction(SIGHUP, nullptr, &now);
    return noted == 0 && now.sa_handler == SIG_IGN ? 0 : 1;
  });
  EXPECT_EQ(status, 0) << describe(status);
}

// A real fault of each kind that the kernel raises for the instruction
// itself; the handler must let it happen again rather than return into it.
void touchForbiddenPage() {
  void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  *static_cast<volatile char*>(page) = 1;
}
void readPastTheEndOfAMappedFile() {
  char name[] = "/tmp/meridux-bus-XXXXXX";
  const int fd = mkstemp(name);
  unlink(name);
  void* page = mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0);
  (void)*static_cast<volatile char*>(page);
}
void runAnIllegalInstruction() {
  __builtin_trap();
}

TEST(StopSignalsTest, AFaultRestoresTheTerminalThenEndsByItsSignal) {
  const struct {
    int signal;
    void (*fault)();  // null: the signal is sent
  } cases[] = {
      {SIGSEGV, nullptr},
      {SIGBUS, nullptr},
      {SIGFPE, nullptr},
      {SIGILL, nullptr},
      {SIGTRAP, nullptr},
      {SIGABRT, nullptr},
      {SIGSEGV, touchForbiddenPage},
      {SIGBUS, readPastTheEndOfAMappedFile},
      {SIGILL, runAnIllegalInstruction},
  };
  const std::string restore = "\033[?1049l\033[?25h";
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.fault != nullptr ? ", a real fault" : ""));
    int controller = -1;
    int terminal = -1;
    ASSERT_EQ(openpty(&controller, &terminal, nullptr, nullptr, nullptr), 0);
    termios shell{};
    ASSERT_EQ(tcgetattr(terminal, &shell), 0);
    ASSERT_NE(shell.c_lflag & ICANON, 0u);
    const int status = inChild([&] {
      // What comes after the handler is the default action, not a
      // sanitizer's report.
      ::signal(c.signal, SIG_DFL);
      installSignalHandlers(terminal);
      setFaultRestoreBytes(restore);
      termios raw = shell;
      cfmakeraw(&raw);
      tcsetattr(terminal, TCSANOW, &raw);
      if (c.fault != nullptr) {
        c.fault();
      } else {
        ::raise(c.signal);
      }
      return 20;
    });
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << describe(status);
    termios after{};
    ASSERT_EQ(tcgetattr(terminal, &after), 0);
    EXPECT_EQ(after.c_lflag, shell.c_lflag);
    EXPECT_EQ(after.c_iflag, shell.c_iflag);
    EXPECT_EQ(after.c_oflag, shell.c_oflag);
    fcntl(controller, F_SETFL, O_NONBLOCK);
    char written[64] = {};
    const ssize_t n = read(controller, written, sizeof written);
    EXPECT_EQ(std::string(written, n > 0 ? static_cast<std::size_t>(n) : 0u), restore);
    close(terminal);
    close(controller);
  }
}

}  // namespace
}  // namespace meridux
