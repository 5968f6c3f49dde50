#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tools/companion/command_line.h"

namespace meridux::report {

inline constexpr int kExitDone = companion::kExitDone;
inline constexpr int kExitBadInput = companion::kExitBadInput;
inline constexpr int kExitUsage = companion::kExitUsage;

// The whole program: the arguments after its name, the output and error
// streams and the directory relative names are taken from. Returns the exit
// status.
int runReport(const std::vector<std::string>& args,
              std::ostream& out,
              std::ostream& err,
              const std::string& workingDirectory = ".");

}  // namespace meridux::report
