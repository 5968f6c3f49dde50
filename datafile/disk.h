#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/error_code.h"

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

}  // namespace meridux
