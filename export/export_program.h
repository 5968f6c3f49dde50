#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace meridux::exporter {

inline constexpr int kExitDone = 0;
inline constexpr int kExitFileFailure = 1;
inline constexpr int kExitUsage = 2;

// The whole program: the arguments after the program name, the output and
// error streams, and the directory relative names are taken from (where
// MERIDUX.CFG is looked for). Returns the exit status.
int runExport(const std::vector<std::string>& args,
              std::ostream& out,
              std::ostream& err,
              const std::string& workingDirectory = ".");

}  // namespace meridux::exporter
