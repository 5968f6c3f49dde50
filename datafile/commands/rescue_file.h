#pragma once

#include <optional>
#include <string>
#include <string_view>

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

// When the register holds entries typed or changed since the last load or
// save, writes it as a save would (the system date as the file date) to a new
// rescue file in the current directory and returns its name; otherwise
// writes nothing. Raises as the disk does.
std::optional<std::string> rescueUnsavedData(Session& s);

}  // namespace meridux
