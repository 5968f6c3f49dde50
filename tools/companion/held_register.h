#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "datafile/disk.h"

// A companion tool's hold on the lock of what it writes (the register with
// its side files, or a side file alone): exclusive for the whole read,
// change and write. Failures are Failures (tools/companion/command_line.h).
namespace meridux::companion {

inline constexpr std::chrono::milliseconds kLockWait = kRegisterLockWait;

// The lock of the file at path, exclusive. A register loaded in the program
// fails at once; one another tool holds fails after the wait. Either says
// who holds it.
std::unique_ptr<RegisterLock> holdRegister(Disk& disk,
                                           const std::string& path,
                                           std::string_view program,
                                           std::chrono::milliseconds wait = kLockWait);

// "PATH is loaded in meridux (process N): ...", or who else holds it.
std::string heldText(std::string_view path, const LockHolder& holder);

}  // namespace meridux::companion
