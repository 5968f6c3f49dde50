#pragma once

#include <array>
#include <string>

#include "register/entry_record.h"

namespace meridux {

inline constexpr int RegisterCapacity = 900;

// The one in-memory table of the checkbook: entries numbered from 1, the
// count in use and the two numbering counters.
class Register {
 public:
  // Raises Subscript out of range outside 1 to RegisterCapacity.
  const EntryRecord& record(int n) const;
  void setRecord(int n, EntryRecord record);
  void exchange(int a, int b);

  // Empties the register as start-up does.
  void reset();

  int count = 0;
  int nextIndex = 1;
  float lastCheckNumber = 0.0f;
  float lastDepositNumber = 0.0f;

 private:
  static std::size_t slot(int n);
  std::array<EntryRecord, RegisterCapacity> entries_{};
};

}  // namespace meridux
