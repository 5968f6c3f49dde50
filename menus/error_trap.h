#pragma once

#include "console/error_code.h"
#include "menus/session.h"

namespace meridux {

// The one error handler of the run: a message for a missing data file or a
// printer fault, silence for the rest. The main menu's loop then shows the
// menu again.
class ErrorTrap {
 public:
  explicit ErrorTrap(Session& session) : s_(session) {}
  void handle(ErrorCode code);

 private:
  Session& s_;
};

}  // namespace meridux
