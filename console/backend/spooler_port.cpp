#include "console/backend/spooler_port.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <thread>

#include "console/backend/stop_signals.h"
#include "console/error_code.h"

extern char** environ;

namespace meridux {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr const char* kSpooler = "lp";
// The title of a copy that no command named.
constexpr const char* kDefaultTitle = "Meridux";
// How long lp has to end after it is told to, before it is killed.
constexpr milliseconds kEndGrace{200};
// How often the wait for lp looks again: often where the system cannot say
// when lp ends, and now and then where it can, in case a wake-up is missed.
constexpr milliseconds kLookInterval{50};
constexpr milliseconds kLookAgain{250};

std::string searchPath() {
  if (const char* path = std::getenv("PATH")) {
    return path;
  }
  // What a shell searches when PATH is not set.
  const std::size_t size = confstr(_CS_PATH, nullptr, 0);
  std::string path(size, '\0');
  confstr(_CS_PATH, path.data(), size);
  path.resize(size > 0 ? size - 1 : 0);
  return path;
}

// Closes a descriptor when the submission ends, however it ends.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) {
      close(fd_);
    }
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

int jobFileIn(const std::string& dir, const std::string& job) {
  std::string name = dir + "/meridux-lp-XXXXXX";
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    return -1;
  }
  unlink(name.c_str());
  std::size_t done = 0;
  while (done < job.size()) {
    const ssize_t n = ::write(fd, job.data() + done, job.size() - done);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      close(fd);
      return -1;
    }
    done += static_cast<std::size_t>(n);
  }
  if (lseek(fd, 0, SEEK_SET) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// The job goes to lp through an unlinked temporary file: lp may fail before
// it reads anything, and a file cannot fill up or break like a pipe. A
// TMPDIR that cannot take it (missing, read-only, full, or relative, which
// would be the data directory) is no reason to call a working printer broken.
int jobFile(const std::string& job) {
  const char* dir = std::getenv("TMPDIR");
  if (dir != nullptr && dir[0] == '/') {
    const int fd = jobFileIn(dir, job);
    if (fd >= 0) {
      return fd;
    }
  }
  return jobFileIn("/tmp", job);
}

// Starts lp with the job on its standard input and its messages discarded,
// in a session of its own so that it has no terminal to write over or to
// read a password from, and so that it and all it starts can be ended
// together. -1 when it cannot be started.
pid_t startSpooler(const std::string& program, const std::string& title, int input) {
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) {
    return -1;
  }
  posix_spawnattr_t attributes;
  if (posix_spawnattr_init(&attributes) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return -1;
  }
  posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 34)
  // The program's own files are none of lp's business.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif
  // lp gets the signals as a program started from a shell has them: none
  // blocked, and the ones the program changes for its own saves at their
  // defaults.
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGXFSZ);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(
      &attributes,
      static_cast<short>(POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));
  std::string name = kSpooler;
  std::string option = "-t";
  std::string titleArgument = title;
  char* argv[] = {name.data(), option.data(), titleArgument.data(), nullptr};
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? pid : -1;
}

// Whether the terminal has gone, as the wait for a key would find it: hung
// up, closed, or failing with EIO. Typed keys are not touched.
bool terminalEnded(int terminal) {
  if (terminal < 0) {
    return false;
  }
  pollfd look{terminal, 0, 0};
  if (poll(&look, 1, 0) > 0 && (look.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    return true;
  }
  termios modes{};
  return tcgetattr(terminal, &modes) != 0 && errno == EIO;
}

enum class SpoolerEnd { Accepted, Refused, TimedOut, Stopped };

// Whether lp has ended, without collecting it.
bool hasEnded(pid_t pid) {
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == pid;
}

// Ends lp and everything in its session's process group, and collects it.
void endSpooler(pid_t pid) {
  kill(-pid, SIGTERM);
  const auto until = Clock::now() + kEndGrace;
  while (!hasEnded(pid) && Clock::now() < until) {
    std::this_thread::sleep_for(milliseconds(10));
  }
  // Also those it started that outlived it: the group lives on while lp,
  // not yet collected, still holds its number.
  kill(-pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

// The system call itself: some point releases of the C library declare
// pidfd_open without C linkage, so the wrapper cannot be linked from C++.
int openProcessDescriptor(pid_t pid) {
  return static_cast<int>(syscall(SYS_pidfd_open, pid, 0U));
}

// Waits for lp to end, at most until the deadline, and as the wait for a key
// does, for a stop signal and the terminal's end too.
SpoolerEnd waitForSpooler(pid_t pid, Clock::time_point deadline, int terminal) {
  // Readable when lp ends; without it the wait looks at intervals.
  const Descriptor ended(openProcessDescriptor(pid));
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? SpoolerEnd::Accepted
                                                           : SpoolerEnd::Refused;
    }
    if (done < 0 && errno != EINTR) {
      return SpoolerEnd::Refused;
    }
    if (stopSignal() != 0 || terminalEnded(terminal)) {
      return SpoolerEnd::Stopped;
    }
    const auto now = Clock::now();
    if (now >= deadline) {
      return SpoolerEnd::TimedOut;
    }
    const auto wait = std::min(std::chrono::ceil<milliseconds>(deadline - now),
                               ended.get() >= 0 ? kLookAgain : kLookInterval);
    std::array<pollfd, 3> fds = {pollfd{ended.get(), POLLIN, 0},
                                 pollfd{stopWakeDescriptor(), POLLIN, 0}, pollfd{terminal, 0, 0}};
    // Negative descriptors are left out by poll.
    poll(fds.data(), fds.size(), static_cast<int>(wait.count()));
  }
}

}  // namespace

std::optional<std::string> findOnPath(std::string_view name, std::string_view path) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = path.find(':', start);
    const std::string dir(path.substr(start, end == std::string_view::npos ? end : end - start));
    if (!dir.empty() && dir[0] == '/') {
      std::string candidate = dir + "/" + std::string(name);
      struct stat info {};
      if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
          access(candidate.c_str(), X_OK) == 0) {
        return candidate;
      }
    }
    if (end == std::string_view::npos) {
      return std::nullopt;
    }
    start = end + 1;
  }
}

SpoolerPort::SpoolerPort(std::chrono::milliseconds acceptLimit, int terminal)
    : acceptLimit_(acceptLimit), terminal_(terminal) {}

SpoolerPort::~SpoolerPort() {
  try {
    closeJob();
  } catch (const ErrorCondition&) {
    // Nobody is left to tell.
  } catch (const TerminalGone&) {
    // The program is on its way out already.
  }
}

void SpoolerPort::write(std::string_view bytes) {
  if (!open_) {
    if (!findOnPath(kSpooler, searchPath())) {
      raise(ErrorCode::DeviceFault);
    }
    open_ = true;
  }
  job_.append(bytes);
}

void SpoolerPort::setJobTitle(std::string_view title) {
  title_ = title;
}

void SpoolerPort::closeJob() {
  std::string job;
  job.swap(job_);
  std::string title;
  title.swap(title_);
  open_ = false;
  if (!job.empty()) {
    submit(job, title.empty() ? kDefaultTitle : title);
  }
}

void SpoolerPort::submit(const std::string& job, const std::string& title) {
  // A stop that has come ends the flow before work it is meant to cut short.
  if (stopSignal() != 0 || terminalEnded(terminal_)) {
    throw TerminalGone{};
  }
  const std::optional<std::string> program = findOnPath(kSpooler, searchPath());
  const Descriptor input(program ? jobFile(job) : -1);
  const pid_t pid = input.get() >= 0 ? startSpooler(*program, title, input.get()) : -1;
  if (pid < 0) {
    raise(ErrorCode::DeviceFault);
  }
  const SpoolerEnd end = waitForSpooler(pid, Clock::now() + acceptLimit_, terminal_);
  if (end == SpoolerEnd::TimedOut || end == SpoolerEnd::Stopped) {
    endSpooler(pid);
  }
  if (end == SpoolerEnd::Stopped) {
    throw TerminalGone{};
  }
  if (end != SpoolerEnd::Accepted) {
    // Never reported as printed: a refused copy is a printer fault.
    raise(ErrorCode::DeviceFault);
  }
}

}  // namespace meridux
