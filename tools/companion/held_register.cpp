/*
 * Takes an exclusive lock for a companion tool and turns a lock that cannot be had into a Failure
 * whose message names the file and, where known, its holder.
 */
#include "tools/companion/held_register.h"

#include "books/message_text.h"
#include "tools/companion/command_line.h"

namespace meridux::companion {

namespace {

constexpr std::string_view kProgram = "meridux";

}  // namespace

std::string heldText(std::string_view path, const LockHolder& holder) {
  const std::string name = printable(path);
  // An empty program name means that the holder is not known, so no process number is shown
  // either.
  if (holder.program.empty()) {
    return name + " is in use by another program: try again once it is done";
  }
  const std::string who =
      printable(holder.program) + " (process " + std::to_string(holder.pid) + ")";
  // The advice depends on the holder: another tool is worth waiting for, while a register loaded
  // in kProgram is given up when the user acts there.
  if (holder.program == kProgram) {
    return name + " is loaded in " + who + ": save and load another register, or leave, first";
  }
  return name + " is in use by " + who + ": try again once it is done";
}

std::unique_ptr<RegisterLock> holdRegister(Disk& disk,
                                           const std::string& path,
                                           std::string_view program,
                                           std::chrono::milliseconds wait) {
  try {
    return disk.lockRegister(path, {LockMode::Exclusive, std::string(program), wait, kProgram});
  } catch (const RegisterBusy& busy) {
    throw Failure{kExitBadInput, heldText(path, busy.holder)};
  } catch (const ErrorCondition& e) {
    throw Failure{kExitBadInput, "cannot lock " + printable(path) + ": " + reasonText(e)};
  }
}

}  // namespace meridux::companion
