#pragma once

#include <string>
#include <string_view>

#include "datafile/disk.h"
#include "menus/session.h"

namespace meridux {

// Command L: the data files of the current directory and the free space,
// until a key is pressed.
void listDataFiles(Session& s);

// Writes the current directory's path, the entries matching the pattern in
// cells four to a line, and the bytes free. Raises File not found when
// nothing matches, after the path line.
void listFiles(Session& s, std::string_view pattern);

// One 18-character cell: the name up to its dot in 8 columns, the dot and
// extension in 4, then "<DIR> " or six blanks. A longer name widens its cell
// rather than being cut.
std::string listingCell(const DirectoryEntry& entry);

}  // namespace meridux
