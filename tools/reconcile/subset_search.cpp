#include "tools/reconcile/subset_search.h"

#include <algorithm>
#include <limits>
#include <tuple>
#include <utility>

namespace meridux::reconcile {

namespace {

using Clock = std::chrono::steady_clock;

// One row of the exact search's table: bit s for the sum s - offset.
using Bits = std::vector<std::uint64_t>;

bool test(const Bits& b, std::size_t s) {
  return ((b[s / 64] >> (s % 64)) & 1u) != 0;
}

// to = from | from shifted by `by` places (up when positive).
void orShifted(const Bits& from, std::int64_t by, Bits& to) {
  const std::size_t words = from.size();
  const auto places = static_cast<std::size_t>(by < 0 ? -by : by);
  const std::size_t wordShift = places / 64;
  const unsigned bitShift = static_cast<unsigned>(places % 64);
  to = from;
  for (std::size_t w = 0; w < words; ++w) {
    std::uint64_t moved = 0;
    if (by > 0) {
      if (w >= wordShift) {
        moved = from[w - wordShift] << bitShift;
        if (bitShift != 0 && w >= wordShift + 1) {
          moved |= from[w - wordShift - 1] >> (64 - bitShift);
        }
      }
    } else if (w + wordShift < words) {
      moved = from[w + wordShift] >> bitShift;
      if (bitShift != 0 && w + wordShift + 1 < words) {
        moved |= from[w + wordShift + 1] << (64 - bitShift);
      }
    }
    to[w] |= moved;
  }
}

struct Search {
  Search(const std::vector<std::int64_t>& a, std::int64_t t, const SubsetLimits& l, SubsetResult& r)
      : amounts(a), target(t), limits(l), result(r) {}

  const std::vector<std::int64_t>& amounts;
  std::int64_t target;
  const SubsetLimits& limits;
  SubsetResult& result;
  Clock::time_point start = Clock::now();
  std::vector<std::size_t> used;  // the indices of the amounts that are not 0

  bool full() const { return result.more; }

  // Keeps a set; false once the listing is full.
  bool add(std::vector<std::size_t> set) {
    if (result.sets.size() >= limits.listed) {
      result.more = true;
      return false;
    }
    result.sets.push_back(std::move(set));
    return true;
  }

  void upToFour() {
    for (std::size_t i = 0; i < amounts.size(); ++i) {
      if (amounts[i] != 0) {
        used.push_back(i);
      }
    }
    // The amounts by value, and within a value by index.
    std::vector<std::pair<std::int64_t, std::size_t>> byValue;
    for (std::size_t i : used) {
      byValue.emplace_back(amounts[i], i);
    }
    std::sort(byValue.begin(), byValue.end());
    // Visits every amount of this value at an index above `after`.
    auto withValue = [&](std::int64_t value, std::size_t after, auto&& visit) {
      auto it = std::lower_bound(byValue.begin(), byValue.end(), std::make_pair(value, after + 1));
      for (; it != byValue.end() && it->first == value; ++it) {
        if (!visit(it->second)) {
          return false;
        }
      }
      return true;
    };
    for (std::size_t i : used) {
      if (amounts[i] == target && !add({i})) {
        return;
      }
    }
    for (std::size_t i : used) {
      if (!withValue(target - amounts[i], i, [&](std::size_t j) { return add({i, j}); })) {
        return;
      }
    }
    for (std::size_t x = 0; x < used.size(); ++x) {
      for (std::size_t y = x + 1; y < used.size(); ++y) {
        const std::size_t i = used[x];
        const std::size_t j = used[y];
        if (!withValue(target - amounts[i] - amounts[j], j, [&](std::size_t k) {
              return add({i, j, k});
            })) {
          return;
        }
      }
    }
    // Four: each set once, as its two smallest indices (i, j) and a pair
    // (k, l) above them with the sum that is still wanted. The pairs by sum,
    // and within a sum by k from the highest, so that the pairs above j
    // come first and each one visited is a set.
    std::vector<std::tuple<std::int64_t, std::size_t, std::size_t>> pairs;
    pairs.reserve(used.size() * (used.size() - (used.empty() ? 0 : 1)) / 2);
    for (std::size_t x = 0; x < used.size(); ++x) {
      for (std::size_t y = x + 1; y < used.size(); ++y) {
        pairs.emplace_back(amounts[used[x]] + amounts[used[y]], used[x], used[y]);
      }
    }
    std::sort(pairs.begin(), pairs.end(), [](const auto& p, const auto& q) {
      return std::get<0>(p) != std::get<0>(q) ? std::get<0>(p) < std::get<0>(q)
                                              : std::get<1>(p) > std::get<1>(q);
    });
    for (std::size_t x = 0; x < used.size(); ++x) {
      for (std::size_t y = x + 1; y < used.size(); ++y) {
        const std::size_t i = used[x];
        const std::size_t j = used[y];
        const std::int64_t wanted = target - amounts[i] - amounts[j];
        auto it =
            std::lower_bound(pairs.begin(), pairs.end(), wanted,
                             [](const auto& p, std::int64_t sum) { return std::get<0>(p) < sum; });
        for (; it != pairs.end() && std::get<0>(*it) == wanted && std::get<1>(*it) > j; ++it) {
          if (!add({i, j, std::get<1>(*it), std::get<2>(*it)})) {
            return;
          }
        }
      }
    }
  }

  bool outOfTime() {
    if (Clock::now() - start > limits.time) {
      result.stoppedEarly = true;
      result.everySize = false;
      return true;
    }
    return false;
  }

  // The exact search: row r of the table holds the sums that the first r
  // amounts reach, offset so that the lowest possible sum is bit 0.
  std::vector<Bits> rows;
  std::size_t offset = 0;
  std::vector<std::size_t> chosen;
  std::size_t calls = 0;
  std::vector<std::vector<std::size_t>> larger;

  void fiveOrMore() {
    std::int64_t up = 0;
    std::int64_t down = 0;
    for (std::size_t i : used) {
      (amounts[i] > 0 ? up : down) += amounts[i] > 0 ? amounts[i] : -amounts[i];
    }
    if (target > up || target < -down) {
      return;  // no set reaches it: the search is complete
    }
    const auto width = static_cast<std::size_t>(up) + static_cast<std::size_t>(down) + 1;
    if (used.size() < 5 || width > limits.tableBits / std::max<std::size_t>(used.size() + 1, 1)) {
      result.everySize = used.size() < 5;
      result.tooLarge = used.size() >= 5;
      return;
    }
    offset = static_cast<std::size_t>(down);
    rows.assign(1, Bits((width + 63) / 64, 0));
    rows[0][offset / 64] |= std::uint64_t{1} << (offset % 64);
    for (std::size_t i : used) {
      if (outOfTime()) {
        return;
      }
      rows.emplace_back();
      orShifted(rows[rows.size() - 2], amounts[i], rows.back());
    }
    const auto goal = static_cast<std::size_t>(target + down);
    if (test(rows.back(), goal)) {
      walk(used.size(), goal);
    }
    std::sort(larger.begin(), larger.end(), [](const auto& p, const auto& q) {
      return p.size() != q.size() ? p.size() < q.size() : p < q;
    });
    for (auto& set : larger) {
      if (!add(std::move(set))) {
        break;
      }
    }
  }

  // Every set of the first r amounts that makes the sum s (bit s of row r
  // is set), the amounts above r being those chosen. False to stop.
  bool walk(std::size_t r, std::size_t s) {
    if (++calls % 4096 == 0 && outOfTime()) {
      return false;
    }
    if (r == 0) {
      if (chosen.size() >= 5) {
        std::vector<std::size_t> set(chosen.rbegin(), chosen.rend());
        larger.push_back(std::move(set));
        // Only as many as can be listed, and one to know there are more.
        return larger.size() + result.sets.size() <= limits.listed;
      }
      return true;
    }
    const std::size_t index = used[r - 1];
    const std::int64_t a = amounts[index];
    const auto before = static_cast<std::int64_t>(s) - a;
    if (before >= 0 && static_cast<std::size_t>(before) < rows[r - 1].size() * 64 &&
        test(rows[r - 1], static_cast<std::size_t>(before))) {
      chosen.push_back(index);
      const bool go = walk(r - 1, static_cast<std::size_t>(before));
      chosen.pop_back();
      if (!go) {
        return false;
      }
    }
    if (test(rows[r - 1], s)) {
      return walk(r - 1, s);
    }
    return true;
  }
};

}  // namespace

SubsetResult findSubsets(const std::vector<std::int64_t>& amounts,
                         std::int64_t target,
                         const SubsetLimits& limits) {
  SubsetResult result;
  Search search(amounts, target, limits, result);
  search.upToFour();
  if (!search.full()) {
    search.fiveOrMore();
  }
  result.spent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - search.start);
  return result;
}

}  // namespace meridux::reconcile
