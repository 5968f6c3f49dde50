/*
 * Builds the bytes that bring a terminal in line with a screen model. While known_ is false, draw
 * repaints everything; otherwise it visits only the spans the model marks as changed. Both paths
 * send cells through put, where moveTo and useAttribute emit a cursor move or an attribute string
 * only if it differs from the tracked state. That state and the cells in shown_ hold only as long
 * as nothing else changes the terminal; repaint makes the next drawing start afresh.
 */
#include "console/backend/terminal_writer.h"

#include <algorithm>
#include <utility>

#include "console/cp437.h"

namespace meridux {

namespace {

constexpr Attribute kPlain = makeAttribute(7, 0);
// Black on white: reverse video on a monochrome terminal.
constexpr Attribute kNotice = makeAttribute(0, 7);
constexpr Cell kBlank{' ', kPlain};

// no_color_video bits of the attributes the writer uses.
constexpr int kNcvReverse = 4;
constexpr int kNcvBlink = 8;
constexpr int kNcvBold = 32;

}  // namespace

// Bits 1 and 3 (green and bright) stay in place: 6 (green and red) gives 2 | 1 = 3, and 12 gives 8
// | 1 = 9.
int cursesColour(int pc) {
  return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2) | (pc & 8);
}

// Foreground 14 becomes curses colour 11 with 16 colours, and colour 3 in bold with 8. Without
// colours, foreground and background keep their defaults of 7 and 0.
CellStyle cellStyle(Attribute attr, int colours) {
  const int pcForeground = attr & 15;
  const bool bright = (pcForeground & 8) != 0;
  CellStyle style;
  style.blink = (attr & 0x80) != 0;
  if (colours >= 16) {
    style.foreground = cursesColour(pcForeground);
    style.background = cursesColour(backgroundOf(attr));
  } else if (colours >= 8) {
    style.foreground = cursesColour(pcForeground & 7);
    style.background = cursesColour(backgroundOf(attr));
    style.bold = bright;
  } else {
    style.bold = bright;
    style.reverse = backgroundOf(attr) != 0;
  }
  return style;
}

TerminalWriter::TerminalWriter(TerminalCapabilities capabilities, int rows, int columns)
    : caps_(std::move(capabilities)), rows_(rows), columns_(columns) {
  for (int code = 0; code < 256; ++code) {
    glyphs_[static_cast<std::size_t>(code)] = toUtf8(std::string(1, static_cast<char>(code)));
  }
  cursorMoves_.resize(Screen::kRows * Screen::kColumns);
}

std::string TerminalWriter::smallTerminalNotice(int rows, int columns) {
  return "The terminal is " + std::to_string(columns) + "x" + std::to_string(rows) +
         "; Meridux needs " + std::to_string(Screen::kColumns) + "x" +
         std::to_string(Screen::kTextRows) + ".";
}

void TerminalWriter::repaint(int rows, int columns) {
  // At least 1 each, so that the upper bounds of the clamps in draw do not fall below their lower
  // bound.
  rows_ = std::max(rows, 1);
  columns_ = std::max(columns, 1);
  known_ = false;
}

const std::string& TerminalWriter::attributeText(Attribute attr) {
  std::string& text = attributes_[attr];
  // A flag of its own marks the text as built, since the text may rightly be empty on a terminal
  // that lacks these strings.
  if (haveAttribute_[attr]) {
    return text;
  }
  haveAttribute_[attr] = true;
  const CellStyle style = cellStyle(attr, caps_.colours);
  // As curses does, white on black counts as no colour for what the
  // terminal cannot show with colours.
  const bool coloured = caps_.colours > 0 && (style.foreground != 7 || style.background != 0);
  const auto allowed = [&](int ncvBit) { return !coloured || (caps_.noColourVideo & ncvBit) == 0; };
  // Starting from attributes off makes each text complete in itself, so it can follow any other
  // attribute. The colours come last because switching attributes off may reset them too.
  text = caps_.attributesOff;
  if (style.bold && allowed(kNcvBold)) {
    text += caps_.bold;
  }
  if (style.blink && allowed(kNcvBlink)) {
    text += caps_.blink;
  }
  if (style.reverse && allowed(kNcvReverse)) {
    text += caps_.reverse;
  }
  if (caps_.colours > 0) {
    text += caps_.foreground(style.foreground);
    text += caps_.background(style.background);
  }
  return text;
}

// Builds each move once and keeps it; an empty entry is one not built yet. Only for positions
// inside the model's grid, which moveTo checks: row 2, column 1 is entry 80.
const std::string& TerminalWriter::cursorText(int row, int column) {
  std::string& text =
      cursorMoves_[static_cast<std::size_t>((row - 1) * Screen::kColumns + (column - 1))];
  if (text.empty()) {
    text = caps_.cursorTo(row - 1, column - 1);
  }
  return text;
}

void TerminalWriter::moveTo(int row, int column, std::string& out) {
  if (row == cursorRow_ && column == cursorColumn_) {
    return;
  }
  if (row <= Screen::kRows && column <= Screen::kColumns) {
    out += cursorText(row, column);
  } else {
    out += caps_.cursorTo(row - 1, column - 1);
  }
  cursorRow_ = row;
  cursorColumn_ = column;
}

void TerminalWriter::useAttribute(Attribute attr, std::string& out) {
  // kUnknown is -1 and equals no attribute, so the text is sent again after a reset.
  if (attr_ != attr) {
    out += attributeText(attr);
    attr_ = attr;
  }
}

Cell TerminalWriter::wanted(const Screen& model, int row, int column) const {
  if (row == 1 && small()) {
    const auto i = static_cast<std::size_t>(column - 1);
    return Cell{i < notice_.size() ? static_cast<std::uint8_t>(notice_[i]) : std::uint8_t{' '},
                kNotice};
  }
  if (row > Screen::kTextRows || column > Screen::kColumns) {
    // Line 25 is never written: keep it blank whatever the model holds.
    return kBlank;
  }
  return model.cell(row, column);
}

void TerminalWriter::put(int row, int column, Cell cell, std::string& out) {
  if (row == rows_ && column == columns_ && caps_.autoMargins && !caps_.eatsNewline) {
    // Writing the last cell would scroll the terminal: it keeps the blank
    // the clear left.
    return;
  }
  moveTo(row, column, out);
  useAttribute(cell.attr, out);
  out += glyphs_[cell.ch];
  if (column < columns_) {
    cursorColumn_ = column + 1;
  } else {
    // At the right margin terminals differ in where the cursor stands.
    cursorRow_ = kUnknown;
    cursorColumn_ = kUnknown;
  }
}

void TerminalWriter::paintAll(const Screen& model, std::string& out) {
  notice_ = small() ? smallTerminalNotice(rows_, columns_) : std::string();
  attr_ = kUnknown;
  // Plain attributes go out before the clear, because some terminals fill the cleared screen with
  // the current background colour.
  useAttribute(kPlain, out);
  out += caps_.clearScreen;
  cursorRow_ = kUnknown;
  cursorColumn_ = kUnknown;
  for (int row = 1; row <= rows_; ++row) {
    for (int column = 1; column <= columns_; ++column) {
      const Cell want = wanted(model, row, column);
      put(row, column, want, out);
      // Cells beyond the model's grid have no place in shown_; they are painted blank here and
      // drawChanges never visits them.
      if (row <= Screen::kRows && column <= Screen::kColumns) {
        seen(row, column) = want;
      }
    }
  }
  if (rows_ <= Screen::kRows && columns_ <= Screen::kColumns && caps_.autoMargins &&
      !caps_.eatsNewline) {
    // put left the last cell as the clear left it.
    seen(rows_, columns_) = kBlank;
  }
  known_ = true;
}

// Only the cells the model marks as changed, and of those only the ones that
// differ from what the terminal shows: rewriting the same text costs nothing.
void TerminalWriter::drawChanges(const Screen& model, std::string& out) {
  const int rows = std::min({rows_, Screen::kRows, model.lastDirtyRow()});
  const int columns = std::min(columns_, Screen::kColumns);
  const auto& dirty = model.dirtyRows();
  // The notice keeps the top row while the terminal is small.
  for (int row = std::max(small() ? 2 : 1, model.firstDirtyRow()); row <= rows; ++row) {
    const auto& span = dirty[static_cast<std::size_t>(row)];
    const int last = std::min(span.last, columns);
    // Also true for a change wholly to the right of a narrow terminal: with 40 columns, a span of
    // 50 to 60 gets last = 40 and is skipped.
    if (span.first > last) {
      continue;
    }
    Cell* shown = &seen(row, 1);
    if (row > Screen::kTextRows) {
      for (int column = span.first; column <= last; ++column) {
        if (shown[column - 1] != kBlank) {
          put(row, column, kBlank, out);
          shown[column - 1] = kBlank;
        }
      }
      continue;
    }
    const Cell* cells = &model.cell(row, 1);
    for (int column = span.first; column <= last; ++column) {
      const Cell want = cells[column - 1];
      if (shown[column - 1] != want) {
        put(row, column, want, out);
        shown[column - 1] = want;
      }
    }
  }
}

void TerminalWriter::draw(Screen& model, std::string& out) {
  if (!known_) {
    paintAll(model, out);
  } else {
    drawChanges(model, out);
  }
  // The pending column 81 shows the cursor in column 80.
  const int row = std::clamp(model.row(), 1, std::min(rows_, Screen::kRows));
  // On a terminal 60 columns wide, model column 81 is first cut to 80 and then to 60.
  const int column = std::clamp(std::min(model.column(), Screen::kColumns), 1,
                                std::min(columns_, Screen::kColumns));
  moveTo(row, column, out);
  if (bell_) {
    out += caps_.audibleBell;
    bell_ = false;
  }
  // Cleared only now, as drawChanges reads the marks; a full paint makes them obsolete as well.
  model.clearDirty();
}

std::string TerminalWriter::handBack() {
  std::string out = caps_.attributesOff;
  out += caps_.cursorTo(0, 0);
  // Forgetting the attribute and cursor makes the next drawing send both afresh. known_ and the
  // recorded cells stay, so a caller whose terminal has lost its contents must also call repaint.
  attr_ = kUnknown;
  cursorRow_ = kUnknown;
  cursorColumn_ = kUnknown;
  return out;
}

}  // namespace meridux
