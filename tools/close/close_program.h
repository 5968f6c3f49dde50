#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace meridux::closing {

// The whole command: arguments without the program name, standard output
// and error; the files are taken from workingDirectory. Returns the exit
// status.
int runClose(const std::vector<std::string>& args,
             std::ostream& out,
             std::ostream& err,
             const std::string& workingDirectory = ".");

}  // namespace meridux::closing
