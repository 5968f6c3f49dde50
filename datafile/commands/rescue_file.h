#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "datafile/disk.h"
#include "menus/session.h"

namespace meridux {

// Rescue files are numbered from 1: RESCUE01.HOM to RESCUE99.HOM, then, with
// the name cut to keep eight characters, RESCU100.HOM to RESCU999.HOM and
// RESC1000.HOM to RESC9999.HOM.
inline constexpr int kRescueFileCount = 9999;

// The name of rescue file n, 1 to kRescueFileCount.
std::string rescueFileName(int n);

// Writes the bytes to the first rescue name that no file holds, without ever
// replacing one, and returns that name; nothing when all are taken. Raises as
// the disk does.
std::optional<std::string> createRescueFile(Disk& disk, std::string_view bytes);

// A directory a rescue file may go to, and its name in messages.
struct RescuePlace {
  Disk& disk;
  std::string directory;
};

// Where the unsaved entries went.
struct RescueReport {
  // There were entries to rescue.
  bool needed = false;
  // The path of the rescue file written.
  std::optional<std::string> written;
  // Each place tried in vain, and why.
  std::vector<std::pair<std::string, ErrorCode>> failed;
};

// When the register holds entries typed or changed since the last load or
// save, writes it as a save would (the system date as the file date) to a new
// rescue file in the first of the places where one can be written: a full or
// read-only directory, or one whose names are all taken, gives way to the
// next. Never raises.
RescueReport rescueUnsavedData(Session& s, const std::vector<RescuePlace>& places);

// The line that tells the user where the entries went, or that they could
// not be written; empty when nothing needed rescuing.
std::string rescueMessage(const RescueReport& report);

}  // namespace meridux
