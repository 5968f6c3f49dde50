#pragma once

#include <array>

#include "register/entry_record.h"
#include "register/register.h"

namespace meridux {

// One total for each account code A to N, in that order.
using AccountTotals = std::array<float, kAccountCount>;

// What the summary adds up: the fourteen account totals and, for a file
// summary (month 0), the checkbook balance. Single precision throughout, as
// the summary screen shows them.
struct SummaryValues {
  AccountTotals totals{};
  float summaryBalance = 0.0f;
};

// The register added up for a month filter: above 0 one month, 0 the whole
// file with its balance, below 0 the whole file without one. A month summary
// stops at the first entry of a later month: it relies on a register in date
// order.
SummaryValues addUpSummary(const Register& reg, float monthFilter);

// The thirteen totals other than D as one sum in extended precision, stored
// in single precision.
float sumDebits(const AccountTotals& totals);

}  // namespace meridux
