#pragma once

#include <optional>
#include <string>

#include "datafile/data_file.h"
#include "menus/session.h"

namespace meridux {

// Command B: replaces the register and the file's part of the state with a
// data file. A load that fails changes nothing but the file name.
void loadDataFile(Session& s);
// Command C: writes the register to a data file; the old file stays whole
// until the new one is complete.
void saveDataFile(Session& s);

// The file choice of load and save. Sets the file name of the state to the
// chosen name, as typed, and returns it; empty when a save was abandoned with
// ENTER (only when allowAbandon is set).
std::optional<std::string> chooseDataFile(Session& s, bool allowAbandon);

}  // namespace meridux
