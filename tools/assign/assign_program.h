#pragma once

#include <ostream>
#include <string>
#include <vector>

// meridux-assign: the account (and subaccount) of money-out entries found
// by payee, name, days or number, for the entries the change screen cannot
// reach (an imported withdrawal has no item number).
namespace meridux::assign {

// The whole program: the arguments after the program name, the output and
// error streams, and the directory relative names are taken from. Returns
// the exit status.
int runAssign(const std::vector<std::string>& args,
              std::ostream& out,
              std::ostream& err,
              const std::string& workingDirectory = ".");

}  // namespace meridux::assign
