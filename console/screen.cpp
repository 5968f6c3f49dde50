#include "console/screen.h"

#include <algorithm>
#include <cassert>

namespace meridux {

Screen::Screen() {
  markAllDirty();
}

const Cell& Screen::cell(int row, int column) const {
  assert(row >= 1 && row <= kRows && column >= 1 && column <= kColumns);
  // Cells lie row after row: row 2, column 3 is index 80 + 2 = 82.
  return cells_[static_cast<std::size_t>((row - 1) * kColumns + (column - 1))];
}

Cell& Screen::at(int row, int column) {
  return cells_[static_cast<std::size_t>((row - 1) * kColumns + (column - 1))];
}

std::string Screen::rowText(int row) const {
  std::string text(kColumns, ' ');
  for (int c = 1; c <= kColumns; ++c) {
    text[static_cast<std::size_t>(c - 1)] = static_cast<char>(cell(row, c).ch);
  }
  return text;
}

void Screen::touch(int row, int column) {
  // The array has one element more than there are rows, so the row number indexes it directly.
  auto& span = dirty_[static_cast<std::size_t>(row)];
  if (column < span.first) {
    span.first = column;
  }
  if (column > span.last) {
    span.last = column;
  }
  firstDirtyRow_ = std::min(firstDirtyRow_, row);
  lastDirtyRow_ = std::max(lastDirtyRow_, row);
}

void Screen::markAllDirty() {
  for (int r = 1; r <= kRows; ++r) {
    dirty_[static_cast<std::size_t>(r)] = {1, kColumns};
  }
  firstDirtyRow_ = 1;
  lastDirtyRow_ = kRows;
  cursorMoved_ = true;
}

void Screen::clearDirty() {
  dirty_.fill(DirtySpan{});
  // The bounds are crossed over, so the first touch sets both of them to its own row.
  firstDirtyRow_ = kRows + 1;
  lastDirtyRow_ = 0;
  cursorMoved_ = false;
}

void Screen::clear() {
  for (int r = 1; r <= kTextRows; ++r) {
    for (int c = 1; c <= kColumns; ++c) {
      at(r, c) = Cell{' ', attr_};
    }
  }
  markAllDirty();
  moveTo(1, 1);
}

void Screen::moveTo(int row, int column) {
  row_ = row;
  column_ = column;
  cursorMoved_ = true;
}

void Screen::scrollUp() {
  // Goes from the top down, so that each row is copied before it is overwritten.
  for (int r = 1; r < kTextRows; ++r) {
    for (int c = 1; c <= kColumns; ++c) {
      at(r, c) = at(r + 1, c);
    }
  }
  for (int c = 1; c <= kColumns; ++c) {
    at(kTextRows, c) = Cell{' ', attr_};
  }
  for (int r = 1; r <= kTextRows; ++r) {
    dirty_[static_cast<std::size_t>(r)] = {1, kColumns};
  }
  firstDirtyRow_ = 1;
  lastDirtyRow_ = std::max(lastDirtyRow_, kTextRows);
}

void Screen::lineEnd() {
  if (row_ >= kTextRows) {
    scrollUp();
    moveTo(kTextRows, 1);
  } else {
    moveTo(row_ + 1, 1);
  }
}

void Screen::putChar(std::uint8_t ch) {
  if (column_ == kPendingColumn) {
    lineEnd();
  }
  at(row_, column_) = Cell{ch, attr_};
  touch(row_, column_);
  moveTo(row_, column_ + 1);
}

// A run that fits the rest of the line is written at once: the same cells,
// one change mark and one cursor move instead of one of each per character.
void Screen::putText(std::string_view text) {
  while (!text.empty()) {
    if (column_ == kPendingColumn) {
      lineEnd();
    }
    // At column 78 the room is 81 - 78 = 3: "abcde" puts "abc" here and "de" on the next line.
    // After the wrap above the room is at least 1, so every pass consumes text.
    const std::size_t room = static_cast<std::size_t>(kPendingColumn - column_);
    const std::size_t n = std::min(room, text.size());
    Cell* cells = &at(row_, column_);
    for (std::size_t i = 0; i < n; ++i) {
      cells[i] = Cell{static_cast<std::uint8_t>(text[i]), attr_};
    }
    const int last = column_ + static_cast<int>(n) - 1;
    // Marking both ends is enough, because a span covers everything between its first and last
    // column.
    touch(row_, column_);
    touch(row_, last);
    moveTo(row_, last + 1);
    text.remove_prefix(n);
  }
}

}  // namespace meridux
