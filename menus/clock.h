#pragma once

namespace meridux {

struct CalendarDate {
  int year = 1990;
  int month = 1;
  int day = 1;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual CalendarDate today() = 0;
};

// A clock that always gives the same day, for tests.
class FixedClock : public Clock {
 public:
  explicit FixedClock(CalendarDate date) : date_(date) {}
  CalendarDate today() override { return date_; }

 private:
  CalendarDate date_;
};

}  // namespace meridux
