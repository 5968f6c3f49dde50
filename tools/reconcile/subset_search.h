#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

// Which sets of amounts add up to a target, in whole units (cents, or finer
// where an amount needs it), so that the sums are exact.
namespace meridux::reconcile {

struct SubsetLimits {
  // Sets listed; one more is looked for, to know whether there are more.
  std::size_t listed = 10;
  // The exact search of sets of five or more stops at this time.
  std::chrono::milliseconds time{2000};
  // The exact search's table takes a bit per amount and per unit of the
  // range of the sums; beyond this it is not made.
  std::size_t tableBits = std::size_t{1} << 28;
};

struct SubsetResult {
  // Indices into the amounts, each set ascending; the smaller sets first.
  std::vector<std::vector<std::size_t>> sets;
  bool more = false;  // more sets fit than are listed
  // Sets of five or more were searched to the end (else only those of up to
  // four are known, every one of which is found).
  bool everySize = true;
  bool tooLarge = false;      // the exact search's table would pass its bound
  bool stoppedEarly = false;  // the time bound ended the exact search
  std::chrono::milliseconds spent{0};

  // Whether the one set found is the only set that fits.
  bool onlyOne() const { return sets.size() == 1 && !more && everySize; }
};

// Every set of up to four amounts that adds up to the target, found through
// the sums of pairs (not by trying every quadruple), then the sets of five
// or more by an exact search over the range of the sums where its table fits
// the bound, until the time bound. Amounts of 0 belong to no set.
SubsetResult findSubsets(const std::vector<std::int64_t>& amounts,
                         std::int64_t target,
                         const SubsetLimits& limits);

}  // namespace meridux::reconcile
