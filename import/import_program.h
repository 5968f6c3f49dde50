#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace meridux::importer {

inline constexpr int kExitDone = 0;
inline constexpr int kExitBadInput = 1;
inline constexpr int kExitUsage = 2;

// The whole program: the arguments after the program name, the output and
// error streams, and the directory relative names are taken from. Returns
// the exit status.
int runImport(const std::vector<std::string>& args,
              std::ostream& out,
              std::ostream& err,
              const std::string& workingDirectory = ".");

}  // namespace meridux::importer
