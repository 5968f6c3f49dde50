#include "datafile/posix_disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <memory>

#include "console/error_code.h"

namespace meridux {

namespace {

// Closes a descriptor during an unwind.
struct FileDescriptor {
  int fd = -1;
  explicit FileDescriptor(int f) : fd(f) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd >= 0) {
      ::close(fd);
    }
  }
  int release() {
    const int f = fd;
    fd = -1;
    return f;
  }
};

[[noreturn]] void raiseErrno(bool writing) {
  raise(errorForErrno(errno, writing));
}

}  // namespace

ErrorCode errorForErrno(int err, bool writing) {
  switch (err) {
    case ENOENT:
      return writing ? ErrorCode::PathNotFound : ErrorCode::FileNotFound;
    case ENOTDIR:
      return ErrorCode::PathNotFound;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return ErrorCode::DiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
      return ErrorCode::PermissionDenied;
    case EISDIR:
      return ErrorCode::PathFileAccessError;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
      return ErrorCode::BadFileName;
    case EMFILE:
    case ENFILE:
    case EMLINK:
      return ErrorCode::TooManyFiles;
    case ENXIO:
    case ENODEV:
      return ErrorCode::DeviceUnavailable;
    case EIO:
      return ErrorCode::DeviceIOError;
    default:
      return ErrorCode::DeviceIOError;
  }
}

PosixDisk::PosixDisk(std::string baseDirectory) : base_(std::move(baseDirectory)) {}

std::string PosixDisk::resolve(const std::string& path) const {
  if (!path.empty() && path[0] == '/') {
    return path;
  }
  return base_ + "/" + path;
}

std::string PosixDisk::readFile(const std::string& path) {
  FileDescriptor file(::open(resolve(path).c_str(), O_RDONLY | O_CLOEXEC));
  if (file.fd < 0) {
    raiseErrno(false);
  }
  struct stat st {};
  if (::fstat(file.fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    raise(ErrorCode::PathFileAccessError);
  }
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(file.fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      raiseErrno(false);
    }
    if (n == 0) {
      break;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

void PosixDisk::replaceFile(const std::string& path, std::string_view bytes) {
  const std::string target = resolve(path);
  const auto slash = target.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : target.substr(0, slash);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  // A hidden name the *.HOM listing never shows.
  const std::string temporary = directory + "/." + name + ".new" + std::to_string(::getpid());

  FileDescriptor out(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
  if (out.fd < 0) {
    raiseErrno(true);
  }
  struct Unlinker {
    const std::string& path;
    bool armed = true;
    ~Unlinker() {
      if (armed) {
        ::unlink(path.c_str());
      }
    }
  } cleanup{temporary};

  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(out.fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      raiseErrno(true);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(out.fd) != 0) {
    raiseErrno(true);
  }
  if (::close(out.release()) != 0) {
    raiseErrno(true);
  }
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    raise(ErrorCode::PathFileAccessError);
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    raiseErrno(true);
  }
  cleanup.armed = false;
  FileDescriptor dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.fd >= 0) {
    ::fsync(dir.fd);
  }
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
  while (const dirent* e = ::readdir(dir.get())) {
    const std::string name = e->d_name;
    if (name.empty() || name[0] == '.') {
      continue;
    }
    if (::fnmatch(glob.c_str(), name.c_str(), 0) != 0) {
      continue;
    }
    struct stat st {};
    const bool isDir = ::stat((base_ + "/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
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
