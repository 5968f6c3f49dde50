#include "datafile/posix_disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <future>
#include <memory>
#include <tuple>
#include <utility>

#include "datafile/temporary_files.h"

namespace meridux {

namespace {

[[noreturn]] void raiseErrno(int err, bool writing) {
  throw SystemError(errorForErrno(err, writing), err);
}

// Every signal but the faults held back on this thread while it lives: a
// thread started meanwhile begins with them blocked and leaves the stop and
// resize handlers, and the waits they wake, to the program's own thread. A
// fault still reaches its handler, which puts the terminal back.
class AsyncSignalsBlocked {
 public:
  AsyncSignalsBlocked() {
    sigset_t blocked;
    sigfillset(&blocked);
    for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT}) {
      sigdelset(&blocked, fault);
    }
    pthread_sigmask(SIG_BLOCK, &blocked, &before_);
  }
  AsyncSignalsBlocked(const AsyncSignalsBlocked&) = delete;
  AsyncSignalsBlocked& operator=(const AsyncSignalsBlocked&) = delete;
  ~AsyncSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

 private:
  sigset_t before_{};
};

// The directory part and the name part of a resolved path.
std::pair<std::string, std::string> splitPath(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) {
    return {".", path};
  }
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

bool isMissing(int err) {
  return err == ENOENT || err == ENOTDIR;
}

// A system call interrupted by a signal before it did anything is made again.
template <typename Call>
auto retryInterrupted(Call call) {
  for (;;) {
    const auto result = call();
    if (result >= 0 || errno != EINTR) {
      return result;
    }
  }
}

// What a new file may hold is a person's finances: the owner's alone.
constexpr mode_t kNewFileMode = 0600;

// Closes a descriptor opened for reading during an unwind.
struct ReadDescriptor {
  int fd;
  explicit ReadDescriptor(int f) : fd(f) {}
  ReadDescriptor(const ReadDescriptor&) = delete;
  ReadDescriptor& operator=(const ReadDescriptor&) = delete;
  ~ReadDescriptor() {
    if (fd >= 0) {
      ::close(fd);
    }
  }
};

}  // namespace

PosixDisk::PosixDisk(std::string baseDirectory) : base_(std::move(baseDirectory)) {}

int PosixDisk::sysOpen(const char* path, int flags, mode_t mode) {
  return ::open(path, flags, mode);
}

ssize_t PosixDisk::sysRead(int fd, void* data, std::size_t size) {
  return ::read(fd, data, size);
}

ssize_t PosixDisk::sysWrite(int fd, const void* data, std::size_t size) {
  return ::write(fd, data, size);
}

int PosixDisk::sysFchmod(int fd, mode_t mode) {
  return ::fchmod(fd, mode);
}

int PosixDisk::sysFsync(int fd) {
  return ::fsync(fd);
}

int PosixDisk::sysClose(int fd) {
  return ::close(fd);
}

int PosixDisk::sysRename(const char* from, const char* to) {
  return ::rename(from, to);
}

int PosixDisk::sysRenameNoReplace(const char* from, const char* to) {
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) {
    return 0;
  }
  // A file system without that rename still has hard links, which never
  // replace either.
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
    return -1;
  }
  if (retryInterrupted([&] { return ::link(from, to); }) != 0) {
    return -1;
  }
  ::unlink(from);
  return 0;
}

int PosixDisk::sysExchange(const char* a, const char* b) {
  return ::renameat2(AT_FDCWD, a, AT_FDCWD, b, RENAME_EXCHANGE);
}

std::string PosixDisk::target(const std::string& path) const {
  std::string at = resolve(path);
  // As many links as the system itself follows; a longer chain fails as the
  // system's own would when the file is opened.
  for (int links = 0; links < 40; ++links) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      return at;
    }
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink(at.c_str(), buffer, sizeof buffer - 1);
    if (n < 0) {
      return at;
    }
    const std::string link(buffer, static_cast<std::size_t>(n));
    at = link.front() == '/' ? link : splitPath(at).first + "/" + link;
  }
  return at;
}

std::string PosixDisk::resolve(const std::string& path) const {
  if (!path.empty() && path[0] == '/') {
    return path;
  }
  return base_ + "/" + path;
}

std::string PosixDisk::readFile(const std::string& path, std::size_t maxBytes) {
  const std::string target = resolve(path);
  // Non-blocking, so that a pipe under a data file's name cannot hang the open.
  ReadDescriptor file(retryInterrupted(
      [&] { return sysOpen(target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK, 0); }));
  if (file.fd < 0) {
    const int err = errno;
    struct stat dir {};
    if (err == ENOENT && ::stat(splitPath(target).first.c_str(), &dir) != 0 && isMissing(errno)) {
      throw SystemError(ErrorCode::PathNotFound, err);
    }
    raiseErrno(err, false);
  }
  struct stat st {};
  if (::fstat(file.fd, &st) != 0) {
    raiseErrno(errno, false);
  }
  if (S_ISDIR(st.st_mode)) {
    // What reading it would give.
    throw SystemError(ErrorCode::PathFileAccessError, EISDIR);
  }
  if (!S_ISREG(st.st_mode)) {
    raise(ErrorCode::PathFileAccessError);
  }
  // The size is only a hint: the file may grow or shrink while it is read.
  const std::size_t limit = maxBytes == SIZE_MAX ? maxBytes : maxBytes + 1;
  std::string bytes;
  if (st.st_size > 0) {
    bytes.reserve(std::min(static_cast<std::size_t>(st.st_size), limit));
  }
  char buffer[65536];
  while (bytes.size() < limit) {
    const std::size_t wanted = std::min(sizeof buffer, limit - bytes.size());
    const ssize_t n = retryInterrupted([&] { return sysRead(file.fd, buffer, wanted); });
    if (n < 0) {
      raiseErrno(errno, false);
    }
    if (n == 0) {
      return bytes;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  if (bytes.size() > maxBytes) {
    raise(ErrorCode::OutOfMemory);
  }
  return bytes;
}

int PosixDisk::openTemporary(const std::string& directory,
                             const std::string& name,
                             std::string& created) {
  // A hidden name, which the *.HOM listing never shows; a second try gets a
  // fresh name should a crashed run have left one behind.
  const std::string stem = directory + "/." + name + ".new" + std::to_string(::getpid());
  for (int attempt = 0; attempt < 100; ++attempt) {
    created = attempt == 0 ? stem : stem + "." + std::to_string(attempt);
    // Noted before it exists, so that a signal in between cannot leave it.
    noteTemporary(created.c_str());
    const int fd = retryInterrupted([&] {
      return sysOpen(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
    });
    if (fd >= 0) {
      return fd;
    }
    forgetTemporary(created.c_str());
    if (errno != EEXIST) {
      raiseErrno(errno, true);
    }
  }
  raise(ErrorCode::TooManyFiles);
}

void PosixDisk::writeAll(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n =
        retryInterrupted([&] { return sysWrite(fd, bytes.data() + done, bytes.size() - done); });
    if (n < 0) {
      raiseErrno(errno, true);
    }
    if (n == 0) {
      raise(ErrorCode::DiskFull);
    }
    done += static_cast<std::size_t>(n);
  }
}

void PosixDisk::flushDirectory(const std::string& directory) {
  const int fd = retryInterrupted(
      [&] { return sysOpen(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0); });
  if (fd < 0) {
    raiseErrno(errno, true);
  }
  const int result = retryInterrupted([&] { return sysFsync(fd); });
  const int err = errno;
  sysClose(fd);
  // Some file systems cannot flush a directory at all (EINVAL); that is no failure.
  if (result != 0 && err != EINVAL) {
    raiseErrno(err, true);
  }
}

// Whatever happens, either the new file has its name or its hidden one is gone.
struct PosixDisk::TemporaryFile {
  PosixDisk& disk;
  std::string path;
  int fd = -1;
  bool named = false;
  TemporaryFile(PosixDisk& d, const std::string& directory, const std::string& name) : disk(d) {
    fd = disk.openTemporary(directory, name, path);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (fd >= 0) {
      disk.sysClose(fd);
    }
    if (!named) {
      ::unlink(path.c_str());
    }
    forgetTemporary(path.c_str());
  }
};

void PosixDisk::writeTemporary(int& fd, std::string_view bytes) {
  writeAll(fd, bytes);
  if (retryInterrupted([&] { return sysFsync(fd); }) != 0) {
    raiseErrno(errno, true);
  }
  // The descriptor is gone after close, whatever it returns.
  const int closing = std::exchange(fd, -1);
  if (sysClose(closing) != 0 && errno != EINTR) {
    raiseErrno(errno, true);
  }
}

void PosixDisk::replaceFile(const std::string& path, std::string_view bytes) {
  const std::string target = this->target(path);
  const auto [directory, name] = splitPath(target);

  struct stat old {};
  const bool replacing = ::stat(target.c_str(), &old) == 0;
  if (replacing && (!S_ISREG(old.st_mode) || (old.st_mode & 0222) == 0)) {
    // A directory, a device, or a file its owner made read-only.
    raise(ErrorCode::PathFileAccessError);
  }

  TemporaryFile temporary(*this, directory, name);
  if (replacing &&
      retryInterrupted([&] { return sysFchmod(temporary.fd, old.st_mode & 07777); }) != 0) {
    raiseErrno(errno, true);
  }
  writeTemporary(temporary.fd, bytes);
  if (retryInterrupted([&] { return sysRename(temporary.path.c_str(), target.c_str()); }) != 0) {
    raiseErrno(errno, true);
  }
  temporary.named = true;
  flushDirectory(directory);
}

void PosixDisk::replaceFileWhile(const std::string& path,
                                 std::string_view bytes,
                                 const std::function<void()>& meanwhile) {
  std::future<void> replaced;
  {
    const AsyncSignalsBlocked inTheNewThread;
    // Deferred, to run in get(), when the system has no thread to give.
    replaced = std::async(std::launch::async | std::launch::deferred,
                          [this, &path, bytes] { replaceFile(path, bytes); });
  }
  // Should this throw, the future's end still waits for the disk.
  meanwhile();
  replaced.get();
}

bool PosixDisk::createNewFile(const std::string& path, std::string_view bytes) {
  const std::string target = resolve(path);
  const auto [directory, name] = splitPath(target);
  TemporaryFile temporary(*this, directory, name);
  writeTemporary(temporary.fd, bytes);
  if (retryInterrupted(
          [&] { return sysRenameNoReplace(temporary.path.c_str(), target.c_str()); }) != 0) {
    if (errno == EEXIST) {
      return false;
    }
    raiseErrno(errno, true);
  }
  temporary.named = true;
  flushDirectory(directory);
  return true;
}

bool PosixDisk::replaceFiles(const std::vector<FileWrite>& files,
                             const std::function<void()>& ready) {
  struct Pending {
    std::string target;
    std::string directory;
    std::unique_ptr<TemporaryFile> temporary;
    bool replacing = false;
    bool placed = false;
  };
  std::vector<Pending> pending;
  pending.reserve(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    try {
      Pending p;
      p.target = target(files[i].path);
      std::string name;
      std::tie(p.directory, name) = splitPath(p.target);
      struct stat old {};
      p.replacing = ::stat(p.target.c_str(), &old) == 0;
      if (p.replacing && files[i].createOnly) {
        return false;
      }
      if (p.replacing && (!S_ISREG(old.st_mode) || (old.st_mode & 0222) == 0)) {
        raise(ErrorCode::PathFileAccessError);
      }
      p.temporary = std::make_unique<TemporaryFile>(*this, p.directory, name);
      if (p.replacing &&
          retryInterrupted([&] { return sysFchmod(p.temporary->fd, old.st_mode & 07777); }) != 0) {
        raiseErrno(errno, true);
      }
      writeTemporary(p.temporary->fd, files[i].bytes);
      pending.push_back(std::move(p));
    } catch (const ErrorCondition& e) {
      throw FileSetError(e.code(), i);
    }
  }
  if (ready) {
    ready();
  }
  // A stop signal now would end the process between two files; it waits
  // until all are in place, or all are back.
  const AsyncSignalsBlocked stopsHeld;
  std::size_t at = 0;
  try {
    for (; at < pending.size(); ++at) {
      Pending& p = pending[at];
      const char* from = p.temporary->path.c_str();
      int result = 0;
      if (p.replacing) {
        result = retryInterrupted([&] { return sysExchange(from, p.target.c_str()); });
        if (result != 0 && (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
          result = retryInterrupted([&] { return sysRename(from, p.target.c_str()); });
          p.temporary->named = result == 0;
        }
      } else {
        result = retryInterrupted([&] { return sysRenameNoReplace(from, p.target.c_str()); });
        p.temporary->named = result == 0;
      }
      if (result != 0) {
        raiseErrno(errno, true);
      }
      p.placed = true;
    }
    for (at = 0; at < pending.size(); ++at) {
      bool flushed = false;
      for (std::size_t before = 0; before < at; ++before) {
        flushed = flushed || pending[before].directory == pending[at].directory;
      }
      if (!flushed) {
        flushDirectory(pending[at].directory);
      }
    }
  } catch (const ErrorCondition& e) {
    for (std::size_t i = pending.size(); i-- > 0;) {
      Pending& p = pending[i];
      if (!p.placed) {
        continue;
      }
      const char* hidden = p.temporary->path.c_str();
      if (!p.replacing) {
        // A new file goes back to its hidden name, which is then removed.
        if (retryInterrupted([&] { return sysRename(p.target.c_str(), hidden); }) == 0) {
          p.temporary->named = false;
        }
      } else if (!p.temporary->named) {
        retryInterrupted([&] { return sysExchange(hidden, p.target.c_str()); });
      }
    }
    throw FileSetError(e.code(), std::min(at, files.size() - 1));
  }
  return true;
}

std::unique_ptr<RegisterLock> PosixDisk::lockRegister(const std::string& path,
                                                      const LockRequest& request) {
  return takeRegisterLock(resolve(path), request);
}

std::string PosixDisk::registerLockName(const std::string& path) {
  return registerLockPath(resolve(path));
}

std::string PosixDisk::currentDirectory() {
  char buffer[PATH_MAX];
  if (::realpath(base_.c_str(), buffer) == nullptr) {
    raise(ErrorCode::DeviceUnavailable);
  }
  return buffer;
}

std::vector<DirectoryEntry> PosixDisk::findEntries(std::string_view pattern) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(base_.c_str()), ::closedir);
  if (!dir) {
    raise(ErrorCode::DeviceUnavailable);
  }
  const std::string glob(pattern);
  std::vector<DirectoryEntry> found;
  for (;;) {
    errno = 0;
    const dirent* e = ::readdir(dir.get());
    if (e == nullptr) {
      if (errno != 0) {
        raise(ErrorCode::DeviceUnavailable);
      }
      break;
    }
    const std::string name = e->d_name;
    if (name.empty() || name[0] == '.') {
      continue;
    }
    if (::fnmatch(glob.c_str(), name.c_str(), 0) != 0) {
      continue;
    }
    struct stat st {};
    const bool isDir =
        ::fstatat(::dirfd(dir.get()), name.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode);
    found.push_back({name, isDir});
  }
  return found;
}

std::uint64_t PosixDisk::freeBytes() {
  struct statvfs fs {};
  if (::statvfs(base_.c_str(), &fs) != 0) {
    raise(ErrorCode::DeviceUnavailable);
  }
  return static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
}

}  // namespace meridux
