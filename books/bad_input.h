#pragma once

#include <stdexcept>
#include <string>

namespace meridux {

// Input that cannot be taken: a statement, a rules file, an amount or a date
// given by the user. The message names what is wrong; line is the input's
// line (1-based) where it is known, else 0.
class BadInput : public std::runtime_error {
 public:
  explicit BadInput(const std::string& message, int line = 0)
      : std::runtime_error(message), line_(line) {}
  int line() const { return line_; }

  // The message a command shows for the input it calls name: "NAME line
  // N: reason", or "NAME: reason" when the line is not known.
  std::string messageFor(const std::string& name) const {
    return name + (line_ > 0 ? " line " + std::to_string(line_) : std::string()) + ": " + what();
  }

 private:
  int line_;
};

}  // namespace meridux
