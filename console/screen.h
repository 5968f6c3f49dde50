#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace meridux {

// A PC text attribute: foreground 0-15 in the low nibble, background 0-7 in
// bits 4-6, blink in bit 7.
using Attribute = std::uint8_t;

constexpr Attribute makeAttribute(int foreground, int background) {
  return static_cast<Attribute>((foreground & 15) | ((background & 7) << 4) |
                                (foreground >= 16 ? 0x80 : 0));
}
constexpr int foregroundOf(Attribute a) {
  return (a & 15) | ((a & 0x80) ? 16 : 0);
}
constexpr int backgroundOf(Attribute a) {
  return (a >> 4) & 7;
}

struct Cell {
  std::uint8_t ch = ' ';  // code page 437
  Attribute attr = makeAttribute(7, 0);
  bool operator==(const Cell&) const = default;
};

// The 80x25 text screen as a value: cells, the cursor and the writing rules,
// with no terminal in it. Rows and columns count from 1; column 81 is the
// pending position after column 80 was written.
class Screen {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;
  static constexpr int kTextRows = 24;
  static constexpr int kPendingColumn = kColumns + 1;

  Screen();

  const Cell& cell(int row, int column) const;
  // The row as code page 437 bytes, 80 of them.
  std::string rowText(int row) const;

  int row() const { return row_; }
  int column() const { return column_; }
  Attribute attribute() const { return attr_; }
  void setAttribute(Attribute a) { attr_ = a; }

  // Blanks lines 1-24 in the current colours, leaves line 25 blank, cursor home.
  void clear();
  // Moves the cursor; the caller has checked the range.
  void moveTo(int row, int column);
  // Writes one character at the cursor by the wrap rule.
  void putChar(std::uint8_t ch);
  // Writes the characters one after another by the same rule.
  void putText(std::string_view text);
  // Column 1 of the next line, scrolling lines 1-24 when needed.
  void lineEnd();

  // What changed since the display last drew: a span of columns per row, and
  // whether everything moved (scroll or clear).
  struct DirtySpan {
    int first = kColumns + 1;  // empty when first > last
    int last = 0;
  };
  const std::array<DirtySpan, kRows + 1>& dirtyRows() const { return dirty_; }
  // The first and last row with a change (first > last: none), so that a
  // drawing after a small change looks at no other row.
  int firstDirtyRow() const { return firstDirtyRow_; }
  int lastDirtyRow() const { return lastDirtyRow_; }
  bool cursorMoved() const { return cursorMoved_; }
  void markAllDirty();
  void clearDirty();

 private:
  Cell& at(int row, int column);
  void scrollUp();
  void touch(int row, int column);

  std::array<Cell, kColumns * kRows> cells_{};
  std::array<DirtySpan, kRows + 1> dirty_{};
  int firstDirtyRow_ = kRows + 1;
  int lastDirtyRow_ = 0;
  int row_ = 1;
  int column_ = 1;
  Attribute attr_ = makeAttribute(7, 0);
  bool cursorMoved_ = true;
};

}  // namespace meridux
