#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace meridux::statement::csv {

// An exact decimal of at most 18 digits: mantissa / 10^places.
struct Quantity {
  std::int64_t mantissa = 0;
  int places = 0;

  bool isZero() const { return mantissa == 0; }
  // "-" when negative, and exactly `places` digits after the point.
  std::string toString() const;
};

inline constexpr int kMaxDigits = 18;

// a + b at the larger number of places; false when it would not fit.
bool addQuantities(const Quantity& a, const Quantity& b, Quantity& sum);
Quantity negated(Quantity q);

struct Amount {
  std::string commodity;  // as written: "$", "EUR", or empty
  Quantity quantity;
};

// Amounts in several commodities, one entry per commodity.
using MixedAmount = std::vector<Amount>;
bool addAmount(MixedAmount& sum, const Amount& a);
bool looksZero(const MixedAmount& m);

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
