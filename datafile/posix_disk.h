#pragma once

#include <string>

#include "datafile/disk.h"

namespace meridux {

// The disk on a POSIX file system. Relative names are taken from a base
// directory (the process's current directory unless one is given).
class PosixDisk : public Disk {
 public:
  explicit PosixDisk(std::string baseDirectory = ".");

  std::string readFile(const std::string& path) override;
  void replaceFile(const std::string& path, std::string_view bytes) override;
  std::string currentDirectory() override;
  std::vector<DirectoryEntry> findEntries(std::string_view pattern) override;
  std::uint64_t freeBytes() override;

 protected:
  std::string resolve(const std::string& path) const;

 private:
  std::string base_;
};

// The error condition a failed system call's errno stands for.
ErrorCode errorForErrno(int err, bool writing);

}  // namespace meridux
