#include "console/backend/terminal_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace meridux {
namespace {

TEST(TerminalWriter, PcColoursSwapRedAndBlueForCurses) {
  // curses: 0 black 1 red 2 green 3 yellow 4 blue 5 magenta 6 cyan 7 white, +8 bright.
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) {
    EXPECT_EQ(cursesColour(pc), expected[pc]) << "PC colour " << pc;
  }
}

TEST(TerminalWriter, CellStyleOnColourTerminals) {
  const struct {
    int foreground;
    int background;
    int colours;
    CellStyle expected;
  } cases[] = {
      // 256 colours: bright colours directly, no bold.
      {7, 0, 256, {7, 0, false, false, false}},
      {1, 4, 256, {4, 1, false, false, false}},     // blue on red
      {6, 3, 256, {3, 6, false, false, false}},     // brown on cyan
      {14, 1, 256, {11, 4, false, false, false}},   // yellow on blue
      {9, 0, 256, {12, 0, false, false, false}},    // light blue
      {20, 0, 256, {1, 0, false, true, false}},     // blinking red
      {31, 7, 256, {15, 7, false, true, false}},    // blinking bright white on white
      {15, 12, 256, {15, 1, false, false, false}},  // background 12 shows as 4, red
      {12, 0, 16, {9, 0, false, false, false}},
      // 8 colours: the base colour in bold.
      {14, 1, 8, {3, 4, true, false, false}},
      {9, 0, 8, {4, 0, true, false, false}},
      {28, 2, 8, {1, 2, true, true, false}},  // blinking light red on green
      {4, 0, 8, {1, 0, false, false, false}},
      // No colours: bright is bold, a coloured background is reverse video.
      {0, 7, 0, {7, 0, false, false, true}},
      {15, 0, 0, {7, 0, true, false, false}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cellStyle(makeAttribute(c.foreground, c.background), c.colours), c.expected)
        << "fg " << c.foreground << " bg " << c.background << " colours " << c.colours;
  }
}

TEST(TerminalWriter, RowRunsSplitWhereTheColourChanges) {
  Screen screen;
  screen.setAttribute(makeAttribute(14, 1));
  for (char c : std::string("AB")) {
    screen.putChar(static_cast<std::uint8_t>(c));
  }
  screen.setAttribute(makeAttribute(20, 0));
  screen.putChar(196);
  screen.putChar(196);
  screen.setAttribute(makeAttribute(14, 1));
  screen.putChar('C');

  const std::vector<TextRun> expected = {
      {1, makeAttribute(14, 1), "AB"},
      {3, makeAttribute(20, 0), "\u2500\u2500"},
      {5, makeAttribute(14, 1), "C"},
      {6, makeAttribute(7, 0), "   "},
  };
  EXPECT_EQ(rowRuns(screen, 1, 1, 8), expected);
  // A span from the middle starts at its own column.
  const std::vector<TextRun> middle = {{4, makeAttribute(20, 0), "\u2500"},
                                       {5, makeAttribute(14, 1), "C"}};
  EXPECT_EQ(rowRuns(screen, 1, 4, 5), middle);
}

TEST(TerminalWriter, FullRowIsEightyCharactersOfText) {
  Screen screen;
  for (int i = 0; i < Screen::kColumns; ++i) {
    screen.putChar(219);
  }
  const auto runs = rowRuns(screen, 1, 1, Screen::kColumns);
  ASSERT_EQ(runs.size(), 1u);
  std::string expected;
  for (int i = 0; i < 80; ++i) {
    expected += "\u2588";
  }
  EXPECT_EQ(runs[0].utf8, expected);
}

}  // namespace
}  // namespace meridux
