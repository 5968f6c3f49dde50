/*
 * Checks trimming and case changes on short texts, with attention to bytes that must stay
 * untouched.
 */
#include "books/text_convert.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace meridux {
namespace {

TEST(TextConvertTest, TrimmedTakesOnlyItsSetFromBothEnds) {
  struct Case {
    std::string_view text;
    std::string_view set;
    std::string_view kept;
  };
  // The same tab is kept with kBlanks and removed with kBlanksAndTabs, and a text made only of
  // blanks comes back empty.
  const Case cases[] = {
      {"  SHOP  ", kBlanks, "SHOP"},
      {"\tSHOP ", kBlanks, "\tSHOP"},
      {"\tSHOP \t", kBlanksAndTabs, "SHOP"},
      {"\r\nA B\v\f", kWhiteSpace, "A B"},
      {"    ", kBlanks, ""},
      {"", kWhiteSpace, ""},
      {"X", kBlanks, "X"},
      // A no-break space in UTF-8 is not white space.
      {"\xC2\xA0X\xC2\xA0", kWhiteSpace, "\xC2\xA0X\xC2\xA0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(trimmed(c.text, c.set), c.kept) << '"' << c.text << '"';
  }
}

TEST(TextConvertTest, CaseChangesLettersAlone) {
  // The two bytes of the accented letter pass through unchanged, so changing case cannot break a
  // UTF-8 sequence.
  EXPECT_EQ(upperText("Caf\xC3\xA9 #12 k&l"), "CAF\xC3\xA9 #12 K&L");
  EXPECT_EQ(lowerText("OFXHEADER:100 DATA"), "ofxheader:100 data");
  EXPECT_EQ(lowerAscii('Q'), 'q');
  // These two characters sit directly after Z and before A in ASCII, so they catch a range that is
  // one too wide.
  EXPECT_EQ(lowerAscii('['), '[');
  EXPECT_EQ(lowerAscii('@'), '@');
}

}  // namespace
}  // namespace meridux
