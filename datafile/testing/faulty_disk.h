#pragma once

#include <cerrno>
#include <map>

#include "datafile/posix_disk.h"

namespace meridux::testing {

// A disk whose system calls can fail: the n-th call of one kind fails with
// an errno. Writes are cut to a few bytes each so that a save takes many.
enum class Call { Open, Write, Fsync, Close, Rename, Fchmod };

class FaultyDisk : public PosixDisk {
 public:
  using PosixDisk::PosixDisk;

  void failAt(Call call, int n, int err) {
    failCall_ = call;
    failAt_ = n;
    failErrno_ = err;
  }
  int calls(Call call) const {
    const auto it = calls_.find(call);
    return it == calls_.end() ? 0 : it->second;
  }
  bool renamed() const { return renamed_; }

 protected:
  int sysOpen(const char* path, int flags, mode_t mode) override {
    return fails(Call::Open) ? -1 : PosixDisk::sysOpen(path, flags, mode);
  }
  ssize_t sysWrite(int fd, const void* data, std::size_t size) override {
    return fails(Call::Write) ? -1 : PosixDisk::sysWrite(fd, data, std::min<std::size_t>(size, 64));
  }
  int sysFsync(int fd) override { return fails(Call::Fsync) ? -1 : PosixDisk::sysFsync(fd); }
  int sysFchmod(int fd, mode_t mode) override {
    return fails(Call::Fchmod) ? -1 : PosixDisk::sysFchmod(fd, mode);
  }
  int sysClose(int fd) override {
    // A failing close still closes, as on Linux.
    const int result = PosixDisk::sysClose(fd);
    return fails(Call::Close) ? -1 : result;
  }
  // An exchange and a rename that must not replace are renames too.
  int sysExchange(const char* a, const char* b) override {
    return fails(Call::Rename) ? -1 : PosixDisk::sysExchange(a, b);
  }
  int sysRenameNoReplace(const char* from, const char* to) override {
    return fails(Call::Rename) ? -1 : PosixDisk::sysRenameNoReplace(from, to);
  }
  int sysRename(const char* from, const char* to) override {
    if (fails(Call::Rename)) {
      return -1;
    }
    const int result = PosixDisk::sysRename(from, to);
    renamed_ = result == 0;
    return result;
  }

 private:
  bool fails(Call call) {
    const int n = ++calls_[call];
    if (call == failCall_ && n == failAt_) {
      errno = failErrno_;
      return true;
    }
    return false;
  }

  std::map<Call, int> calls_;
  Call failCall_ = Call::Open;
  int failAt_ = 0;
  int failErrno_ = 0;
  bool renamed_ = false;
};

}  // namespace meridux::testing
