#include "console/number_text.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "console/error_code.h"

namespace meridux {

namespace {

constexpr int kPrintDigits = 7;

// The exact decimal value of a non-negative float: digits[0 .. count) with no
// leading or trailing zero, the first digit standing for 10^pointExp. Zero has
// no digits. A float's expansion has at most 112 significant digits and at
// most 149 decimals, so the buffer below always holds all of it.
struct ExactDecimal {
  std::array<char, 192> digits{};
  int count = 0;
  int pointExp = 0;
};

ExactDecimal exactDecimal(float magnitude) {
  ExactDecimal result;
  if (magnitude == 0.0f) {
    return result;
  }
  // magnitude = m * 2^(binExp - 24) with a 24-bit m, so 24 - binExp decimals
  // are enough for the exact value (149 for the smallest subnormals). The
  // conversion to double is exact.
  int binExp = 0;
  std::frexp(magnitude, &binExp);
  const int decimals = std::clamp(24 - binExp, 0, 149);
  std::array<char, 256> text{};
  const auto converted =
      std::to_chars(text.data(), text.data() + text.size(), static_cast<double>(magnitude),
                    std::chars_format::fixed, decimals);
  const std::string_view fixed(text.data(), static_cast<std::size_t>(converted.ptr - text.data()));
  const std::size_t point = fixed.find('.');
  const int integerDigits =
      static_cast<int>(point == std::string_view::npos ? fixed.size() : point);

  int position = 0;  // index among the digits, the point not counted
  bool started = false;
  for (const char c : fixed) {
    if (c == '.') {
      continue;
    }
    if (!started && c != '0') {
      started = true;
      result.pointExp = integerDigits - 1 - position;
    }
    if (started) {
      result.digits[static_cast<std::size_t>(result.count++)] = c;
    }
    ++position;
  }
  while (result.count > 0 && result.digits[static_cast<std::size_t>(result.count - 1)] == '0') {
    --result.count;
  }
  return result;
}

// Keeps at most maxDigits significant digits: cut after the last kept one and
// add 1 there when the first cut digit is 5 or more.
void roundToSignificant(ExactDecimal& value, int maxDigits) {
  if (value.count <= maxDigits) {
    return;
  }
  const bool roundUp = value.digits[static_cast<std::size_t>(maxDigits)] >= '5';
  value.count = maxDigits;
  if (roundUp) {
    int i = maxDigits - 1;
    while (i >= 0 && value.digits[static_cast<std::size_t>(i)] == '9') {
      value.digits[static_cast<std::size_t>(i)] = '0';
      --i;
    }
    if (i >= 0) {
      ++value.digits[static_cast<std::size_t>(i)];
    } else {
      // 9999999|5 carries into a new leading digit: the value is 10^(pointExp + 1).
      value.digits[0] = '1';
      value.count = 1;
      ++value.pointExp;
    }
  }
  while (value.count > 0 && value.digits[static_cast<std::size_t>(value.count - 1)] == '0') {
    --value.count;
  }
}

void appendExponentForm(std::string& out, const ExactDecimal& value) {
  out += value.digits[0];
  if (value.count > 1) {
    out += '.';
    out.append(value.digits.data() + 1, static_cast<std::size_t>(value.count - 1));
  }
  out += 'E';
  out += value.pointExp < 0 ? '-' : '+';
  const int exponent = std::abs(value.pointExp);
  if (exponent < 10) {
    out += '0';
  }
  out += std::to_string(exponent);
}

void appendFixedForm(std::string& out, const ExactDecimal& value, int e) {
  const int n = value.count;
  const char* digits = value.digits.data();
  if (e + n > 0) {
    if (e >= 0) {
      out.append(digits, static_cast<std::size_t>(n));
      out.append(static_cast<std::size_t>(e), '0');
    } else {
      out.append(digits, static_cast<std::size_t>(n + e));
      out += '.';
      out.append(digits + n + e, static_cast<std::size_t>(-e));
    }
  } else {
    out += '.';
    out.append(static_cast<std::size_t>(-(e + n)), '0');
    out.append(digits, static_cast<std::size_t>(n));
  }
}

bool isLeadingBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

bool isInnerBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

int digitInBase(char c, int base) {
  int digit = base;
  if (isDigit(c)) {
    digit = c - '0';
  } else if (upper(c) >= 'A' && upper(c) <= 'F') {
    digit = upper(c) - 'A' + 10;
  }
  return digit < base ? digit : -1;
}

// "&H", "&O" or a bare "&" at `pos`. The digits are read as an unsigned whole
// number of any length: &HFFFF is 65535, never -1, so the value is the one
// its digits spell. Beyond 2^53 it is rounded like any double, and past the
// double range it is an Overflow (nullopt).
std::optional<ParsedNumber> readBasedNumber(std::string_view text, std::size_t pos) {
  ParsedNumber result;
  ++pos;  // the "&"
  int base = 8;
  if (pos < text.size() && upper(text[pos]) == 'H') {
    base = 16;
    ++pos;
  } else if (pos < text.size() && upper(text[pos]) == 'O') {
    ++pos;
  }
  double value = 0.0;
  int digit = 0;
  while (pos < text.size() && (digit = digitInBase(text[pos], base)) >= 0) {
    value = value * base + digit;
    result.hasDigits = true;
    ++pos;
  }
  if (std::isinf(value)) {
    return std::nullopt;
  }
  result.value = value;
  result.end = pos;
  return result;
}

constexpr std::int64_t kExponentClamp = 1'000'000'000;

// A decimal number's text apart from its digits.
struct DecimalText {
  ParsedNumber result;  // end and hasDigits; the value is the reader's to set
  bool negative = false;
  std::int64_t exponent = 0;  // the written exponent, cut to +-kExponentClamp
};

// The grammar of a decimal number from `pos`: a sign, digits with at most one
// point, and an exponent letter that counts only after a digit, so that a
// lone "E" or a "D" starting a word is not taken for a number. Blanks
// anywhere inside are skipped, but `end` only moves past characters that
// belong to the number, so blanks after it are left for the caller. Each
// digit goes to `digit(c, afterPoint)`, which returns false to give the text
// up: nullopt then.
template <typename DigitSink>
std::optional<DecimalText> scanDecimal(std::string_view text, std::size_t pos, DigitSink digit) {
  DecimalText number;
  ParsedNumber& result = number.result;
  result.end = pos;
  const std::size_t size = text.size();
  auto skipBlanks = [&] {
    while (pos < size && isInnerBlank(text[pos])) {
      ++pos;
    }
  };

  skipBlanks();
  if (pos < size && (text[pos] == '+' || text[pos] == '-')) {
    number.negative = text[pos] == '-';
    result.end = ++pos;
  }

  bool seenPoint = false;
  for (skipBlanks(); pos < size; skipBlanks()) {
    const char c = text[pos];
    if (isDigit(c)) {
      result.hasDigits = true;
      if (!digit(c, seenPoint)) {
        return std::nullopt;
      }
    } else if (c == '.' && !seenPoint) {
      seenPoint = true;
    } else {
      break;
    }
    result.end = ++pos;
  }

  if (result.hasDigits && pos < size && (upper(text[pos]) == 'E' || upper(text[pos]) == 'D')) {
    result.end = ++pos;
    skipBlanks();
    bool negativeExponent = false;
    if (pos < size && (text[pos] == '+' || text[pos] == '-')) {
      negativeExponent = text[pos] == '-';
      result.end = ++pos;
    }
    for (skipBlanks(); pos < size && isDigit(text[pos]); skipBlanks()) {
      number.exponent = std::min(number.exponent * 10 + (text[pos] - '0'), kExponentClamp);
      result.end = ++pos;
    }
    if (negativeExponent) {
      number.exponent = -number.exponent;
    }
  }
  return number;
}

// A decimal number from `pos`, exactly rounded whatever its length; nullopt
// for an Overflow.
std::optional<ParsedNumber> readDecimalExact(std::string_view text, std::size_t pos) {
  std::string significant;  // mantissa digits without leading zeros
  std::int64_t scale = 0;   // value = 0.significant * 10^scale
  const DecimalText number = *scanDecimal(text, pos, [&](char c, bool afterPoint) {
    if (c != '0' || !significant.empty()) {
      significant += c;
      if (!afterPoint) {
        ++scale;
      }
    } else if (afterPoint) {
      --scale;  // a leading zero after the point
    }
    return true;
  });
  ParsedNumber result = number.result;

  while (!significant.empty() && significant.back() == '0') {
    significant.pop_back();
  }
  if (significant.empty()) {
    return result;  // every zero, whatever its sign or exponent, is plain 0
  }
  scale += number.exponent;
  constexpr std::int64_t kBeyondDouble = DBL_MAX_10_EXP + 2;
  if (scale > kBeyondDouble) {
    return std::nullopt;
  }
  if (scale < DBL_MIN_10_EXP - DBL_DIG - 20) {
    return result;  // far below the smallest subnormal double
  }
  std::string clean = "0.";
  clean += significant;
  clean += 'e';
  clean += std::to_string(scale);
  double value = 0.0;
  const auto converted = std::from_chars(clean.data(), clean.data() + clean.size(), value);
  if (converted.ec == std::errc::result_out_of_range) {
    if (scale > 0) {
      return std::nullopt;
    }
    value = 0.0;
  }
  result.value = number.negative ? -value : value;
  return result;
}

// Every power of ten up to 10^22 is a double exactly; 10^23 is not.
constexpr std::array<double, 23> kExactPowersOfTen = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr std::int64_t kMaxExactPower = 22;
constexpr std::uint64_t kMaxExactInteger = std::uint64_t{1} << 53;
// More digits than this could overflow the 64-bit whole number.
constexpr int kMaxShortDigits = 19;

// The same number as readDecimalExact for the texts most of the input is
// made of (amounts, months, days, counters): when the digits make a whole
// number up to 2^53 and the power of ten is at most 10^22, both are exact
// doubles, so one multiply or divide rounds the exact decimal value
// correctly, as the exact reader does. nullopt when the text is not such a
// number; the caller then reads it with the exact reader.
std::optional<ParsedNumber> readShortDecimal(std::string_view text, std::size_t pos) {
  std::uint64_t whole = 0;  // every digit read, the point ignored
  int significantDigits = 0;
  std::int64_t fractionDigits = 0;
  const auto number = scanDecimal(text, pos, [&](char c, bool afterPoint) {
    if ((whole != 0 || c != '0') && ++significantDigits > kMaxShortDigits) {
      return false;
    }
    whole = whole * 10 + static_cast<std::uint64_t>(c - '0');
    fractionDigits += afterPoint ? 1 : 0;
    return true;
  });
  if (!number) {
    return std::nullopt;
  }
  ParsedNumber result = number->result;

  if (whole == 0) {
    return result;  // plain 0, as the exact reader gives
  }
  const std::int64_t power = number->exponent - fractionDigits;
  if (whole > kMaxExactInteger || power > kMaxExactPower || power < -kMaxExactPower) {
    return std::nullopt;
  }
  const double digits = static_cast<double>(whole);
  const double value = power >= 0 ? digits * kExactPowersOfTen[static_cast<std::size_t>(power)]
                                  : digits / kExactPowersOfTen[static_cast<std::size_t>(-power)];
  result.value = number->negative ? -value : value;
  return result;
}

std::optional<ParsedNumber> readNumber(std::string_view text, bool shortcut) {
  std::size_t pos = 0;
  while (pos < text.size() && isLeadingBlank(text[pos])) {
    ++pos;
  }
  if (pos < text.size() && text[pos] == '&') {
    return readBasedNumber(text, pos);
  }
  if (shortcut) {
    if (const auto quick = readShortDecimal(text, pos)) {
      return quick;
    }
  }
  return readDecimalExact(text, pos);
}

struct Picture {
  int before = 0;  // "#" and "," before the point
  int decimals = 0;
  bool hasComma = false;
  bool hasPoint = false;
};

Picture readPicture(std::string_view picture) {
  Picture result;
  for (const char c : picture) {
    if (c == '.') {
      result.hasPoint = true;
    } else if (result.hasPoint) {
      result.decimals += c == '#' ? 1 : 0;
    } else if (c == '#' || c == ',') {
      ++result.before;
      result.hasComma = result.hasComma || c == ',';
    }
  }
  return result;
}

// round(magnitude * 10^decimals), half away from zero on the exact digits, as
// a digit string without leading zeros ("" for 0).
std::string scaledRounded(float magnitude, int decimals) {
  const ExactDecimal exact = exactDecimal(magnitude);
  std::string result;
  if (exact.count == 0) {
    return result;
  }
  // Digits kept: those standing for 10^-decimals or more.
  const int keep = exact.pointExp + decimals + 1;
  if (keep < 0) {
    return result;
  }
  const int taken = std::min(keep, exact.count);
  result.assign(exact.digits.data(), static_cast<std::size_t>(taken));
  result.append(static_cast<std::size_t>(keep - taken), '0');
  if (keep < exact.count && exact.digits[static_cast<std::size_t>(keep)] >= '5') {
    std::size_t i = result.size();
    while (i > 0 && result[i - 1] == '9') {
      result[--i] = '0';
    }
    if (i == 0) {
      result.insert(result.begin(), '1');
    } else {
      ++result[i - 1];
    }
  }
  return result;
}

std::string groupedInteger(std::string_view digits, bool withCommas) {
  if (!withCommas) {
    return std::string(digits);
  }
  std::string result;
  const std::size_t k = digits.size();
  result.reserve(k + k / 3);
  for (std::size_t i = 0; i < k; ++i) {
    if (i > 0 && (k - i) % 3 == 0) {
      result += ',';
    }
    result += digits[i];
  }
  return result;
}

}  // namespace

std::string formatStr(float value) {
  // Whole numbers under 10^7 (counters, entry and pass numbers) are their own
  // seven digits: no rounding can touch them, so the exact expansion is not
  // needed. Every float in that range that is whole is exactly an integer.
  const float magnitude = std::fabs(value);
  if (magnitude < 1e7f && magnitude == std::trunc(magnitude)) {
    std::array<char, 9> text{};
    text[0] = std::signbit(value) && value != 0.0f ? '-' : ' ';
    const auto converted = std::to_chars(text.data() + 1, text.data() + text.size(),
                                         static_cast<std::uint32_t>(magnitude));
    return std::string(text.data(), converted.ptr);
  }
  return formatStrExact(value);
}

std::string formatStrExact(float value) {
  std::string out(1, std::signbit(value) && value != 0.0f ? '-' : ' ');
  if (!std::isfinite(value)) {
    // No stored number is ever infinite or NaN (holding one raises Overflow);
    // should one arrive it is named rather than shown as digits.
    out += std::isnan(value) ? "NAN" : "INF";
    return out;
  }
  ExactDecimal digits = exactDecimal(std::fabs(value));
  if (digits.count == 0) {
    out += '0';
    return out;
  }
  roundToSignificant(digits, kPrintDigits);
  const int n = digits.count;
  const int e = digits.pointExp - (n - 1);  // the power of ten of the last digit
  if (e >= -7 && e <= 7 && e + n <= 7) {
    appendFixedForm(out, digits, e);
  } else {
    appendExponentForm(out, digits);
  }
  return out;
}

std::string formatPrint(float value) {
  std::string out = formatStr(value);
  out += ' ';
  return out;
}

std::optional<ParsedNumber> tryParseNumberPrefix(std::string_view text) {
  return readNumber(text, true);
}

std::optional<ParsedNumber> tryParseNumberPrefixExact(std::string_view text) {
  return readNumber(text, false);
}

ParsedNumber parseNumberPrefix(std::string_view text) {
  const auto parsed = tryParseNumberPrefix(text);
  if (!parsed) {
    raise(ErrorCode::Overflow);
  }
  return *parsed;
}

std::optional<double> tryParseVal(std::string_view text) {
  const auto parsed = tryParseNumberPrefix(text);
  if (!parsed) {
    return std::nullopt;
  }
  return parsed->value;
}

double parseVal(std::string_view text) {
  return parseNumberPrefix(text).value;
}

std::optional<float> tryToSingle(double value) {
  // FLT_MAX plus half its unit in the last place: from there on the nearest
  // float is infinity (the tie goes to the even significand, which is 2^128).
  constexpr double kFirstBeyond = static_cast<double>(FLT_MAX) + 0x1p103;
  if (!(std::fabs(value) < kFirstBeyond)) {
    return std::nullopt;
  }
  return static_cast<float>(value);
}

float toSingle(double value) {
  const auto single = tryToSingle(value);
  if (!single) {
    raise(ErrorCode::Overflow);
  }
  return *single;
}

// A number more than four positions too wide is written as "%", the sign and
// its seven-digit exponent form: "%1.234568E+10", "%-3E+38".
std::string formatUsing(std::string_view picture, float value) {
  const Picture layout = readPicture(picture);
  const bool negative = value < 0.0f;
  if (!std::isfinite(value)) {
    return "%" + formatStr(value).substr(negative ? 0 : 1);
  }
  const std::string scaled = scaledRounded(std::fabs(value), layout.decimals);

  const std::size_t decimals = static_cast<std::size_t>(layout.decimals);
  const std::size_t integerCount = scaled.size() > decimals ? scaled.size() - decimals : 0;
  const std::string integerText =
      groupedInteger(std::string_view(scaled).substr(0, integerCount), layout.hasComma);
  std::string fraction = scaled.substr(integerCount);
  fraction.insert(0, decimals - fraction.size(), '0');

  const int needed = static_cast<int>(integerText.size()) + (negative ? 1 : 0);
  const int spare = layout.before - needed;

  std::string out;
  if (spare < -4) {
    ExactDecimal digits = exactDecimal(std::fabs(value));
    roundToSignificant(digits, kPrintDigits);
    out = negative ? "%-" : "%";
    appendExponentForm(out, digits);
    return out;
  }
  if (spare >= 0) {
    const bool leadingZero = integerCount == 0 && spare >= 1;
    out.assign(static_cast<std::size_t>(spare - (leadingZero ? 1 : 0)), ' ');
    if (negative) {
      out += '-';
    }
    if (leadingZero) {
      out += '0';
    }
  } else {
    out = negative ? "%-" : "%";
  }
  out += integerText;
  if (layout.hasPoint) {
    out += '.';
    out += fraction;
  }
  return out;
}

}  // namespace meridux
