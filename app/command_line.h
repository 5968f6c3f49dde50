#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace meridux {

// The arguments after the program's name. None: the program runs (nullopt).
// --help or --version alone: the usage or the version on `out`, status 0
// (1 when it cannot be written). Anything else: one line on `err`, status 2.
std::optional<int> handleArguments(const std::vector<std::string>& args,
                                   std::ostream& out,
                                   std::ostream& err);

}  // namespace meridux
