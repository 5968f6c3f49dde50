#pragma once

#include <gtest/gtest.h>

#include "console/error_code.h"

namespace meridux::testing {

// The code of the error condition that the action raises; a test failure
// when it raises none.
ErrorCode raisedBy(auto&& action) {
  try {
    action();
  } catch (const ErrorCondition& e) {
    return e.code();
  }
  ADD_FAILURE() << "nothing was raised";
  return ErrorCode::IllegalFunctionCall;
}

}  // namespace meridux::testing
