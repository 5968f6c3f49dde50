#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "datafile/disk.h"
#include "tools/companion/command_line.h"

namespace meridux::importer {

inline constexpr int kExitDone = companion::kExitDone;
inline constexpr int kExitBadInput = companion::kExitBadInput;
inline constexpr int kExitUsage = companion::kExitUsage;

// The whole program: the arguments after the program name, the output and
// error streams, and the directory relative names are taken from. Returns
// the exit status.
int runImport(const std::vector<std::string>& args,
              std::ostream& out,
              std::ostream& err,
              const std::string& workingDirectory = ".");

// The same on a disk of the caller's, relative names taken from the
// directory it was given (and the statement's from workingDirectory).
int runImport(const std::vector<std::string>& args,
              std::ostream& out,
              std::ostream& err,
              Disk& disk,
              const std::string& workingDirectory);

}  // namespace meridux::importer
