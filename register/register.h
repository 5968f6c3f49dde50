#pragma once

#include <array>
#include <span>
#include <string>
#include <utility>

#include "register/entry_record.h"

namespace meridux {

inline constexpr int RegisterCapacity = 900;

// The one in-memory table of the checkbook: entries numbered from 1, the
// count in use and the two numbering counters.
class Register {
 public:
  // Raises Subscript out of range outside 1 to RegisterCapacity. Inline,
  // because the sort reads two records and may exchange them at each of
  // its comparisons.
  const EntryRecord& record(int n) const { return entries_[slot(n)]; }
  void setRecord(int n, EntryRecord record);
  void exchange(int a, int b) { std::swap(entries_[slot(a)], entries_[slot(b)]); }
  // Entries first to last, checked once as a whole (Subscript out of range
  // as record would raise it), for a loop that visits every one of them.
  std::span<EntryRecord> entries(int first, int last) {
    if (last < first) {
      return {};
    }
    return std::span<EntryRecord>(&entries_[slot(first)], &entries_[slot(last)] + 1);
  }

  // Empties the register as start-up does.
  void reset();

  int count = 0;
  int nextIndex = 1;
  float lastCheckNumber = 0.0f;
  float lastDepositNumber = 0.0f;

 private:
  static std::size_t slot(int n) {
    if (n < 1 || n > RegisterCapacity) [[unlikely]] {
      outOfRange();
    }
    return static_cast<std::size_t>(n - 1);
  }
  [[noreturn]] static void outOfRange();
  std::array<EntryRecord, RegisterCapacity> entries_{};
};

}  // namespace meridux
