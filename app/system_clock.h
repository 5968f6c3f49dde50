#pragma once

#include <ctime>

#include "menus/clock.h"

namespace meridux {

// Today's date from the system clock, in local time.
class SystemClock : public Clock {
 public:
  CalendarDate today() override {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
  }
};

}  // namespace meridux
