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

void appendUtf8(std::string& out, char32_t ch) {
  const auto byte = [&out](char32_t b) { out.push_back(static_cast<char>(b)); };
  if (ch < 0x80) {
    byte(ch);
  } else if (ch < 0x800) {
    byte(0xC0 | (ch >> 6));
    byte(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    byte(0xE0 | (ch >> 12));
    byte(0x80 | ((ch >> 6) & 0x3F));
    byte(0x80 | (ch & 0x3F));
  } else {
    byte(0xF0 | (ch >> 18));
    byte(0x80 | ((ch >> 12) & 0x3F));
    byte(0x80 | ((ch >> 6) & 0x3F));
    byte(0x80 | (ch & 0x3F));
  }
}

std::string cp437ToUtf8(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    appendUtf8(out, toUnicode(static_cast<std::uint8_t>(c)));
  }
  return out;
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
