/*
 * Keeps decimal numbers as strings of digits and does the sums on those digits, so that nothing is
 * lost to binary rounding. Parsed numbers are built by fromDigits, and both it and += end in
 * normalise, which leaves one form for each value. Zero tests, the defaulted equality and the
 * ordering depend on that form. To add, two coefficients are first brought to the same places and
 * the same width. exactValue lets parseNumberPrefix decide where a number ends and whether it is
 * zero, then reads the characters again for their exact digits.
 */
#include "books/decimal.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "console/number_text.h"

namespace meridux {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Magnitudes as digit strings of the same length, most significant first.
int compareAligned(std::string_view a, std::string_view b) {
  // With equal lengths the order of the texts is the order of the numbers, "09" before "10".
  // Unaligned, "9" would come after "10".
  return a < b ? -1 : (a > b ? 1 : 0);
}

// The result has one digit more than the operands, for the last carry: "99" and "01" give "100",
// "12" and "13" give "025". normalise drops the spare zero.
std::string addAligned(std::string_view a, std::string_view b) {
  std::string sum(a.size() + 1, '0');
  int carry = 0;
  // The test comes before the decrement, so the unsigned index runs down to 0 and stops without
  // wrapping.
  for (std::size_t i = a.size(); i-- > 0;) {
    const int d = (a[i] - '0') + (b[i] - '0') + carry;
    sum[i + 1] = static_cast<char>('0' + d % 10);
    carry = d / 10;
  }
  sum[0] = static_cast<char>('0' + carry);
  return sum;
}

// a - b for a >= b.
std::string subtractAligned(std::string_view a, std::string_view b) {
  std::string difference(a.size(), '0');
  int borrow = 0;
  for (std::size_t i = a.size(); i-- > 0;) {
    // For "42" - "17" the units give -5, which becomes 5 with a borrow, and the tens give 4 - 1 -
    // 1 = 2. Since a >= b, no borrow is left after the first digit.
    int d = (a[i] - '0') - (b[i] - '0') - borrow;
    borrow = d < 0 ? 1 : 0;
    d += borrow * 10;
    difference[i] = static_cast<char>('0' + d);
  }
  return difference;
}

// The coefficient of a magnitude scaled to `places` digits after the point
// and padded on the left to `width` digits.
std::string aligned(const std::string& digits, int places, int toPlaces, std::size_t width) {
  // 1.5 is "15" with one place; at three places and width 5 it becomes "1500" and then "01500".
  // toPlaces must not be below places, nor width below the scaled length, or the unsigned counts
  // would wrap.
  std::string out = digits;
  out.append(static_cast<std::size_t>(toPlaces - places), '0');
  out.insert(0, width - out.size(), '0');
  return out;
}

// parseVal's blanks: before the number, and anywhere inside a decimal one.
bool isLeadingBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

bool isInnerBlank(char c) {
  return isLeadingBlank(c) || c == '\r';
}

char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Far beyond any exponent that parseVal lets through without raising or
// giving 0; keeps the sum below from overflowing.
constexpr long long kExponentClamp = 1'000'000'000;

}  // namespace

// The digits are taken unchecked, so callers pass nothing but '0' to '9'. A positive exponent is
// written out as zeros, "2" with 3 giving "2000", and a negative one becomes places, "25" with -3
// giving 0.025. This way places_ is never negative.
Decimal Decimal::fromDigits(bool negative, std::string_view digits, long long exponent) {
  Decimal d;
  d.negative_ = negative;
  d.digits_.assign(digits);
  if (exponent > 0) {
    d.digits_.append(static_cast<std::size_t>(exponent), '0');
  } else {
    d.places_ = static_cast<int>(-exponent);
  }
  d.normalise();
  return d;
}

// On false, out keeps its old value. One side of the point may be empty, as in "5." or ".5", but
// not both. A second point ends up in the fraction, where it fails as a non-digit.
bool Decimal::parse(std::string_view text, Decimal& out) {
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  const auto point = text.find('.');
  std::string_view whole = text.substr(0, point);
  std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  if ((whole.empty() && fraction.empty()) || !std::all_of(whole.begin(), whole.end(), isDigit) ||
      !std::all_of(fraction.begin(), fraction.end(), isDigit)) {
    return false;
  }
  std::string digits(whole);
  digits += fraction;
  // "12.50" arrives as "1250" with exponent -2 and is stored as "125" with one place.
  out = fromDigits(negative, digits, -static_cast<long long>(fraction.size()));
  return true;
}

void Decimal::normalise() {
  while (places_ > 0 && !digits_.empty() && digits_.back() == '0') {
    digits_.pop_back();
    --places_;
  }
  const auto first = digits_.find_first_not_of('0');
  digits_.erase(0, first == std::string::npos ? digits_.size() : first);
  // Zero has no sign and no places, so "-0.00" and "0" are equal member by member.
  if (digits_.empty()) {
    negative_ = false;
    places_ = 0;
  }
}

Decimal Decimal::operator-() const {
  Decimal d = *this;
  d.negative_ = !d.isZero() && !negative_;
  return d;
}

Decimal& Decimal::operator+=(const Decimal& other) {
  if (other.isZero()) {
    return *this;
  }
  if (isZero()) {
    return *this = other;
  }
  const int places = std::max(places_, other.places_);
  // For 12.5 + 0.375 the places are 3 and the width is 5: "12500" and "00375" add up to "012875",
  // which is 12.875.
  const std::size_t width =
      std::max(digits_.size() + static_cast<std::size_t>(places - places_),
               other.digits_.size() + static_cast<std::size_t>(places - other.places_));
  // Both operands are copied out before any member changes, so adding a number to itself works.
  const std::string a = aligned(digits_, places_, places, width);
  const std::string b = aligned(other.digits_, other.places_, places, width);
  if (negative_ == other.negative_) {
    digits_ = addAligned(a, b);
  } else if (compareAligned(a, b) >= 0) {
    digits_ = subtractAligned(a, b);
  } else {
    // The larger magnitude gives the sign. Equal magnitudes take the branch above, leave only
    // zeros, and normalise clears the sign.
    digits_ = subtractAligned(b, a);
    negative_ = other.negative_;
  }
  places_ = places;
  normalise();
  return *this;
}

std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) {
  // The difference is exact, so the order agrees with ==: -10 less -9.5 is -0.5, hence less.
  const Decimal difference = a - b;
  if (difference.isZero()) {
    return std::strong_ordering::equal;
  }
  return difference.isNegative() ? std::strong_ordering::less : std::strong_ordering::greater;
}

std::string Decimal::toString(int minPlaces) const {
  const int places = std::max(places_, minPlaces);
  std::string digits = digits_;
  digits.append(static_cast<std::size_t>(places - places_), '0');
  // One digit must stand before the point: 0.05 is "5" with two places, padded to "005" and split
  // after the first digit.
  const std::size_t needed = static_cast<std::size_t>(places) + 1;
  if (digits.size() < needed) {
    digits.insert(0, needed - digits.size(), '0');
  }
  std::string out = negative_ ? "-" : "";
  const std::size_t wholeCount = digits.size() - static_cast<std::size_t>(places);
  out.append(digits, 0, wholeCount);
  if (places > 0) {
    out += '.';
    out.append(digits, wholeCount, std::string::npos);
  }
  return out;
}

double Decimal::toDouble() const {
  const std::string text = toString();
  double value = 0.0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

Decimal Decimal::rounded(int places) const {
  if (places_ <= places) {
    return *this;
  }
  const auto dropped = static_cast<std::size_t>(places_ - places);
  // 0.0004 to 2 places drops two digits but has one, so the first dropped digit is an unwritten 0.
  if (dropped > digits_.size()) {
    return {};  // below half a unit of the last place kept
  }
  const std::size_t kept = digits_.size() - dropped;
  Decimal out = fromDigits(negative_, std::string_view(digits_).substr(0, kept), -places);
  // The first dropped digit alone decides. kept may be 0: 0.0051 to 2 places keeps nothing, sees
  // '5' and becomes 0.01. The unit has the number's own sign, which takes halves away from zero,
  // and += carries it on, 999.995 becoming 1000.
  if (digits_[kept] >= '5') {
    out += fromDigits(negative_, "1", -places);
  }
  return out;
}

bool Decimal::fitsInt64(int places) const {
  // The last place of a normalised number is not zero, so with more places than asked for the
  // scaled value is not whole.
  if (places_ > places) {
    return false;
  }
  // Zero stays zero at any scale, but counting its added zeros below would refuse it.
  if (isZero()) {
    return true;
  }
  // The integer is the coefficient's digits followed by places - places_
  // zeros: it fits when it has fewer digits than the limit, or as many and
  // its digits, read as a text, come no later than the limit's.
  constexpr std::string_view most = "9223372036854775807";
  constexpr std::string_view least = "9223372036854775808";  // of the negative limit
  const std::string_view limit = negative_ ? least : most;
  const auto zeros = static_cast<std::size_t>(places - places_);
  // The length is checked first, so the subtraction after it cannot wrap.
  if (digits_.size() > limit.size() || zeros > limit.size() - digits_.size()) {
    return false;
  }
  if (digits_.size() + zeros < limit.size()) {
    return true;
  }
  // As many digits as the limit; the zeros come no later than any digit.
  return std::string_view(digits_) <= limit.substr(0, digits_.size());
}

Decimal exactValue(std::string_view text) {
  return exactValue(text, parseNumberPrefix(text));
}

// parsed must come from this same text, as its end is used as a position in it.
Decimal exactValue(std::string_view text, const ParsedNumber& parsed) {
  // This also covers numbers too small for a double: 1E-999 would otherwise give a tiny value
  // instead of 0.
  if (parsed.value == 0.0) {
    return {};
  }
  const std::string_view read = text.substr(0, parsed.end);
  std::size_t pos = 0;
  while (pos < read.size() && isLeadingBlank(read[pos])) {
    ++pos;
  }
  if (pos < read.size() && read[pos] == '&') {
    // A whole number in another base; parseVal's double holds it exactly,
    // as eight characters give at most six hexadecimal digits.
    char buffer[64];
    // Fixed notation with no decimals writes digits alone, which is what fromDigits needs: &H1F is
    // 31.0 and gives "31".
    const auto done =
        std::to_chars(buffer, buffer + sizeof buffer, parsed.value, std::chars_format::fixed, 0);
    return Decimal::fromDigits(false, std::string_view(buffer, done.ptr), 0);
  }

  auto skipBlanks = [&] {
    while (pos < read.size() && isInnerBlank(read[pos])) {
      ++pos;
    }
  };
  skipBlanks();
  bool negative = false;
  if (pos < read.size() && (read[pos] == '+' || read[pos] == '-')) {
    negative = read[pos] == '-';
    ++pos;
  }
  std::string digits;
  long long afterPoint = 0;
  bool seenPoint = false;
  // Blanks are passed over before each character, so "1 2" is 12.
  for (skipBlanks(); pos < read.size(); skipBlanks()) {
    const char c = read[pos];
    if (isDigit(c)) {
      digits += c;
      afterPoint += seenPoint ? 1 : 0;
    } else if (c == '.' && !seenPoint) {
      seenPoint = true;
    } else {
      break;
    }
    ++pos;
  }
  long long exponent = 0;
  // D marks an exponent just as E does. With no digits after it the exponent stays 0, so "12E" is
  // 12.
  if (pos < read.size() && (upper(read[pos]) == 'E' || upper(read[pos]) == 'D')) {
    ++pos;
    skipBlanks();
    bool negativeExponent = false;
    if (pos < read.size() && (read[pos] == '+' || read[pos] == '-')) {
      negativeExponent = read[pos] == '-';
      ++pos;
    }
    for (skipBlanks(); pos < read.size() && isDigit(read[pos]); skipBlanks()) {
      exponent = std::min(exponent * 10 + (read[pos] - '0'), kExponentClamp);
      ++pos;
    }
    exponent = negativeExponent ? -exponent : exponent;
  }
  // "1.5E+2" has the digits "15" with one after the point, so the exponent is 2 - 1 = 1 and the
  // value 150.
  return Decimal::fromDigits(negative, digits, exponent - afterPoint);
}

}  // namespace meridux
