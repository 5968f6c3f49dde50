#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace meridux {

// The four text rules every number of the program passes through.

// Sign position, up to 7 significant digits, one trailing blank.
std::string formatPrint(float value);

// Sign position and up to 7 significant digits.
std::string formatStr(float value);
// formatStr worked out from the value's exact decimal expansion for every
// value, never the shortcut for whole numbers. The shortcut is held to it.
std::string formatStrExact(float value);

// The numeric value at the start of a text (0 when there is none), computed
// in double precision. Raises Overflow for an exponent beyond the double range.
double parseVal(std::string_view text);

// Where parseVal stopped reading: the value and the index just past the last
// character that belonged to the number. A typed number field needs to know
// what is left after the number.
struct ParsedNumber {
  double value = 0.0;
  std::size_t end = 0;
  bool hasDigits = false;
};
ParsedNumber parseNumberPrefix(std::string_view text);

// The same readings for a caller that answers an Overflow by asking again:
// nullopt where the forms above raise Overflow.
std::optional<double> tryParseVal(std::string_view text);
std::optional<ParsedNumber> tryParseNumberPrefix(std::string_view text);

// parseNumberPrefix with every decimal number taken through the exact
// reader, never the shortcut for short ones. The shortcut is held to it.
std::optional<ParsedNumber> tryParseNumberPrefixExact(std::string_view text);

// Holds a parsed value in single precision; raises Overflow beyond its range
// (tryToSingle: nullopt there).
float toSingle(double value);
std::optional<float> tryToSingle(double value);

// The value through a picture of "#", "," and one "."; exactly the picture's
// width, or wider with a leading "%" when it does not fit.
std::string formatUsing(std::string_view picture, float value);

inline constexpr std::string_view kAmountPicture = "##,###,###.##";
inline constexpr std::string_view kBalancePicture = "###,###.##";

}  // namespace meridux
