/*
 * Fixes how stored float colours become the whole numbers used on the screen. Rounding comes
 * before the range check, so 31.4 still counts as 31 while 31.5 becomes 32 and is out of range.
 * The later tests cover the default for 0 on 0 and the highlight, whose fallback goes through that
 * same default.
 */
#include "menus/screen_colours.h"

#include <limits>

#include <gtest/gtest.h>

namespace meridux {
namespace {

TEST(ColourNumber, NearestWholeNumberWithHalvesToEven) {
  const struct {
    float stored;
    int colour;
  } cases[] = {
      {7.0f, 7}, {7.5f, 8},  {6.5f, 6},   {7.4f, 7},   {7.6f, 8},   {0.5f, 0},
      {1.5f, 2}, {-0.4f, 0}, {31.4f, 31}, {31.5f, 32}, {15.5f, 16}, {-1.0f, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(colourNumber(c.stored), c.colour) << c.stored;
  }
}

TEST(ColourNumber, NumbersFarOutsideAreNoColour) {
  // NaN fails every comparison, so colourNumber tests for being inside its limits and negates the
  // result; NaN and the infinities then all give -1, which both checks refuse.
  for (float stored : {1e30f, -1e30f, std::numeric_limits<float>::infinity(),
                       std::numeric_limits<float>::quiet_NaN()}) {
    EXPECT_FALSE(validForeground(colourNumber(stored))) << stored;
    EXPECT_FALSE(validBackground(colourNumber(stored))) << stored;
  }
}

TEST(ColoursInForce, BothZeroIsWhiteOnBlack) {
  // Only exactly 0 and 0 is the exception: 0.4 on 0 stays black on black.
  const struct {
    float text, background;
    int foreground, back;
  } cases[] = {
      {0.0f, 0.0f, 7, 0}, {0.0f, 3.0f, 0, 3},   {3.0f, 0.0f, 3, 0}, {7.0f, 7.0f, 7, 7},
      {7.5f, 1.5f, 8, 2}, {14.0f, 1.0f, 14, 1}, {0.4f, 0.0f, 0, 0},
  };
  // One zero alone is kept: 0 on 3 stays 0 on 3.
  for (const auto& c : cases) {
    AppState st;
    st.textColour = c.text;
    st.backgroundColour = c.background;
    const ScreenColours got = coloursInForce(st);
    EXPECT_EQ(got.foreground, c.foreground) << c.text << " on " << c.background;
    EXPECT_EQ(got.background, c.back) << c.text << " on " << c.background;
  }
}

TEST(HighlightInForce, OutOfRangeUsesTheTextColourInForce) {
  const struct {
    float text, background, highlight;
    int expected;
  } cases[] = {
      {14, 1, 15, 15}, {14, 1, 31, 31}, {14, 1, 31.4f, 31}, {14, 1, 0, 0},
      {14, 1, 32, 14}, {14, 1, -1, 14}, {0, 0, 40, 7},      {14, 1, 1e30f, 14},
  };
  // Highlight 0 is in range and stays 0; 40 with colours 0 on 0 falls back to 7, not to the stored
  // 0.
  for (const auto& c : cases) {
    AppState st;
    st.textColour = c.text;
    st.backgroundColour = c.background;
    st.highlightColour = c.highlight;
    EXPECT_EQ(highlightInForce(st), c.expected) << c.highlight;
  }
}

}  // namespace
}  // namespace meridux
