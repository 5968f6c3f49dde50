#include "books/statement/private_temp_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "console/signal_actions.h"

namespace meridux::importer {

namespace {

constexpr std::array<int, 14> kSignals = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM, SIGPIPE,
                                          SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ,
                                          SIGSEGV, SIGBUS,  SIGABRT, SIGFPE};

// What the handler needs, set before the handlers are installed: nothing it
// does may allocate or take a lock.
int gDirFd = -1;
char gDirPath[4096];
SignalActions<kSignals.size()> gActions;

// Removes the directory's entries (libofx makes files only) and the
// directory, with system calls alone: getdents64 rather than readdir.
void removeContents(int dirFd) {
  alignas(8) char buffer[4096];
  for (;;) {
    const long n = ::syscall(SYS_getdents64, dirFd, buffer, sizeof buffer);
    if (n <= 0) {
      return;
    }
    bool removed = false;
    for (long at = 0; at < n;) {
      struct Entry {
        unsigned long long ino;
        long long off;
        unsigned short reclen;
        unsigned char type;
        char name[1];
      };
      const auto* e = reinterpret_cast<const Entry*>(buffer + at);
      const char* name = buffer + at + offsetof(Entry, name);
      if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) {
        removed = ::unlinkat(dirFd, name, 0) == 0 || removed;
      }
      at += e->reclen;
    }
    // Entries were removed while the directory was read: read it again from
    // its start until a pass removes nothing.
    if (!removed) {
      return;
    }
    ::lseek(dirFd, 0, SEEK_SET);
  }
}

extern "C" void removeOnSignal(int sig) {
  const int saved = errno;
  if (gDirFd >= 0) {
    removeContents(gDirFd);
    ::rmdir(gDirPath);
  }
  errno = saved;
  // Ends the process as the signal would have.
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

// A signal the caller chose to ignore (nohup) stays ignored. Every signal
// is held off while the handler removes the files.
void installHandlers() {
  struct sigaction action {};
  action.sa_handler = removeOnSignal;
  sigfillset(&action.sa_mask);
  action.sa_flags = 0;
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    gActions.install(i, kSignals[i], action);
  }
}

// Signals held off while the handler's data is set or taken down.
class SignalsBlocked {
 public:
  SignalsBlocked() {
    sigset_t all;
    sigfillset(&all);
    ::sigprocmask(SIG_BLOCK, &all, &old_);
  }
  ~SignalsBlocked() { ::sigprocmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t old_;
};

}  // namespace

PrivateTempDir::PrivateTempDir() {
  if (gDirFd >= 0) {
    throw std::logic_error("one private temporary directory at a time");
  }
  const char* tmpdir = std::getenv("TMPDIR");
  hadTmpdir_ = tmpdir != nullptr;
  oldTmpdir_ = tmpdir != nullptr ? tmpdir : "";
  const std::string base = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
  std::string pattern = base + "/meridux-import.XXXXXX";
  if (pattern.size() >= sizeof gDirPath || ::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make a temporary directory in " + base + ": " +
                             std::strerror(errno));
  }
  path_ = pattern;
  const int fd = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    ::rmdir(path_.c_str());
    throw std::runtime_error("cannot open the temporary directory " + path_ + ": " +
                             std::strerror(err));
  }
  SignalsBlocked blocked;
  std::memcpy(gDirPath, path_.c_str(), path_.size() + 1);
  gDirFd = fd;
  installHandlers();
  ::setenv("TMPDIR", path_.c_str(), 1);
}

PrivateTempDir::~PrivateTempDir() {
  SignalsBlocked blocked;
  removeContents(gDirFd);
  ::rmdir(path_.c_str());
  ::close(gDirFd);
  gDirFd = -1;
  gActions.restore();
  if (hadTmpdir_) {
    ::setenv("TMPDIR", oldTmpdir_.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
}

}  // namespace meridux::importer
