#include "console/backend/terminal_writer.h"

#include "console/cp437.h"

namespace meridux {

int cursesColour(int pc) {
  return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2) | (pc & 8);
}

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

std::vector<TextRun> rowRuns(const Screen& screen, int row, int first, int last) {
  std::vector<TextRun> runs;
  for (int column = first; column <= last; ++column) {
    const Cell& cell = screen.cell(row, column);
    if (runs.empty() || runs.back().attr != cell.attr) {
      runs.push_back(TextRun{column, cell.attr, {}});
    }
    appendUtf8(runs.back().utf8, toUnicode(cell.ch));
  }
  return runs;
}

}  // namespace meridux
