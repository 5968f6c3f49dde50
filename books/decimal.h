#pragma once

#include <compare>
#include <string>
#include <string_view>

#include "console/number_text.h"

namespace meridux {

// An exact signed decimal number of any size: a whole coefficient and the
// number of its digits that stand after the point. Every amount of the
// companion tools is one, whatever text it was read from: sums are worked
// out in it, so that a journal's totals are those of the texts themselves
// rather than of their single-precision values.
class Decimal {
 public:
  Decimal() = default;

  // The value of a whole number of decimal digits (leading zeros allowed)
  // times 10^exponent.
  static Decimal fromDigits(bool negative, std::string_view digits, long long exponent);
  // A plain decimal text: optional "-" or "+", digits, optionally "." and
  // more digits. Anything else gives false.
  static bool parse(std::string_view text, Decimal& out);

  bool isZero() const { return digits_.empty(); }
  bool isNegative() const { return negative_; }
  // Digits after the point in the shortest exact form.
  int places() const { return places_; }

  Decimal operator-() const;
  Decimal magnitude() const { return negative_ ? -*this : *this; }
  Decimal& operator+=(const Decimal& other);
  Decimal& operator-=(const Decimal& other) { return *this += -other; }
  friend Decimal operator+(Decimal a, const Decimal& b) { return a += b; }
  friend Decimal operator-(Decimal a, const Decimal& b) { return a -= b; }
  friend bool operator==(const Decimal&, const Decimal&) = default;
  friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b);

  // "-" when negative, the whole part (at least "0"), and at least minPlaces
  // digits after a point; never an exponent.
  std::string toString(int minPlaces = 0) const;
  // The nearest double.
  double toDouble() const;

  // The nearest number of `places` digits after the point, halves away from
  // zero.
  Decimal rounded(int places) const;
  // Whether the value times 10^places is a whole number that a signed
  // 64-bit integer holds: an amount of `places` digits after the point
  // written in at most that integer.
  bool fitsInt64(int places) const;

 private:
  void normalise();

  bool negative_ = false;
  std::string digits_;  // the coefficient's digits, no leading zero; empty for 0
  int places_ = 0;      // no trailing zero among these when places_ > 0
};

// The exact value of the number at the start of a text, read by the rules of
// parseVal: the same characters, the same sign and exponent, 0 where parseVal
// gives 0. Raises Overflow where parseVal does.
Decimal exactValue(std::string_view text);
// The same from the reading that parseNumberPrefix made of the text.
Decimal exactValue(std::string_view text, const ParsedNumber& parsed);

}  // namespace meridux
