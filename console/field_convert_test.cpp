/*
 * Runs tables of typed lines through the two field conversions. Accepted lines are compared by
 * value; for rejected and overflowing numbers only the outcome counts, since the value then means
 * nothing. Each failure message puts the line in brackets so that blanks at its ends can be seen.
 */
#include "console/field_convert.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace meridux {
namespace {

struct TextCase {
  std::string line;
  std::optional<std::string> value;  // nullopt: rejected
};

// An empty string and nullopt are different answers: a blank line or an empty pair of quotes is an
// accepted empty text. Quotes count only as the first thing after leading blanks, so those inside
// a\"b\"c stay in the value.
TEST(ConvertTextField, TakesOneValueAndRejectsAnythingAfterIt) {
  const TextCase cases[] = {
      {"Smith", "Smith"},
      {"   Smith   ", "Smith"},
      {"Smith, John", std::nullopt},
      {"   Smith, John   ", std::nullopt},
      {"\"Smith, John\"", "Smith, John"},
      {"   \"Smith, John\"   ", "Smith, John"},
      {"\"  leading blanks, and a comma\"", "  leading blanks, and a comma"},
      {"\"unclosed, runs to the end  ", "unclosed, runs to the end  "},
      {"\"closed\"x", std::nullopt},
      {"\"closed\"  ,", std::nullopt},
      {"\"\"", ""},
      {"", ""},
      {"     ", ""},
      {"Smith,", std::nullopt},
      {",", std::nullopt},
      {"a\"b\"c", "a\"b\"c"},
      {"12-31-1990", "12-31-1990"},
      {"two  words inside", "two  words inside"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(convertTextField(c.line), c.value) << "line [" << c.line << "]";
  }
}

struct NumberCase {
  std::string line;
  float value;
};

// Blanks inside a number are skipped, an exponent without digits counts as none, and & without a
// letter is octal: &17 is 1 * 8 + 7 = 15.
TEST(ConvertNumberField, AcceptsTheNumberSyntax) {
  const NumberCase cases[] = {
      {"12", 12.0f},
      {"   -4.5   ", -4.5f},
      {"1 000", 1000.0f},
      {"2E3", 2000.0f},
      {"2d3", 2000.0f},
      {"1.5e-2", 0.015f},
      {"&H10", 16.0f},
      {"&h1F", 31.0f},
      {"&O17", 15.0f},
      {"&17", 15.0f},
      {"", 0.0f},
      {"    ", 0.0f},
      {"12!", 12.0f},
      {"12#", 12.0f},
      {"-7.25!   ", -7.25f},
      {".5", 0.5f},
      {"5.", 5.0f},
      {"+3", 3.0f},
      {"12E", 12.0f},
      {"0.1", 0.1f},              // the nearest single-precision value
      {"16777217", 16777216.0f},  // 2^24 + 1 has no single-precision form
      {"3.4E38", 3.4E38f},
  };
  for (const auto& c : cases) {
    const NumberFieldResult result = convertNumberField(c.line);
    EXPECT_EQ(result.outcome, NumberFieldOutcome::Accepted) << "line [" << c.line << "]";
    // Exact comparison is meant, as both sides must be the same single. 16777217 lies midway
    // between 16777216 and 16777218 and rounds to the even one.
    EXPECT_EQ(result.value, c.value) << "line [" << c.line << "]";
  }
}

// One mark is allowed and it must touch the number, so 12!! and 12 ! both fail. A lone sign, point
// or &H has no digits, and only a blank line may stand for 0 without any.
TEST(ConvertNumberField, RejectsTextAfterTheNumberOrNoNumber) {
  const std::string lines[] = {
      "12abc", "1,5",  "$12", "1.2.3", "abc", "1-15", "12 x", "12!!",
      "12!#",  "12 !", "-",   ".",     "!",   "&H",   "&HG",  "12E3x",
  };
  for (const auto& line : lines) {
    EXPECT_EQ(convertNumberField(line).outcome, NumberFieldOutcome::Rejected)
        << "line [" << line << "]";
  }
}

// The value decides, not the spelling: 2E3% is 2000 and whole, while 1.5% truncates to 1 and is
// refused. In 12&H5 the & is taken as the mark, which leaves H5 as stray text.
TEST(ConvertNumberField, WholeNumberMarksOnlyAfterAWholeNumber) {
  const NumberCase accepted[] = {
      {"12%", 12.0f}, {"12&", 12.0f}, {"-3%  ", -3.0f}, {"2E3%", 2000.0f}};
  for (const auto& c : accepted) {
    const NumberFieldResult result = convertNumberField(c.line);
    EXPECT_EQ(result.outcome, NumberFieldOutcome::Accepted) << "line [" << c.line << "]";
    EXPECT_EQ(result.value, c.value) << "line [" << c.line << "]";
  }
  for (const std::string line : {"1.5%", "1.5&", "12%%", "12&H5"}) {
    EXPECT_EQ(convertNumberField(line).outcome, NumberFieldOutcome::Rejected)
        << "line [" << line << "]";
  }
}

// The largest single is about 3.4028E38, so 3.5E38 is just past it. 1E40 would still fit a double,
// while 1E400 is too large even for that; both must give the same outcome.
TEST(ConvertNumberField, BeyondSingleRangeIsOverflow) {
  for (const std::string line :
       {"1E40", "-1E40", "1E400", "3.5E38", "&H1000000000000000000000000000000000"}) {
    EXPECT_EQ(convertNumberField(line).outcome, NumberFieldOutcome::Overflow)
        << "line [" << line << "]";
  }
}

}  // namespace
}  // namespace meridux
