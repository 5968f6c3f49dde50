#include "tools/import/register_balance.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "register/account_totals.h"

namespace meridux::importer {

float fileSummaryBalance(const Register& reg) {
  return addUpSummary(reg, 0.0f).summaryBalance;
}

std::vector<int> sortByDateKey(Register& reg) {
  std::vector<std::pair<double, int>> keyed;
  keyed.reserve(static_cast<std::size_t>(reg.count));
  for (int i = 1; i <= reg.count; ++i) {
    keyed.emplace_back(dateSortKey(reg.record(i)), i);
  }
  // The sort exchanges neighbours only when the first key is strictly
  // greater, which leaves equal keys in order: a stable sort gives the same.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<EntryRecord> records;
  records.reserve(keyed.size());
  std::vector<int> moved(static_cast<std::size_t>(reg.count) + 1, 0);
  for (std::size_t p = 0; p < keyed.size(); ++p) {
    records.push_back(reg.record(keyed[p].second));
    moved[static_cast<std::size_t>(keyed[p].second)] = static_cast<int>(p) + 1;
  }
  for (int i = 1; i <= reg.count; ++i) {
    reg.setRecord(i, std::move(records[static_cast<std::size_t>(i - 1)]));
  }
  return moved;
}

}  // namespace meridux::importer
