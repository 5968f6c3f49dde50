#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "books/decimal.h"

namespace meridux::statement::csv {

// The most digits the reader takes in an amount, before the point and after
// it; its sums keep to what a signed 64-bit coefficient holds at their
// places, which any 18 digits fit.
inline constexpr int kMaxDigits = 18;

struct Amount {
  std::string commodity;  // as written: "$", "EUR", or empty
  Decimal quantity;
  // Digits after the decimal mark as written ("5.10": 2), which hledger
  // keeps; a sum has as many as the most of its terms.
  int places = 0;

  // The quantity with exactly `places` digits after the point: "-5.10".
  std::string quantityText() const { return quantity.toString(places); }
};

// total + a in total's commodity, at the larger number of places; false,
// and total unchanged, when the sum or either term at those places does not
// fit a signed 64-bit coefficient.
bool addWithinLimit(Amount& total, const Amount& a);

// Amounts in several commodities, one entry per commodity.
using MixedAmount = std::vector<Amount>;
bool addAmount(MixedAmount& sum, const Amount& a);

// hledger's sign handling before an amount is read: a leading "+" goes,
// "(X)" becomes "-X", "--X", "-(X)" and "-+X" cancel out, and a lone sign
// or "()" leaves nothing.
std::string simplifySign(std::string_view text);

struct AmountReading {
  std::optional<Amount> amount;
  std::string error;  // why not, when there is no amount
};

// An amount as hledger's journal reader takes one: a sign, a commodity
// symbol on either side (a blank between allowed), digits with "." or ","
// as the decimal mark and ".", "," or a blank as digit group marks, and an
// exponent. In a number with one "." or "," and no other mark, it is the
// decimal mark, unless decimalMark (0, '.' or ',') names the other one.
AmountReading readAmount(std::string_view text, char decimalMark);

}  // namespace meridux::statement::csv
