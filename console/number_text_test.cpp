#include "console/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/error_code.h"

namespace meridux {
namespace {

// Expected texts mark each blank with "·" so the columns can be counted.
std::string blanks(std::string_view marked) {
  std::string out;
  constexpr std::string_view kDot = "\u00b7";
  for (std::size_t i = 0; i < marked.size();) {
    if (marked.substr(i, kDot.size()) == kDot) {
      out += ' ';
      i += kDot.size();
    } else {
      out += marked[i++];
    }
  }
  return out;
}

void expectOverflow(auto&& operation) {
  try {
    operation();
    ADD_FAILURE() << "no Overflow raised";
  } catch (const ErrorCondition& error) {
    EXPECT_EQ(error.code(), ErrorCode::Overflow);
  }
}

struct FormatCase {
  float value;
  const char* expected;
};

TEST(NumberTextTest, FormatStrExamples) {
  const FormatCase cases[] = {
      {0.0f, "·0"},
      {5.0f, "·5"},
      {-5.0f, "-5"},
      {0.5f, "·.5"},
      {-0.25f, "-.25"},
      {1234.5f, "·1234.5"},
      {123.456f, "·123.456"},
      {2.0f / 3.0f, "·.6666667"},
      {1000000.0f, "·1000000"},
      {10000000.0f, "·1E+07"},
      {12345679.0f, "·1.234568E+07"},
      {0.0000001f, "·.0000001"},
      {0.000000015f, "·1.5E-08"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatStr(c.value), blanks(c.expected)) << "value " << c.value;
  }
}

TEST(NumberTextTest, FormatPrintAddsOneBlank) {
  EXPECT_EQ(formatPrint(0.0f), blanks("·0·"));
  EXPECT_EQ(formatPrint(-5.0f), blanks("-5·"));
  EXPECT_EQ(formatPrint(1234.5f), blanks("·1234.5·"));
  EXPECT_EQ(formatPrint(10000000.0f), blanks("·1E+07·"));
}

// Cases where the exact stored digits, the cut after seven and the form
// boundaries decide the text.
TEST(NumberTextTest, FormatStrDigitRule) {
  const FormatCase cases[] = {
      // 0.1 is stored as 0.100000001490116...: the cut drops the tail.
      {0.1f, " .1"},
      {-0.0f, " 0"},
      // Stored as 123.99999237060546875: rounding up carries through the nines.
      {123.99999f, " 124"},
      // Stored as 9.999999683E-21: the carry runs through all seven nines.
      {1e-20f, " 1E-20"},
      // Exactly 1234566.5 and 1234567.5: the eighth digit 5 always rounds up.
      {1234566.5f, " 1234567"},
      {1234567.5f, " 1234568"},
      {-1234566.5f, "-1234567"},
      // 2^24 = 16777216 has eight digits.
      {16777216.0f, " 1.677722E+07"},
      {9999999.0f, " 9999999"},
      {1200.0f, " 1200"},
      {12000000.0f, " 1.2E+07"},
      {-0.000001f, "-.000001"},
      // The last digit of 1.5E-07 stands for 10^-8: too far right for the fixed form.
      {0.00000015f, " 1.5E-07"},
      {0.0000012f, " .0000012"},
      {100.0f, " 100"},
      {1e20f, " 1E+20"},
      {FLT_MAX, " 3.402823E+38"},
      {-3e38f, "-3E+38"},
      {FLT_MIN, " 1.175494E-38"},
      // The smallest subnormal, 2^-149 = 1.40129846...E-45.
      {std::numeric_limits<float>::denorm_min(), " 1.401298E-45"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatStr(c.value), c.expected) << "value " << c.value;
  }
}

TEST(NumberTextTest, WholeNumbersPrintAsTheirDigits) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> below10Million(0, 9'999'999);
  for (int i = 0; i < 20000; ++i) {
    const int n = below10Million(random);
    const float value = static_cast<float>(i % 2 == 0 ? n : -n);
    const std::string digits = std::to_string(n);
    const std::string expected = (i % 2 == 0 || n == 0 ? " " : "-") + digits;
    ASSERT_EQ(formatStr(value), expected);
    ASSERT_EQ(toSingle(parseVal(formatPrint(value))), value) << expected;
  }
}

struct ParseCase {
  const char* text;
  double expected;
};

TEST(NumberTextTest, ParseValExamples) {
  const ParseCase cases[] = {
      {"12.50", 12.5},
      {"  -7", -7.0},
      {"1 2", 12.0},
      {"01", 1.0},
      {"1-15", 1.0},
      {"5.", 5.0},
      {".5", 0.5},
      {"2E3", 2000.0},
      {"2d3", 2000.0},
      {"12E", 12.0},
      {"1,234.56", 1.0},
      {"$12", 0.0},
      {"", 0.0},
      {"ABC", 0.0},
      {"&H1F", 31.0},
      // The record columns: two blanks, 101, a blank and 3M.
      {"  101 3M", 1013.0},
      {"1E50", 1e50},
      {"+3", 3.0},
      {"\t\n 4", 4.0},
      {"- 4 . 5", -4.5},
      {"1.5e-3", 0.0015},
      {"2D+2", 200.0},
      {"2 e 2", 200.0},
      {"1E+", 1.0},
      {"0.1", 0.1},
      {"1E-400", 0.0},
      {"0E999", 0.0},
      {"12/31", 12.0},
      {"3--", 3.0},
      {"E5", 0.0},
      {"1.2.3", 1.2},
      {"007.50", 7.5},
      {"123456789012345678901234567890", 123456789012345678901234567890.0},
      {"1.7976931348623157E308", DBL_MAX},
      {"4.9E-324", 4.9e-324},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseVal(c.text), c.expected) << '"' << c.text << '"';
  }
}

TEST(NumberTextTest, ParseValIsCorrectlyRounded) {
  // Halfway between 1 and the next double, plus a little: rounds up only when
  // every digit is taken into account.
  EXPECT_EQ(parseVal("1.00000000000000011102230246251565404236316680908203126"),
            std::nextafter(1.0, 2.0));
  EXPECT_EQ(parseVal("1.00000000000000011102230246251565404236316680908203125"), 1.0);
  EXPECT_EQ(parseVal("0." + std::string(44, '0') + "1"), 1e-45);
}

TEST(NumberTextTest, OtherBases) {
  const ParseCase cases[] = {
      {"&H1F", 31.0}, {"&h1f", 31.0}, {"&HFFFF", 65535.0}, {"&HffffFFFF", 4294967295.0},
      {"&O17", 15.0}, {"&o17", 15.0}, {"&17", 15.0},       {"&18", 1.0},
      {"&H1G", 1.0},  {"&H 1F", 0.0}, {" &H10", 16.0},     {"&H-1", 0.0},
      {"&", 0.0},     {"&X7", 0.0},   {"&H10.5", 16.0},    {"&777", 511.0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseVal(c.text), c.expected) << '"' << c.text << '"';
  }
}

// Where the shortcut for short decimals stops and the exact reader takes
// over: 2^53 is the last whole number every smaller one of which is a double,
// 10^22 the last exact power of ten. The values are the compiler's own
// correctly rounded readings of the same digits.
TEST(NumberTextTest, ReadingsAtTheShortcutsLimits) {
  const ParseCase cases[] = {
      {"9007199254740992", 9007199254740992.0},
      {"9007199254740993", 9007199254740992.0},  // halfway: the even one
      {"9007199254740995", 9007199254740996.0},
      {"-9007199254740993", -9007199254740992.0},
      {"900719925474099.3", 900719925474099.3},
      // 17 digits: rounding the whole number first would give ...0037.
      {"-9717.872436091005", -9717.872436091005},
      {"12345678901234567890", 12345678901234567890.0},
      {"1234567890123456789", 1234567890123456789.0},
      {"1E22", 1e22},
      {"1E23", 1e23},
      {"9E22", 9e22},
      {"1E-22", 1e-22},
      {"1E-23", 1e-23},
      {"123.456E-20", 123.456e-20},
      {"0.0000000000000000000001", 1e-22},
      {"0.00000000000000000000001", 1e-23},
      {"3.0000000000000000000000", 3.0},
      {"0.1", 0.1},
      {"0.3", 0.3},
      {"2.675", 2.675},
      {"8.98846567431158E307", 8.98846567431158e307},
      {"1 2 3 . 4 5", 123.45},
      {"-0", 0.0},
      {"-0.0E5", 0.0},
  };
  for (const auto& c : cases) {
    const double value = parseVal(c.text);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(c.expected))
        << '"' << c.text << "\" read as " << value;
  }
}

// Texts as the shortcut for short decimals meets them and around its limits.
class NumberTexts {
 public:
  explicit NumberTexts(std::uint64_t seed) : random_(seed) {}

  std::string next() {
    switch (below(10)) {
      case 0:
      case 1:
        return randomCharacters();
      case 2:
        return formatPrint(randomFiniteFloat());
      case 3:
        return formatUsing(kAmountPicture, randomFiniteFloat());
      case 4:
        return longNumber();
      default:
        return decimal(below(4) == 0 ? 24 : 9);
    }
  }

 private:
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(random_() % n); }
  char pick(std::string_view from) { return from[below(from.size())]; }

  std::string blanks() {
    std::string out;
    for (std::size_t n = below(8) == 0 ? below(3) + 1 : 0; n > 0; --n) {
      out += pick(" \t\n\r");
    }
    return out;
  }

  std::string digits(std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
      out += static_cast<char>('0' + below(10));
    }
    return out;
  }

  // Sign, digits with perhaps a point, perhaps an exponent, something after.
  std::string decimal(std::size_t maxDigits) {
    std::string out = blanks();
    if (below(3) == 0) {
      out += pick("+-");
    }
    const std::size_t count = below(maxDigits + 1);
    std::string body = (below(4) == 0 ? std::string(below(4), '0') : "") + digits(count);
    if (below(2) == 0) {
      body.insert(below(body.size() + 1), 1, '.');
    }
    for (const char c : body) {
      out += c;
      if (below(12) == 0) {
        out += blanks();
      }
    }
    if (below(3) == 0) {
      out += pick("EeDd");
      out += blanks();
      if (below(2) == 0) {
        out += pick("+-");
      }
      out += digits(below(4));
    }
    if (below(2) == 0) {
      out += pick(" ,$-+.xE#!%&/");
    }
    return out;
  }

  // 15 to 20 significant digits and exponents near +-22.
  std::string longNumber() {
    std::string body = digits(15 + below(6));
    body.insert(below(body.size() + 1), 1, '.');
    const int exponent = static_cast<int>(below(61)) - 30;
    return (below(2) == 0 ? "-" : "") + body + "E" + std::to_string(exponent);
  }

  std::string randomCharacters() {
    std::string out;
    for (std::size_t n = below(15); n > 0; --n) {
      out += pick("0123456789012345678901234567890123456789 .+-eEdD\t\r\n&HhOo$,x");
    }
    return out;
  }

  float randomFiniteFloat() {
    for (;;) {
      const auto bits = static_cast<std::uint32_t>(random_());
      const float value = std::bit_cast<float>(bits);
      if (std::isfinite(value)) {
        return below(2) == 0 ? value : std::round(value * 100.0f) / 100.0f;
      }
    }
  }

  std::mt19937_64 random_;
};

::testing::AssertionResult readTheSame(std::string_view text) {
  const auto quick = tryParseNumberPrefix(text);
  const auto exact = tryParseNumberPrefixExact(text);
  if (quick.has_value() != exact.has_value()) {
    return ::testing::AssertionFailure() << '"' << text << "\": Overflow from only one reader";
  }
  if (quick &&
      (std::bit_cast<std::uint64_t>(quick->value) != std::bit_cast<std::uint64_t>(exact->value) ||
       quick->end != exact->end || quick->hasDigits != exact->hasDigits)) {
    return ::testing::AssertionFailure()
           << '"' << text << "\": " << quick->value << " ending at " << quick->end << " against "
           << exact->value << " ending at " << exact->end;
  }
  return ::testing::AssertionSuccess();
}

// The exact reader builds a string for every number; unoptimised and under
// the sanitizers it is many times slower, so that build reads fewer texts.
// The shortcut for whole numbers must print what the exact expansion prints:
// every whole number up to 200,000 and a sweep beyond 10^7, each with its
// neighbouring floats, which are not whole, and both signs.
TEST(NumberTextTest, WholeNumberShortcutPrintsAsTheExactRule) {
  std::vector<float> wholes;
  for (int n = 0; n <= 200'000; ++n) {
    wholes.push_back(static_cast<float>(n));
  }
  for (int n = 200'001; n <= 40'000'000; n += 4099) {
    wholes.push_back(static_cast<float>(n));
  }
  for (const float edge : {9'999'999.0f, 10'000'000.0f, 10'000'001.0f, 16'777'215.0f, 16'777'216.0f,
                           16'777'218.0f, 1e9f, 4294967296.0f, 1e30f}) {
    wholes.push_back(edge);
  }
  for (const float whole : wholes) {
    for (const float value : {whole, std::nextafter(whole, 0.0f), std::nextafter(whole, 1e38f)}) {
      for (const float signedValue : {value, -value}) {
        ASSERT_EQ(formatStr(signedValue), formatStrExact(signedValue)) << signedValue;
      }
    }
  }
  EXPECT_EQ(formatStr(-0.0f), " 0");
  EXPECT_EQ(formatStr(9'999'999.0f), " 9999999");
  EXPECT_EQ(formatStr(-10'000'000.0f), "-1E+07");
}

#if defined(__SANITIZE_ADDRESS__) || !defined(NDEBUG)
constexpr int kGeneratedTexts = 200'000;
#else
constexpr int kGeneratedTexts = 3'000'000;
#endif

// The shortcut must never change a reading: the same value to the last bit,
// the same end and the same Overflow as the exact reader.
TEST(NumberTextTest, ShortcutReadsAsTheExactReader) {
  NumberTexts texts(0x6d65726964757801);
  int overflows = 0;
  for (int i = 0; i < kGeneratedTexts; ++i) {
    const std::string text = texts.next();
    ASSERT_TRUE(readTheSame(text));
    overflows += tryParseNumberPrefixExact(text) ? 0 : 1;
  }
  // The generated texts reach the readers' Overflow too.
  EXPECT_GT(overflows, 0);
}

TEST(NumberTextTest, OverflowWithoutThrowing) {
  struct Case {
    std::string text;
    std::optional<double> value;
  };
  const Case cases[] = {
      {"12.50", 12.5},
      {"1E50", 1e50},
      {"1E400", std::nullopt},
      {"-1.8E308", std::nullopt},
      {"1E-400", 0.0},
      {"&H" + std::string(300, 'F'), std::nullopt},
      {"", 0.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tryParseVal(c.text), c.value) << c.text;
    const auto prefix = tryParseNumberPrefix(c.text);
    EXPECT_EQ(prefix.has_value(), c.value.has_value()) << c.text;
    if (c.value) {
      EXPECT_EQ(parseVal(c.text), *c.value) << c.text;
    } else {
      expectOverflow([&] { parseVal(c.text); });
    }
  }
  EXPECT_EQ(tryToSingle(0.1), 0.1f);
  EXPECT_EQ(tryToSingle(static_cast<double>(FLT_MAX)), FLT_MAX);
  EXPECT_EQ(tryToSingle(1e50), std::nullopt);
  EXPECT_EQ(tryToSingle(-std::numeric_limits<double>::infinity()), std::nullopt);
}

struct PrefixCase {
  const char* text;
  double value;
  const char* rest;  // what follows the number
  bool hasDigits;
};

// A number field takes the number and then allows only blanks, so where the
// number ends matters as much as its value.
TEST(NumberTextTest, NumberPrefixEndsWhereTheNumberEnds) {
  const PrefixCase cases[] = {
      {"12", 12.0, "", true},        {" -4.5 ", -4.5, " ", true},  {"1 000", 1000.0, "", true},
      {"2E3", 2000.0, "", true},     {"&H10", 16.0, "", true},     {"", 0.0, "", false},
      {"   ", 0.0, "", false},       {"12abc", 12.0, "abc", true}, {"1,5", 1.0, ",5", true},
      {"$12", 0.0, "$12", false},    {"1.2.3", 1.2, ".3", true},   {"12 ", 12.0, " ", true},
      {"1 2  x", 12.0, "  x", true}, {"12#", 12.0, "#", true},     {"2E 3 ", 2000.0, " ", true},
      {"2E ", 2.0, " ", true},       {"5 . ", 5.0, " ", true},     {"-", 0.0, "", false},
      {"- x", 0.0, " x", false},     {"E5", 0.0, "E5", false},     {"&H", 0.0, "", false},
      {"&H1F ", 31.0, " ", true},    {"&H 1", 0.0, " 1", false},   {"1-15", 1.0, "-15", true},
  };
  for (const auto& c : cases) {
    const std::string_view text = c.text;
    const ParsedNumber parsed = parseNumberPrefix(text);
    EXPECT_EQ(parsed.value, c.value) << '"' << c.text << '"';
    ASSERT_LE(parsed.end, text.size()) << '"' << c.text << '"';
    EXPECT_EQ(text.substr(parsed.end), c.rest) << '"' << c.text << '"';
    EXPECT_EQ(parsed.hasDigits, c.hasDigits) << '"' << c.text << '"';
  }
}

TEST(NumberTextTest, OverflowBeyondTheRanges) {
  // 1E50 is a double; held in single precision it is an Overflow.
  EXPECT_EQ(parseVal("1E50"), 1e50);
  expectOverflow([] { toSingle(parseVal("1E50")); });
  expectOverflow([] { toSingle(parseVal("-1E40")); });
  expectOverflow([] { parseVal("1E400"); });
  expectOverflow([] { parseVal("-1E400"); });
  expectOverflow([] { parseVal("1.8E308"); });
  expectOverflow([] { parseVal("0.001E312"); });
  expectOverflow([] { parseVal("1E99999999999999999999"); });
  expectOverflow([] { parseVal("&H" + std::string(300, 'F')); });
  expectOverflow([] { toSingle(std::numeric_limits<double>::infinity()); });
  expectOverflow([] { toSingle(-std::numeric_limits<double>::infinity()); });
  // FLT_MAX plus half its last unit rounds to infinity (ties go to even).
  expectOverflow([] { toSingle(static_cast<double>(FLT_MAX) + 0x1p103); });
}

TEST(NumberTextTest, ToSingleIsTheNearestFloat) {
  EXPECT_EQ(toSingle(0.1), 0.1f);
  EXPECT_EQ(toSingle(-2.675), -2.675f);
  EXPECT_EQ(toSingle(static_cast<double>(FLT_MAX)), FLT_MAX);
  EXPECT_EQ(toSingle(-static_cast<double>(FLT_MAX)), -FLT_MAX);
  // Just below the halfway point to 2^128 still rounds to FLT_MAX.
  EXPECT_EQ(toSingle(std::nextafter(static_cast<double>(FLT_MAX) + 0x1p103, 0.0)), FLT_MAX);
  EXPECT_EQ(toSingle(parseVal("3.4028235E+38")), FLT_MAX);
  EXPECT_EQ(toSingle(1e-50), 0.0f);
  // 16777217 lies halfway between two floats: the even one is kept.
  EXPECT_EQ(toSingle(16777217.0), 16777216.0f);
}

// The value is rounded twice, to double and then to single. Of every float's
// print form only 7.038531E-26 lands on the other side of a float halfway
// point that way: its float is the one nearest the double, not the one
// nearest the text, so 7.038531E-26 held in single precision does not come
// back through the print form.
TEST(NumberTextTest, HeldValueIsTheFloatNearestTheDouble) {
  const float held = toSingle(parseVal("7.038531E-26"));
  EXPECT_EQ(held, static_cast<float>(7.038531e-26));
  EXPECT_NE(held, 7.038531e-26f);
  EXPECT_EQ(formatStr(7.038531e-26f), " 7.038531E-26");
}

TEST(NumberTextTest, AmountPictureExamples) {
  const FormatCase cases[] = {
      {0.0f, "·········0.00"},        {5.0f, "·········5.00"},
      {-5.0f, "········-5.00"},       {0.05f, "·········0.05"},
      {0.5f, "·········0.50"},        {-0.5f, "········-0.50"},
      {-0.004f, "········-0.00"},     {0.004f, "·········0.00"},
      {2.675f, "·········2.67"},      {0.125f, "·········0.13"},
      {1234.5f, "·····1,234.50"},     {1234567.89f, "·1,234,567.88"},
      {12345679.0f, "12,345,679.00"}, {123456792.0f, "%123,456,792.00"},
      {-9999999.0f, "-9,999,999.00"}, {-10000000.0f, "%-10,000,000.00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatUsing(kAmountPicture, c.value), blanks(c.expected)) << "value " << c.value;
  }
}

TEST(NumberTextTest, BalancePictureExamples) {
  const FormatCase cases[] = {
      {0.0f, "······0.00"},          {1234.5f, "··1,234.50"},       {-75.5f, "····-75.50"},
      {-123456.78f, "%-123,456.78"}, {1234567.0f, "%1,234,567.00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatUsing(kBalancePicture, c.value), blanks(c.expected)) << "value " << c.value;
  }
}

// Rounding on the exact digits, the edges of the width and the exponent form
// for numbers far too wide.
TEST(NumberTextTest, AmountPictureEdges) {
  const FormatCase cases[] = {
      // Stored as 0.00499999988824129: below the half.
      {0.005f, "·········0.00"},
      // Stored as 0.0149999996647239: below the half again.
      {0.015f, "·········0.01"},
      // Exactly 0.375 and -0.625: halves go away from zero.
      {0.375f, "·········0.38"},
      {-0.625f, "········-0.63"},
      {9.995f, "·········9.99"},   // stored as 9.99499988555908
      {99.995f, "·······100.00"},  // stored as 99.9950027465820
      {999999.9375f, "···999,999.94"},
      {-0.0f, "·········0.00"},
      {1e-30f, "·········0.00"},
      {-1e-30f, "········-0.00"},
      {999999999.0f, "%1,000,000,000.00"},
      // Four positions too wide: 10 000 000 000 needs 14.
      {10000000000.0f, "%10,000,000,000.00"},
      {-1000000000.0f, "%-1,000,000,000.00"},
      // Stored as 99999997952 and 12345678848: eleven digits, still written out.
      {1e11f, "%99,999,997,952.00"},
      {12345678848.0f, "%12,345,678,848.00"},
      // Five or more too wide: the exponent form.
      // Stored as 999999995904: its seven digits round up to 1E+12.
      {1e12f, "%1E+12"},
      {-10000000000.0f, "%-1E+10"},
      {1099511627776.0f, "%1.099512E+12"},  // 2^40
      {3e38f, "%3E+38"},
      {-FLT_MAX, "%-3.402823E+38"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatUsing(kAmountPicture, c.value), blanks(c.expected)) << "value " << c.value;
  }
}

TEST(NumberTextTest, NonFiniteValuesAreNamed) {
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  EXPECT_EQ(formatStr(kInfinity), " INF");
  EXPECT_EQ(formatPrint(-kInfinity), "-INF ");
  EXPECT_EQ(formatUsing(kAmountPicture, kInfinity), "%INF");
  EXPECT_EQ(formatUsing(kAmountPicture, -kInfinity), "%-INF");
}

TEST(NumberTextTest, OtherPictures) {
  EXPECT_EQ(formatUsing("#####.#", 1234.56f), " 1234.6");
  EXPECT_EQ(formatUsing("###.###", -1.0005f), " -1.000");  // stored as 1.00049996...
  EXPECT_EQ(formatUsing("#.##", 0.5f), "0.50");
  EXPECT_EQ(formatUsing("#.##", -0.5f), "-.50");
  EXPECT_EQ(formatUsing(".##", 0.5f), ".50");
  EXPECT_EQ(formatUsing(".##", -0.5f), "%-.50");
  EXPECT_EQ(formatUsing("###", 42.5f), " 43");
  EXPECT_EQ(formatUsing("#,###", 1234567.0f), "%1,234,567");
}

// glibc's printf gives the exact decimal value rounded half to even; the
// system rounds a tie at the eighth digit up, so ties are nudged off the tie.
std::string sevenDigitsHalfUp(float value) {
  const double exact = static_cast<double>(value);
  char eight[64];
  std::snprintf(eight, sizeof eight, "%.7e", exact);
  double nudged = exact;
  if (std::strtod(eight, nullptr) == exact && std::strchr(eight, 'e')[-1] == '5') {
    nudged = exact + exact * 1e-9;
  }
  char seven[64];
  std::snprintf(seven, sizeof seven, "%.6e", nudged);
  return seven;
}

float randomFiniteFloat(std::mt19937& random) {
  for (;;) {
    const std::uint32_t bits = static_cast<std::uint32_t>(random());
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    if (std::isfinite(value)) {
      return value;
    }
  }
}

TEST(NumberTextTest, PrintedFloatReadsBackAsItsSevenDigitRounding) {
  std::mt19937 random(20240517);
  for (int i = 0; i < 200000; ++i) {
    const float value = randomFiniteFloat(random);
    const std::string printed = formatPrint(value);
    const std::string expected = sevenDigitsHalfUp(value);
    ASSERT_EQ(std::strtod(printed.c_str(), nullptr), std::strtod(expected.c_str(), nullptr))
        << printed << " for " << expected;
    ASSERT_EQ(toSingle(parseVal(printed)),
              static_cast<float>(std::strtod(expected.c_str(), nullptr)))
        << printed << " for " << expected;
  }
}

// Floats typed with at most seven digits come back as themselves (the one
// exception, 7.038531E-26, is pinned down above).
TEST(NumberTextTest, SevenDigitFloatsSurviveThePrintForm) {
  std::mt19937 random(1989);
  std::uniform_int_distribution<int> digits(1, 9'999'999);
  std::uniform_int_distribution<int> power(-51, 31);
  for (int i = 0; i < 200000; ++i) {
    char typed[40];
    std::snprintf(typed, sizeof typed, "%s%dE%d", i % 2 ? "-" : "", digits(random), power(random));
    const float value = std::strtof(typed, nullptr);
    if (value == 0.0f || !std::isfinite(value)) {
      continue;
    }
    ASSERT_EQ(toSingle(parseVal(formatPrint(value))), value)
        << typed << " printed as " << formatPrint(value);
  }
}

}  // namespace
}  // namespace meridux
