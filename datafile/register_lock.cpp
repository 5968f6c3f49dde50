#include "datafile/register_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "datafile/posix_disk.h"

namespace meridux {

namespace {

// The directory of the lock files: the user's own runtime directory where
// there is one, otherwise the temporary directory.
std::string lockDirectory() {
  for (const char* variable : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
    const char* value = std::getenv(variable);
    struct stat st {};
    if (value != nullptr && value[0] == '/' && ::stat(value, &st) == 0 && S_ISDIR(st.st_mode)) {
      return value;
    }
  }
  return "/tmp";
}

// The real path of a file, or of its directory where the file is not there
// yet (a register the import creates).
std::string realPath(const std::string& path) {
  char buffer[PATH_MAX];
  if (::realpath(path.c_str(), buffer) != nullptr) {
    return buffer;
  }
  const auto slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (::realpath(directory.c_str(), buffer) != nullptr) {
    return std::string(buffer) + (std::strcmp(buffer, "/") == 0 ? "" : "/") + name;
  }
  return path;
}

// FNV-1a: the lock file's name only has to differ between registers.
std::uint64_t pathHash(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

template <typename Call>
int retried(Call call) {
  for (;;) {
    const int result = call();
    if (result >= 0 || errno != EINTR) {
      return result;
    }
  }
}

[[noreturn]] void raiseLockErrno(int err) {
  throw SystemError(errorForErrno(err, true), err);
}

LockHolder readHolder(int fd) {
  char text[256];
  const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  LockHolder holder;
  if (n <= 0) {
    return holder;
  }
  text[n] = '\0';
  const char* space = std::strchr(text, ' ');
  if (space == nullptr) {
    return holder;
  }
  char* end = nullptr;
  const long pid = std::strtol(space + 1, &end, 10);
  if (pid <= 0 || end == space + 1 || *end != '\n') {
    return holder;
  }
  holder.program.assign(text, static_cast<std::size_t>(space - text));
  holder.pid = pid;
  return holder;
}

bool alive(long pid) {
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

class PosixRegisterLock : public RegisterLock {
 public:
  PosixRegisterLock(std::string name, int fd, std::string program)
      : name_(std::move(name)), fd_(fd), program_(std::move(program)) {}
  PosixRegisterLock(const PosixRegisterLock&) = delete;
  PosixRegisterLock& operator=(const PosixRegisterLock&) = delete;
  // The last holder removes the lock file, so that none is left behind; one
  // that waited on the removed file finds out and opens the new one.
  ~PosixRegisterLock() override {
    if (fd_ < 0) {
      return;
    }
    if (retried([&] { return ::flock(fd_, LOCK_EX | LOCK_NB); }) == 0) {
      ::unlink(name_.c_str());
    } else if (readHolder(fd_).pid == ::getpid()) {
      // Another sharer's file names nobody until it writes its name again.
      [[maybe_unused]] const int ignored = ::ftruncate(fd_, 0);
    }
    ::close(fd_);
  }

  const std::string& name() const override { return name_; }

  // Closed without touching the file: it was never locked, or not this one.
  void letGo() {
    ::close(fd_);
    fd_ = -1;
  }

  bool tryExclusive() override {
    if (retried([&] { return ::flock(fd_, LOCK_EX | LOCK_NB); }) == 0) {
      return true;
    }
    // A conversion that fails has given up the shared lock: taken again,
    // which nothing can refuse while another process shares it.
    retried([&] { return ::flock(fd_, LOCK_SH | LOCK_NB); });
    recordHolder();
    return false;
  }

  void makeShared() override {
    retried([&] { return ::flock(fd_, LOCK_SH | LOCK_NB); });
  }

  void recordHolder() {
    const std::string text = program_ + " " + std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd_, 0) == 0) {
      [[maybe_unused]] const ssize_t ignored = ::pwrite(fd_, text.data(), text.size(), 0);
    }
  }

 private:
  std::string name_;
  int fd_;
  std::string program_;
};

}  // namespace

std::string registerLockPath(const std::string& path) {
  char name[64];
  std::snprintf(name, sizeof name, "/meridux-%ld-%016llx.lock", static_cast<long>(::geteuid()),
                static_cast<unsigned long long>(pathHash(realPath(path))));
  return lockDirectory() + name;
}

namespace {

// The lock file, opened; nothing when it is gone again before it was locked.
int openLockFile(const std::string& name) {
  // Never through a link, and only a file of the user's own: a lock file
  // someone else put in a shared /tmp is not the user's lock.
  const int fd = retried(
      [&] { return ::open(name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600); });
  if (fd < 0) {
    raiseLockErrno(errno);
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    ::close(fd);
    raiseLockErrno(EACCES);
  }
  return fd;
}

// Whether the locked descriptor is still the file under the name, which a
// holder that let go may have removed meanwhile.
bool stillNamed(int fd, const std::string& name) {
  struct stat open {};
  struct stat named {};
  return ::fstat(fd, &open) == 0 && ::stat(name.c_str(), &named) == 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

}  // namespace

std::unique_ptr<RegisterLock> takeRegisterLock(const std::string& path,
                                               const LockRequest& request) {
  const std::string name = registerLockPath(path);
  const int operation = request.mode == LockMode::Shared ? LOCK_SH : LOCK_EX;
  const auto until = std::chrono::steady_clock::now() + request.wait;
  for (;;) {
    const int fd = openLockFile(name);
    auto lock = std::make_unique<PosixRegisterLock>(name, fd, request.program);
    if (retried([&] { return ::flock(fd, operation | LOCK_NB); }) == 0) {
      if (stillNamed(fd, name)) {
        lock->recordHolder();
        return lock;
      }
      lock->letGo();
      continue;
    }
    if (errno != EWOULDBLOCK) {
      raiseLockErrno(errno);
    }
    const LockHolder holder = readHolder(fd);
    lock->letGo();
    const bool stopNow = !request.stopAtOnceFor.empty() &&
                         holder.program == request.stopAtOnceFor && alive(holder.pid);
    if (stopNow || std::chrono::steady_clock::now() >= until) {
      throw RegisterBusy{holder};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace meridux
