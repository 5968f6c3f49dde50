#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "console/screen.h"

namespace meridux {

// How the screen model becomes terminal output, kept free of curses so that
// the colour order, the character encoding and the bytes of every drawing are
// checked without a terminal.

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

// The terminal's own control strings (from its terminfo entry, padding
// removed) for what the writer does, and how its right margin behaves.
struct TerminalCapabilities {
  int colours = 0;
  bool autoMargins = true;   // writing the last column may move the cursor on
  bool eatsNewline = false;  // ...but only the next character does (xenl)
  std::string clearScreen;
  std::string attributesOff;
  std::string bold;
  std::string blink;
  std::string reverse;
  std::string audibleBell;
  // Attributes the terminal cannot show together with colours (ncv bits:
  // 4 reverse, 8 blink, 32 bold).
  int noColourVideo = 0;
  // Cursor to a 0-based row and column; colours in curses numbers.
  std::function<std::string(int row, int column)> cursorTo;
  std::function<std::string(int colour)> foreground;
  std::function<std::string(int colour)> background;
};

// Turns the screen model into what one drawing sends to the terminal. It
// keeps what the terminal shows, so that a drawing sends only the cells that
// differ and the cursor, and it clips the model to a smaller terminal; while
// the terminal cannot show all of the text area (lines 1-24), a notice of its
// size takes the top row. Line 25 and any room beyond 80x25 show blank, white
// on black.
class TerminalWriter {
 public:
  TerminalWriter(TerminalCapabilities capabilities, int rows, int columns);

  // The terminal has this size now, or lost what it showed (a resize, a
  // return from suspension): the next drawing clears it and paints it all.
  void repaint(int rows, int columns);
  // The terminal's bell rings at the end of the next drawing.
  void ringBell() { bell_ = true; }
  // Appends the bytes that bring the terminal to the model, and its cursor
  // to the model's cursor; nothing when it shows that already. The model's
  // change marks are cleared.
  void draw(Screen& model, std::string& out);
  // The bytes that leave the terminal as curses last left it, before curses
  // takes it back: plain attributes, the cursor home.
  std::string handBack();

  // The notice shown while the terminal is smaller than the screen.
  static std::string smallTerminalNotice(int rows, int columns);

 private:
  static constexpr int kUnknown = -1;

  void paintAll(const Screen& model, std::string& out);
  void drawChanges(const Screen& model, std::string& out);
  // Writes one cell that differs from what the terminal shows.
  void put(int row, int column, Cell cell, std::string& out);
  Cell wanted(const Screen& model, int row, int column) const;
  Cell& seen(int row, int column) {
    return shown_[static_cast<std::size_t>((row - 1) * Screen::kColumns + (column - 1))];
  }
  // Line 25 is always blank: 24 rows show everything.
  bool small() const { return rows_ < Screen::kTextRows || columns_ < Screen::kColumns; }
  void moveTo(int row, int column, std::string& out);
  void useAttribute(Attribute attr, std::string& out);
  const std::string& attributeText(Attribute attr);
  const std::string& cursorText(int row, int column);

  TerminalCapabilities caps_;
  int rows_;
  int columns_;
  bool known_ = false;  // false: the next drawing starts with a clear
  bool bell_ = false;
  // What the terminal shows in the model's 80x25; beyond it, blanks.
  std::array<Cell, Screen::kRows * Screen::kColumns> shown_{};
  int cursorRow_ = kUnknown;  // 1-based; unknown after a write in the last column
  int cursorColumn_ = kUnknown;
  int attr_ = kUnknown;
  std::string notice_;
  std::array<std::string, 256> glyphs_;
  std::array<std::string, 256> attributes_;
  std::array<bool, 256> haveAttribute_{};
  std::vector<std::string> cursorMoves_;
};

}  // namespace meridux
