#pragma once

#include <stdexcept>

namespace meridux::statement {

// A statement (or its rules) that cannot be read: the message is one line,
// "FILE:LINE: reason" where a line is known, for the command to print.
struct StatementError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace meridux::statement
