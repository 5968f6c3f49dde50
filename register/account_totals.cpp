/*
 * Adds up a register's amounts by account code and, for a whole file, its running balance;
 * sumDebits joins the totals other than D into one figure.
 */
#include "register/account_totals.h"

#include <cstddef>

#include "register/entry_record.h"

namespace meridux {

namespace {

constexpr char kDeposits = 'D';
constexpr char kBalanceEntry = '$';

bool isAccountCode(char code) {
  return code >= 'A' && code <= 'N';
}

std::size_t accountIndex(char code) {
  return static_cast<std::size_t>(code - 'A');
}

}  // namespace

// long double is the 80-bit x87 format on x86-64: the partial sums keep a
// 64-bit significand and are rounded to single only once.
float sumDebits(const AccountTotals& totals) {
  long double sum = 0.0L;
  for (char code = 'A'; code <= 'N'; ++code) {
    if (code != kDeposits) {
      sum += static_cast<long double>(totals[accountIndex(code)]);
    }
  }
  return static_cast<float>(sum);
}

SummaryValues addUpSummary(const Register& reg, float monthFilter) {
  SummaryValues v;
  for (int i = 1; i <= reg.count; ++i) {
    const EntryRecord& record = reg.record(i);
    float amount = 0.0f;
    // A filter of 0 or below takes every amount; with a month, entries of earlier months pass
    // through with amount 0.
    if (monthFilter <= 0.0f) {
      amount = recordAmount(record);
    } else if (recordMonth(record) == monthFilter) {
      amount = recordAmount(record);
    }
    if (monthFilter > 0.0f && recordMonth(record) > monthFilter) {
      break;
    }
    const char code = recordAccount(record);
    if (isAccountCode(code)) {
      float& total = v.totals[accountIndex(code)];
      total = total + amount;
      if (monthFilter == 0.0f) {
        // A $ entry of 700.29 followed by an F entry of 200.00 leaves 500.29; a D entry would add
        // instead.
        v.summaryBalance =
            code == kDeposits ? v.summaryBalance + amount : v.summaryBalance - amount;
      }
    } else if (code == kBalanceEntry && monthFilter == 0.0f) {
      // The balance entry has no account total; it counts only toward the file's balance.
      v.summaryBalance = v.summaryBalance + amount;
    }
  }
  return v;
}

}  // namespace meridux
