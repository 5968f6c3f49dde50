#pragma once

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "books/decimal.h"
#include "menus/account_names.h"

namespace meridux::report {

// A monthly amount for some of the accounts A to N.
struct Budget {
  std::array<std::optional<Decimal>, kAccountCount> monthly{};
  bool empty() const;
};

// A line of a budget file that cannot be read.
struct BudgetError : std::runtime_error {
  BudgetError(int lineNumber, const std::string& reason);
  int line;
};

// Lines of an account and a monthly amount ("M 2500.00" or "Medical 2500.00"):
// the account is its code A-N or its configured name, in any case; the amount
// a plain decimal, a "$" before it allowed. Lines whose first character other
// than a blank is "#" and blank lines are skipped. Names are UTF-8; a
// byte-order mark before the first line is skipped. An amount of more than
// two decimal places is refused.
Budget parseBudget(std::string_view text, const std::array<std::string, kAccountCount>& names);

}  // namespace meridux::report
