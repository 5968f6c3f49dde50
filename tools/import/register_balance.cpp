#include "tools/import/register_balance.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "register/account_totals.h"

namespace meridux::importer {

float fileSummaryBalance(const Register& reg) {
  return addUpSummary(reg, 0.0f).summaryBalance;
}

void sortByDateKey(Register& reg) {
  std::vector<std::pair<double, EntryRecord>> keyed;
  keyed.reserve(static_cast<std::size_t>(reg.count));
  for (int i = 1; i <= reg.count; ++i) {
    keyed.emplace_back(dateSortKey(reg.record(i)), reg.record(i));
  }
  // The sort exchanges neighbours only when the first key is strictly
  // greater, which leaves equal keys in order: a stable sort gives the same.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (int i = 1; i <= reg.count; ++i) {
    reg.setRecord(i, std::move(keyed[static_cast<std::size_t>(i - 1)].second));
  }
}

}  // namespace meridux::importer
