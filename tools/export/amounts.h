#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "books/decimal.h"
#include "menus/account_names.h"
#include "register/register.h"

namespace meridux::exporter {

// The most digits after the point that both ledger and hledger take in an
// amount (hledger stops at 255, ledger a little below).
inline constexpr int kMaxJournalPlaces = 250;

// An entry's amount as the program reads it (recordAmount: columns 41-48 in
// single precision) and the exact value of the same characters.
struct AmountReading {
  enum class Problem {
    None,
    Overflow,       // the program raises Overflow on reading it
    TooManyPlaces,  // exact, but beyond kMaxJournalPlaces
  };
  Problem problem = Problem::None;
  Decimal exact;
  float single = 0.0f;
  // How many of columns 41-48 the number takes, blanks inside included.
  std::size_t readLength = 0;
};

AmountReading readAmount(std::string_view record);

// The summary's sums, exact: one per account code A to N, and the checkbook
// balance of the whole register (deposits and balance entries add, the other
// accounts subtract). Entries with an amount Problem take no part.
struct ExactTotals {
  std::array<Decimal, kAccountCount> accounts{};
  Decimal balance;
};

ExactTotals exactTotals(const Register& reg);

// Whether a column 38 code is one of the fourteen accounts.
constexpr bool isAccountCode(char code) {
  return code >= 'A' && code <= 'N';
}
inline constexpr char kDepositCode = 'D';
inline constexpr char kBalanceEntryCode = '$';
// The name of the balance entries that begin a register started from an
// older one (meridux-close); a book of registers knows the join by it.
inline constexpr std::string_view kBalanceForwardName = "BALANCE FORWARD";

}  // namespace meridux::exporter
