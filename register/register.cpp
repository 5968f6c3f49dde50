#include "register/register.h"

#include <utility>

#include "console/error_code.h"

namespace meridux {

std::size_t Register::slot(int n) {
  if (n < 1 || n > RegisterCapacity) {
    raise(ErrorCode::SubscriptOutOfRange);
  }
  return static_cast<std::size_t>(n - 1);
}

const EntryRecord& Register::record(int n) const {
  return entries_[slot(n)];
}

void Register::setRecord(int n, EntryRecord record) {
  entries_[slot(n)] = std::move(record);
}

void Register::exchange(int a, int b) {
  std::swap(entries_[slot(a)], entries_[slot(b)]);
}

void Register::reset() {
  for (auto& e : entries_) {
    e.clear();
  }
  count = 0;
  nextIndex = 1;
  lastCheckNumber = 0.0f;
  lastDepositNumber = 0.0f;
}

}  // namespace meridux
