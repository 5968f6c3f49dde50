#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/error_code.h"
#include "datafile/register_lock.h"

namespace meridux {

// An error condition a failed system call raised, with the call's errno: the
// program shows the condition, and a companion tool's message may give the
// system's own reason ("No such file or directory").
class SystemError : public ErrorCondition {
 public:
  SystemError(ErrorCode code, int err) : ErrorCondition(code), err_(err) {}
  int err() const { return err_; }

 private:
  int err_;
};

// One file of a set that is put in place together (Disk::replaceFiles).
struct FileWrite {
  std::string path;
  std::string_view bytes;
  // A file that must not exist yet: nothing of the set is written if it does.
  bool createOnly = false;
};

// The failure of a set of files: the condition, and which file it met.
class FileSetError : public ErrorCondition {
 public:
  FileSetError(ErrorCode code, std::size_t file) : ErrorCondition(code), file_(file) {}
  std::size_t file() const { return file_; }

 private:
  std::size_t file_;
};

struct DirectoryEntry {
  std::string name;
  bool isDirectory = false;
};

// The file system as the program uses it. Every failure raises the
// ErrorCondition its cause maps to (a SystemError where a system call gave
// the cause); nothing is reported by return value.
class Disk {
 public:
  virtual ~Disk() = default;
  // The whole contents of an existing file, opened for reading. A file that
  // holds more than maxBytes raises Out of memory once maxBytes + 1 bytes are
  // read, however large it is or however fast it grows.
  virtual std::string readFile(const std::string& path, std::size_t maxBytes) = 0;
  // Puts the bytes in place of the file: the old file stays whole until the
  // new one is complete on the disk.
  virtual void replaceFile(const std::string& path, std::string_view bytes) = 0;
  // replaceFile while `meanwhile` (a save's progress) runs; a disk that can
  // work beside the program does both at once. Returns, or raises the disk's
  // failure, once both are done. When `meanwhile` throws, that goes on up
  // once the disk is done with the file, replaced or not.
  virtual void replaceFileWhile(const std::string& path,
                                std::string_view bytes,
                                const std::function<void()>& meanwhile);
  // Puts the bytes in a new file, complete on the disk before it appears
  // under its name; false, with nothing changed, when something of that name
  // exists already. Never replaces a file. A disk that cannot tell raises
  // Permission denied.
  virtual bool createNewFile(const std::string& path, std::string_view bytes);
  // Puts every file of the set in place, or none: each new file is written
  // and flushed first, `ready` then runs, and only then are they put in
  // place, in their order; a failure on the way, or `ready` throwing, leaves
  // every old file as it was. A failure raises FileSetError naming the
  // file. False, with nothing changed, when a createOnly file exists.
  virtual bool replaceFiles(const std::vector<FileWrite>& files,
                            const std::function<void()>& ready);
  // The lock of the register at path (register_lock.h). A disk without locks
  // gives a lock that holds nothing.
  virtual std::unique_ptr<RegisterLock> lockRegister(const std::string& path,
                                                     const LockRequest& request);
  // The name of the lock lockRegister would give; empty for a disk without
  // locks.
  virtual std::string registerLockName(const std::string& path);
  // The full path of the current directory.
  virtual std::string currentDirectory() = 0;
  // Entries of the current directory matching a wildcard pattern, in the
  // order the file system gives them; hidden entries are not found.
  virtual std::vector<DirectoryEntry> findEntries(std::string_view pattern) = 0;
  // Bytes free on the file system that holds the current directory.
  virtual std::uint64_t freeBytes() = 0;
};

inline void Disk::replaceFileWhile(const std::string& path,
                                   std::string_view bytes,
                                   const std::function<void()>& meanwhile) {
  meanwhile();
  replaceFile(path, bytes);
}

inline bool Disk::createNewFile(const std::string&, std::string_view) {
  raise(ErrorCode::PermissionDenied);
}

// One file after another: a disk for tests, where nothing fails part-way.
inline bool Disk::replaceFiles(const std::vector<FileWrite>& files,
                               const std::function<void()>& ready) {
  if (ready) {
    ready();
  }
  for (const FileWrite& f : files) {
    if (f.createOnly) {
      if (!createNewFile(f.path, f.bytes)) {
        return false;
      }
    } else {
      replaceFile(f.path, f.bytes);
    }
  }
  return true;
}

namespace detail {
class NoLock : public RegisterLock {
 public:
  const std::string& name() const override { return name_; }
  bool tryExclusive() override { return true; }
  void makeShared() override {}

 private:
  std::string name_;
};
}  // namespace detail

inline std::unique_ptr<RegisterLock> Disk::lockRegister(const std::string&, const LockRequest&) {
  return std::make_unique<detail::NoLock>();
}

inline std::string Disk::registerLockName(const std::string&) {
  return {};
}

}  // namespace meridux
