#pragma once

#include <stdexcept>
#include <string>

namespace meridux::statement {

// A statement that cannot be imported as a whole. The message names the
// transaction or what is wrong; line is the statement's line (1-based) where
// it is known, else 0.
class StatementError : public std::runtime_error {
 public:
  explicit StatementError(const std::string& message, int line = 0)
      : std::runtime_error(message), line_(line) {}
  int line() const { return line_; }

 private:
  int line_;
};

}  // namespace meridux::statement
