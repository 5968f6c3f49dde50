/*
 * Stores entries in the register's numbered slots and returns the table and its counters to their
 * starting values.
 */
#include "register/register.h"

#include <utility>

#include "console/error_code.h"

namespace meridux {

void Register::outOfRange() {
  raise(ErrorCode::SubscriptOutOfRange);
}

void Register::setRecord(int n, EntryRecord record) {
  entries_[slot(n)] = std::move(record);
}

void Register::reset() {
  // Clears all the slots, including those above count.
  for (auto& e : entries_) {
    e.clear();
  }
  count = 0;
  nextIndex = 1;
  lastCheckNumber = 0.0f;
  lastDepositNumber = 0.0f;
}

}  // namespace meridux
