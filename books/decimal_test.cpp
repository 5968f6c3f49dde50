/*
 * Checks Decimal's arithmetic, rounding, ordering and text, and exactValue's reading of loosely
 * written numbers. Results are mostly compared through toString, which shows sign, digits and
 * places at once. The helper d builds its operands with Decimal::parse, so a fault there shows in
 * the arithmetic tests as well. exactValue is also held against parseVal on the same text, since
 * the two must agree on where a number ends and what it is worth.
 */
#include "books/decimal.h"

#include <gtest/gtest.h>

#include <string>

#include "console/error_code.h"
#include "console/number_text.h"

namespace meridux {
namespace {

// A text that does not parse is reported and gives zero, and the test goes on. The check is not a
// fatal one because those need a function that returns void.
Decimal d(std::string_view text) {
  Decimal value;
  EXPECT_TRUE(Decimal::parse(text, value)) << text;
  return value;
}

// The exact value of a text read as parseVal reads it; the same text through
// parseVal gives the nearest double to it.
TEST(ExactValueTest, ReadsTheCharactersParseValReads) {
  // The rows cover where reading stops as well as what is read: "1,234.56" ends at the comma,
  // "1-15" at the second sign and "1.2.3" at the second point. "2d3" has the other exponent
  // letter, and "12E" an exponent without digits.
  const struct {
    std::string_view text;
    std::string_view exact;
  } cases[] = {
      {"12.50", "12.5"},
      {"  -7", "-7"},
      {"1 2", "12"},
      {"01", "1"},
      {"1-15", "1"},
      {"5.", "5"},
      {".5", "0.5"},
      {"2E3", "2000"},
      {"2d3", "2000"},
      {"1 E 3", "1000"},
      {"12E", "12"},
      {"1.5E+2", "150"},
      {"25E-3", "0.025"},
      {"1,234.56", "1"},
      {"$12", "0"},
      {"", "0"},
      {"ABC", "0"},
      {"-0", "0"},
      {"-", "0"},
      {"&H1F", "31"},
      {"&O17", "15"},
      {"&17", "15"},
      {"&HFFFFFF", "16777215"},
      {"0.1", "0.1"},
      {"2.675", "2.675"},
      {"1234567.", "1234567"},
      {"99999999", "99999999"},
      {"-9999.99", "-9999.99"},
      {"1E38", "100000000000000000000000000000000000000"},
      {"1E-45", "0.000000000000000000000000000000000000000000001"},
      {"\t\n7.25", "7.25"},
      {"1.2.3", "1.2"},
      {"+.5E1", "5"},
  };
  for (const auto& c : cases) {
    const Decimal value = exactValue(c.text);
    EXPECT_EQ(value.toString(), c.exact) << "text \"" << c.text << "\"";
    // Equality without a tolerance is intended: both sides should be the double nearest to the
    // same decimal value.
    EXPECT_EQ(value.toDouble(), parseVal(c.text)) << "text \"" << c.text << "\"";
  }
}

TEST(ExactValueTest, RaisesOverflowWhereParseValDoes) {
  // The second text has the D exponent with a sign, so both letters are seen to overflow.
  for (const std::string_view text : {"1E999", "1D+400"}) {
    try {
      exactValue(text);
      ADD_FAILURE() << text << " gave no error";
    } catch (const ErrorCondition& e) {
      EXPECT_EQ(e.code(), ErrorCode::Overflow) << text;
    }
  }
  // Far below the double range parseVal gives 0, and so does the exact value.
  EXPECT_TRUE(exactValue("1E-999").isZero());
}

// The rows reach each branch of the addition. 999.99 + 0.01 carries into a new digit and then
// sheds its decimals, and -0.125 + 0.1 takes the sign of the larger magnitude. The twenty nines
// are beyond 64 bits, and 16777217 is 2^24 + 1, which a single-precision number cannot hold.
TEST(DecimalTest, SumsAreExact) {
  const struct {
    std::string_view a;
    char op;
    std::string_view b;
    std::string_view result;
  } cases[] = {
      {"0.1", '+', "0.2", "0.3"},
      {"-5", '+', "5", "0"},
      {"999.99", '+', "0.01", "1000"},
      {"-0.125", '+', "0.1", "-0.025"},
      {"1", '-', "1000.001", "-999.001"},
      {"-2.5", '-', "-2.5", "0"},
      {"-1.5", '-', "2.25", "-3.75"},
      {"99999999999999999999", '+', "1", "100000000000000000000"},
      {"0", '-', "7.10", "-7.1"},
      {"16777217", '+', "0.000001", "16777217.000001"},
  };
  for (const auto& c : cases) {
    const Decimal result = c.op == '+' ? d(c.a) + d(c.b) : d(c.a) - d(c.b);
    EXPECT_EQ(result.toString(), c.result) << c.a << " " << c.op << " " << c.b;
    // Equality compares the stored sign, digits and places, so this also checks that the sum was
    // left in the same normal form as a parsed number.
    EXPECT_EQ(result, d(c.result)) << c.a << " " << c.op << " " << c.b;
  }
}

// The argument is a minimum: 0.125 keeps its three decimals when two are asked for. The zero rows
// show that padding does not bring back a sign.
TEST(DecimalTest, WritesAtLeastTheDecimalsAskedFor) {
  EXPECT_EQ(d("5").toString(2), "5.00");
  EXPECT_EQ(d("-0.5").toString(2), "-0.50");
  EXPECT_EQ(d("0.125").toString(2), "0.125");
  EXPECT_EQ(d("0").toString(2), "0.00");
  EXPECT_EQ(d("-0.00").toString(2), "0.00");
  EXPECT_EQ(d("001200.500").toString(), "1200.5");
  EXPECT_EQ(d(".05").toString(), "0.05");
  EXPECT_EQ(d("-.05").places(), 2);
}

// 0.09 against 0.1 needs the places lined up, since the bare digits 9 and 1 would order the other
// way.
TEST(DecimalTest, OrdersByValue) {
  EXPECT_LT(d("-1"), d("0"));
  EXPECT_LT(d("0.09"), d("0.1"));
  EXPECT_GT(d("10"), d("9.999"));
  EXPECT_EQ(d("1.50"), d("1.5"));
  EXPECT_LT(d("-10"), d("-9.5"));
}

// 0.5 and 0.05 to 0 places lie on either side of the early return: the first drops its one digit
// and rounds up to 1, the second drops more digits than it has and gives 0.
TEST(DecimalTest, RoundsHalvesAwayFromZero) {
  const struct {
    std::string_view value;
    int places;
    std::string_view rounded;
  } cases[] = {
      {"2.675", 2, "2.68"}, {"-2.675", 2, "-2.68"}, {"2.6749", 2, "2.67"}, {"999.995", 2, "1000"},
      {"-0.004", 2, "0"},   {"0.0051", 2, "0.01"},  {"1.5", 2, "1.5"},     {"12.5", 0, "13"},
      {"-12.5", 0, "-13"},  {"0.5", 0, "1"},        {"0.05", 0, "0"},      {"-0.0001", 3, "0"},
  };
  for (const auto& c : cases) {
    const Decimal result = d(c.value).rounded(c.places);
    EXPECT_EQ(result.toString(), c.rounded) << c.value << " to " << c.places;
    // A negative value that rounds to zero must lose its sign, as -0.004 does.
    EXPECT_EQ(result.isNegative(), c.rounded.front() == '-') << c.value << " to " << c.places;
  }
}

// The CSV reader's sums keep to a signed 64-bit coefficient at their places,
// as they did when it held them in one.
TEST(DecimalTest, FitsInt64AtAGivenNumberOfPlaces) {
  // The negative limit reaches one further than the positive, so the rows come in pairs around
  // each. 922337203685477580 at one place becomes 9223372036854775800, just under the limit, while
  // the same number ending in 1 goes over it.
  const struct {
    std::string_view value;
    int places;
    bool fits;
  } cases[] = {
      {"9223372036854775807", 0, true},
      {"9223372036854775808", 0, false},
      {"-9223372036854775808", 0, true},
      {"-9223372036854775809", 0, false},
      {"922337203685477580.7", 1, true},
      {"922337203685477580.8", 1, false},
      {"-922337203685477580.8", 1, true},
      {"-922337203685477580.9", 1, false},
      {"9.223372036854775807", 18, true},
      {"10", 18, false},  // 10^19 at 18 places, though 10 alone fits
      {"1", 19, false},
      {"0.000000000000000001", 18, true},
      {"0.000000000000000001", 17, false},  // more places than asked for
      {"1.5", 0, false},
      {"0", 400, true},
      // Zeros that the places put after the digits, at the limit's length.
      {"922337203685477580", 1, true},
      {"922337203685477581", 1, false},
      {"-922337203685477581", 1, false},
      {"1000000000000000000", 1, false},
      {"12345678901234567890", 0, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(d(c.value).fitsInt64(c.places), c.fits) << c.value << " at " << c.places;
  }
}

TEST(DecimalTest, ParseTakesPlainDecimalsOnly) {
  Decimal ignored;
  // exactValue would read a number from some of these, such as "1e3" or "1 ", but parse must match
  // the whole text.
  for (const std::string_view bad : {"", "-", ".", "1.2.3", "1e3", " 1", "1 ", "1,000", "$1"}) {
    EXPECT_FALSE(Decimal::parse(bad, ignored)) << "\"" << bad << "\"";
  }
  EXPECT_TRUE(Decimal::parse("+3.", ignored));
  EXPECT_EQ(ignored.toString(), "3");
}

}  // namespace
}  // namespace meridux
