#pragma once

#include <sys/types.h>

#include <cerrno>
#include <string>

#include "console/error_code.h"
#include "datafile/disk.h"

namespace meridux {

// The disk on a POSIX file system. Relative names are taken from a base
// directory (the process's current directory unless one is given).
class PosixDisk : public Disk {
 public:
  explicit PosixDisk(std::string baseDirectory = ".");

  // Reads at most maxBytes + 1 bytes, so that neither a huge file nor one
  // that keeps growing can take the memory or the time.
  std::string readFile(const std::string& path, std::size_t maxBytes) override;
  // A target that is a symbolic link is written through the link: the new
  // file goes beside the file the link leads to, which it replaces, and the
  // link stays.
  //
  // Writes a new file beside the target under a hidden name, flushes it,
  // renames it over the target and flushes the directory. On any failure the
  // target is untouched and the new file is removed. A new file is readable
  // by its owner alone; one that replaces a file takes that file's
  // permission bits, and the save fails when it cannot.
  void replaceFile(const std::string& path, std::string_view bytes) override;
  // The file is written and flushed on a thread of its own, which takes no
  // signal but a fault, while `meanwhile` runs on the caller's: flushing a
  // register and its directory takes about as long as drawing the progress
  // of its entries. Where no thread can be started, `meanwhile` runs first.
  void replaceFileWhile(const std::string& path,
                        std::string_view bytes,
                        const std::function<void()>& meanwhile) override;
  // Writes and flushes the file under a hidden name as replaceFile does, then
  // gives it its name only where none exists (an atomic rename that does not
  // replace, or a hard link). The file is readable by its owner alone.
  bool createNewFile(const std::string& path, std::string_view bytes) override;
  // Each new file is written beside its target under a hidden name; then,
  // with the stop signals held off, each is exchanged with its old file
  // (renamed in, for a file that is new), and the directories flushed. On a
  // failure the exchanges are made again in reverse, which puts every old
  // file back; the hidden names, which hold the old files once all is done,
  // are removed. A file system that cannot exchange two names has each file
  // renamed over its old one, which cannot be undone.
  bool replaceFiles(const std::vector<FileWrite>& files,
                    const std::function<void()>& ready) override;
  // The lock file (register_lock.h) of the file the path leads to.
  std::unique_ptr<RegisterLock> lockRegister(const std::string& path,
                                             const LockRequest& request) override;
  std::string registerLockName(const std::string& path) override;
  std::string currentDirectory() override;
  std::vector<DirectoryEntry> findEntries(std::string_view pattern) override;
  std::uint64_t freeBytes() override;

 protected:
  std::string resolve(const std::string& path) const;

  // The system calls a load and a save are made of, one by one, so that a
  // test can make any one of them fail. Each returns what the system call
  // returns and sets errno the same way. A call that fails with EINTR is made
  // again (but for close, which has closed all the same).
  virtual int sysOpen(const char* path, int flags, mode_t mode);
  virtual ssize_t sysRead(int fd, void* data, std::size_t size);
  virtual ssize_t sysWrite(int fd, const void* data, std::size_t size);
  virtual int sysFchmod(int fd, mode_t mode);
  virtual int sysFsync(int fd);
  virtual int sysClose(int fd);
  virtual int sysRename(const char* from, const char* to);
  // Fails with EEXIST where the target exists.
  virtual int sysRenameNoReplace(const char* from, const char* to);
  // Swaps the two names; EINVAL where the file system cannot.
  virtual int sysExchange(const char* a, const char* b);

 private:
  struct TemporaryFile;
  int openTemporary(const std::string& directory, const std::string& name, std::string& created);
  // The bytes in a hidden file beside the target, flushed and closed.
  void writeTemporary(int& fd, std::string_view bytes);
  void writeAll(int fd, std::string_view bytes);
  void flushDirectory(const std::string& directory);
  // The resolved path, through every symbolic link to the file it names.
  std::string target(const std::string& path) const;

  std::string base_;
};

// How one errno value reads as an error condition, when reading a file and
// when writing one.
struct ErrnoMapping {
  int err;
  ErrorCode reading;
  ErrorCode writing;
};

// Every errno the disk can meet, and its condition. Any other errno is a
// device I/O error.
inline constexpr ErrnoMapping kErrnoMappings[] = {
    // A missing file to read; a missing directory to write into.
    {ENOENT, ErrorCode::FileNotFound, ErrorCode::PathNotFound},
    {ENOTDIR, ErrorCode::PathNotFound, ErrorCode::PathNotFound},
    {ELOOP, ErrorCode::PathNotFound, ErrorCode::PathNotFound},
    {ENOSPC, ErrorCode::DiskFull, ErrorCode::DiskFull},
    {EDQUOT, ErrorCode::DiskFull, ErrorCode::DiskFull},
    {EFBIG, ErrorCode::DiskFull, ErrorCode::DiskFull},
    // Write-protected, or held by another program.
    {EACCES, ErrorCode::PermissionDenied, ErrorCode::PermissionDenied},
    {EPERM, ErrorCode::PermissionDenied, ErrorCode::PermissionDenied},
    {EROFS, ErrorCode::PermissionDenied, ErrorCode::PermissionDenied},
    {ETXTBSY, ErrorCode::PermissionDenied, ErrorCode::PermissionDenied},
    {EBUSY, ErrorCode::PermissionDenied, ErrorCode::PermissionDenied},
    {EAGAIN, ErrorCode::PermissionDenied, ErrorCode::PermissionDenied},
    // A directory where a file should be.
    {EISDIR, ErrorCode::PathFileAccessError, ErrorCode::PathFileAccessError},
    {ENOTEMPTY, ErrorCode::PathFileAccessError, ErrorCode::PathFileAccessError},
    {EEXIST, ErrorCode::PathFileAccessError, ErrorCode::PathFileAccessError},
    {ENAMETOOLONG, ErrorCode::BadFileName, ErrorCode::BadFileName},
    {EINVAL, ErrorCode::BadFileName, ErrorCode::BadFileName},
    {EILSEQ, ErrorCode::BadFileName, ErrorCode::BadFileName},
    // No room for one more file: in the process, the system or the directory.
    {EMFILE, ErrorCode::TooManyFiles, ErrorCode::TooManyFiles},
    {ENFILE, ErrorCode::TooManyFiles, ErrorCode::TooManyFiles},
    {EMLINK, ErrorCode::TooManyFiles, ErrorCode::TooManyFiles},
    {ENXIO, ErrorCode::DeviceUnavailable, ErrorCode::DeviceUnavailable},
    {ENODEV, ErrorCode::DeviceUnavailable, ErrorCode::DeviceUnavailable},
    // An empty drive, a network file system gone away.
    {ENOMEDIUM, ErrorCode::DiskNotReady, ErrorCode::DiskNotReady},
    {ETIMEDOUT, ErrorCode::DiskNotReady, ErrorCode::DiskNotReady},
    {ESTALE, ErrorCode::DiskNotReady, ErrorCode::DiskNotReady},
    {EMEDIUMTYPE, ErrorCode::DiskMediaError, ErrorCode::DiskMediaError},
    {EUCLEAN, ErrorCode::DiskMediaError, ErrorCode::DiskMediaError},
    {EBADMSG, ErrorCode::DiskMediaError, ErrorCode::DiskMediaError},
    {EIO, ErrorCode::DeviceIOError, ErrorCode::DeviceIOError},
};

// The error condition a failed system call's errno stands for.
constexpr ErrorCode errorForErrno(int err, bool writing) {
  for (const auto& m : kErrnoMappings) {
    if (m.err == err) {
      return writing ? m.writing : m.reading;
    }
  }
  return ErrorCode::DeviceIOError;
}

}  // namespace meridux
