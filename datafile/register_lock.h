#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

// One register's lock, shared by the program and the companion tools: the
// program holds it shared while the register is loaded and exclusively for
// its own save; a tool that writes the register or its side files holds it
// exclusively for the whole read, change and write. It is an flock on a file
// named after the register's real path, kept in the user's runtime directory
// (else TMPDIR, else /tmp), so that the register's folder holds nothing new
// and a holder that dies, even by SIGKILL, frees it at once.
namespace meridux {

enum class LockMode { Shared, Exclusive };

// Who holds a lock, as its lock file records it; program is empty when the
// file names nobody.
struct LockHolder {
  std::string program;
  long pid = 0;
};

// The lock is held by another process past the wait.
struct RegisterBusy {
  LockHolder holder;
};

struct LockRequest {
  LockMode mode = LockMode::Exclusive;
  // What the lock file records as the holder, beside the process id.
  std::string program;
  // How long a held lock is waited for before RegisterBusy.
  std::chrono::milliseconds wait{0};
  // A living holder of this name ends the wait at once (the program holds
  // a loaded register for as long as the user likes).
  std::string_view stopAtOnceFor;
};

// How long the program or a tool waits for a companion tool that holds the
// lock: a tool holds it only for as long as its write takes.
inline constexpr std::chrono::milliseconds kRegisterLockWait{3000};

// A lock held while this lives.
class RegisterLock {
 public:
  virtual ~RegisterLock() = default;
  // The lock file's path: two locks of one name lock one register.
  virtual const std::string& name() const = 0;
  // A shared lock made exclusive without waiting; false, and shared still,
  // while another process holds it shared too.
  virtual bool tryExclusive() = 0;
  // An exclusive lock made shared again.
  virtual void makeShared() = 0;
};

// The lock file of the register at path (resolved already): the same for
// every path that leads to the file, through links and dots.
std::string registerLockPath(const std::string& path);

// The real lock of the register at path (resolved already). Raises
// RegisterBusy, or a SystemError when the lock file cannot be opened.
std::unique_ptr<RegisterLock> takeRegisterLock(const std::string& path, const LockRequest& request);

}  // namespace meridux
