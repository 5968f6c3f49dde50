#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/screen.h"

namespace meridux {

// How the screen model becomes terminal output, kept free of curses so that
// the colour order and the character encoding are checked without a terminal.

// The curses number of a PC colour 0-15. The PC palette counts blue, green,
// red from bit 0; curses counts red, green, blue, so bits 0 and 2 swap.
int cursesColour(int pcColour);

// What a cell's attribute asks of the terminal.
struct CellStyle {
  int foreground = 7;  // curses colour
  int background = 0;  // curses colour 0-7
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool operator==(const CellStyle&) const = default;
};

// The style for an attribute on a terminal with the given number of colours.
// With 16 or more the bright colours 8-15 are used directly; with 8 a bright
// colour is its base colour in bold; with none (monochrome) bright is bold and
// a coloured background is reverse video.
CellStyle cellStyle(Attribute attr, int colours);

// A stretch of one row in one attribute, ready to be written at its column.
struct TextRun {
  int column = 1;
  Attribute attr = 0;
  std::string utf8;
  bool operator==(const TextRun&) const = default;
};

// Columns first..last of a row, split where the attribute changes.
std::vector<TextRun> rowRuns(const Screen& screen, int row, int first, int last);

}  // namespace meridux
