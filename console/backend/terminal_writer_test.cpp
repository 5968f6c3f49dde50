/*
 * Checks the terminal writer at two levels: tables for its colour and attribute arithmetic, and
 * whole drawings of a screen model. Some drawing tests compare the exact bytes, which pins down
 * how little is sent. The others feed the bytes to a small emulated terminal and compare its cells
 * and cursor with the model. A writer remembers what it last sent, so many tests draw once for a
 * baseline, change the model and draw again. The output string is cleared between such drawings,
 * so that a comparison sees the bytes of one drawing only.
 */
#include "console/backend/terminal_writer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/cp437.h"

namespace meridux {
namespace {

// The two numberings differ in which bit means red and which means blue, so the mapping exchanges
// bits 0 and 2 and leaves green and bright alone. PC 6 (binary 110) becomes 3 (011), and PC 14
// becomes 11. Applying it twice gives the first number back, so the same function converts in both
// directions.
TEST(TerminalWriter, PcColoursSwapRedAndBlueForCurses) {
  // curses: 0 black 1 red 2 green 3 yellow 4 blue 5 magenta 6 cyan 7 white, +8 bright.
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) {
    EXPECT_EQ(cursesColour(pc), expected[pc]) << "PC colour " << pc;
  }
}

// A foreground of 16 or more blinks: 20 is 16 + 4, so PC red, which is curses 1, with the blink
// flag. Backgrounds have only the base colours, so 12 loses its 8 and becomes PC 4, again curses
// 1. With 8 colours the bright bit moves into the bold flag: 14 is 8 + 6, and PC 6 is curses 3, so
// the result is 3 in bold.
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

// --- The drawings --------------------------------------------------------

// ANSI strings for the writer, and a small terminal that carries them out:
// cursor addressing, attributes, colours, clearing, UTF-8 text and the right
// margin, so that a test sees what a terminal would show.
TerminalCapabilities ansi(int colours, bool eatsNewline = true) {
  TerminalCapabilities caps;
  caps.colours = colours;
  caps.autoMargins = true;
  // Must agree with the emulated terminal that receives the bytes, because the writer decides from
  // it whether the last cell can be written without scrolling.
  caps.eatsNewline = eatsNewline;
  caps.clearScreen = "\033[H\033[2J";
  caps.attributesOff = "\033[0m";
  caps.bold = "\033[1m";
  caps.blink = "\033[5m";
  caps.reverse = "\033[7m";
  caps.audibleBell = "\a";
  // The writer counts rows and columns from 0 and the escape sequence counts from 1, so
  // cursorTo(9, 27) gives "10;28".
  caps.cursorTo = [](int row, int column) {
    return "\033[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
  };
  // The same indexed form is used for every colour count, so the emulated terminal has to
  // understand only one way of setting colours.
  caps.foreground = [](int colour) { return "\033[38;5;" + std::to_string(colour) + "m"; };
  caps.background = [](int colour) { return "\033[48;5;" + std::to_string(colour) + "m"; };
  return caps;
}

// What one position of the emulated terminal shows. The glyph is a string because one character
// may take several bytes in UTF-8. On a colour terminal, a cell that was never painted keeps its
// foreground of -1 and so cannot pass for a model cell drawn in real colours.
struct TermCell {
  std::string glyph = " ";
  CellStyle style{-1, -1, false, false, false};  // -1: the terminal's default colours
  bool operator==(const TermCell&) const = default;
};

// GoogleTest finds this function by argument-dependent lookup and uses it when a comparison of
// cells fails, so the message names the glyph and style instead of dumping raw bytes.
void PrintTo(const TermCell& cell, std::ostream* os) {
  *os << '"' << cell.glyph << "\" fg " << cell.style.foreground << " bg " << cell.style.background
      << (cell.style.bold ? " bold" : "") << (cell.style.blink ? " blink" : "")
      << (cell.style.reverse ? " reverse" : "");
}

// Holds the cells row by row, with a cursor counted from 1 and the style that the next character
// will take. The count of scrolls lets a test prove that a drawing never pushed a line off the
// top, which could otherwise go unnoticed once later drawings had covered it.
class FakeTerminal {
 public:
  FakeTerminal(int rows, int columns, bool eatsNewline = true)
      : rows_(rows), columns_(columns), eatsNewline_(eatsNewline) {
    cells_.assign(static_cast<std::size_t>(rows * columns), TermCell{});
  }

  // Splits the bytes into escape sequences, bells and characters. Nothing is kept over from one
  // call to the next, so each call needs complete sequences and complete UTF-8 characters.
  void apply(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      if (bytes[i] == '\033') {
        // H, J and m are the only final letters in the strings of ansi(). The parameters lie
        // between the two opening bytes and that letter: "\033[10;28H" passes on "10;28" and 'H'.
        const std::size_t end = bytes.find_first_of("HJm", i);
        ASSERT_NE(end, std::string_view::npos) << "unfinished sequence";
        control(bytes.substr(i + 2, end - i - 2), bytes[end]);
        i = end + 1;
      } else if (bytes[i] == '\a') {
        ++bells;
        ++i;
      } else {
        std::size_t n = 1;
        // Continuation bytes in UTF-8 have 10 as their top two bits. Taking them together with the
        // lead byte puts a multi-byte character into one cell and moves the cursor by one column
        // only.
        while (i + n < bytes.size() && (static_cast<unsigned char>(bytes[i + n]) & 0xC0) == 0x80) {
          ++n;
        }
        print(std::string(bytes.substr(i, n)));
        i += n;
      }
    }
  }

  // Row and column count from 1 and must lie within the size given to the constructor. With 80
  // columns, row 2 column 1 is index 80.
  const TermCell& at(int row, int column) const {
    return cells_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)];
  }
  int row() const { return row_; }
  int column() const { return column_; }
  int scrolls = 0;
  int bells = 0;

 private:
  void control(std::string_view params, char final) {
    std::vector<int> numbers;
    int value = 0;
    for (char c : params) {
      if (c == ';') {
        numbers.push_back(value);
        value = 0;
      } else {
        value = value * 10 + (c - '0');
      }
    }
    // The last number has no semicolon behind it. Adding it here also means the list is never
    // empty, so reading numbers[0] below is valid even for a sequence without parameters.
    numbers.push_back(value);
    if (final == 'H') {
      row_ = params.empty() ? 1 : numbers[0];
      column_ = params.empty() ? 1 : numbers[1];
      // Addressing the cursor cancels a wrap that is still due; otherwise the next character would
      // land at the start of the following line instead of the addressed cell.
      pending_ = false;
    } else if (final == 'J') {
      // Clearing fills with the current background but leaves the foreground at -1. Such a cell
      // differs from a painted blank, which has foreground 7, so on colour terminals the
      // comparison with the model also proves that the blanks were really painted.
      cells_.assign(cells_.size(), TermCell{" ", {-1, style_.background, false, false, false}});
    } else if (numbers.size() == 3 && numbers[0] == 38) {
      style_.foreground = numbers[2];
    } else if (numbers.size() == 3 && numbers[0] == 48) {
      style_.background = numbers[2];
    } else if (numbers[0] == 0) {
      // The reset drops the colours along with bold, blink and reverse, so the writer has to send
      // its colours again after it.
      style_ = CellStyle{-1, -1, false, false, false};
    } else {
      (numbers[0] == 1 ? style_.bold : numbers[0] == 5 ? style_.blink : style_.reverse) = true;
    }
  }

  // Carries out a wrap left over from the previous character before it stores this one. The scroll
  // therefore happens only if something really follows the last cell.
  void print(const std::string& glyph) {
    if (pending_) {
      pending_ = false;
      column_ = 1;
      newLine();
    }
    cells_[static_cast<std::size_t>((row_ - 1) * columns_ + column_ - 1)] = TermCell{glyph, style_};
    if (column_ < columns_) {
      ++column_;
    } else if (eatsNewline_) {
      // The cursor stays on the last column until another character arrives: after 80 characters
      // on an 80-column line, column() still gives 80.
      pending_ = true;
    } else {
      // This kind of terminal wraps at once, so writing the bottom right cell scrolls the whole
      // screen.
      column_ = 1;
      newLine();
    }
  }

  void newLine() {
    if (row_ < rows_) {
      ++row_;
      return;
    }
    ++scrolls;
    // The top row goes first, and the resize then adds a blank row at the end, which moves every
    // other row up by one.
    cells_.erase(cells_.begin(), cells_.begin() + columns_);
    cells_.resize(static_cast<std::size_t>(rows_ * columns_), TermCell{});
  }

  int rows_;
  int columns_;
  bool eatsNewline_;
  std::vector<TermCell> cells_;
  int row_ = 1;
  int column_ = 1;
  bool pending_ = false;
  CellStyle style_{-1, -1, false, false, false};
};

// Translates a model cell into what the terminal should show for it. A terminal without colours is
// sent none, so its cells keep -1 although cellStyle gives numbers such as 7 and 0.
TermCell shownAs(Cell cell, int colours) {
  CellStyle style = cellStyle(cell.attr, colours);
  if (colours == 0) {
    style.foreground = -1;
    style.background = -1;
  }
  return TermCell{toUtf8(std::string(1, static_cast<char>(cell.ch))), style};
}

// Every cell the terminal shows against the model (line 25 and what lies
// beyond the model blank, white on black), and the cursor. A terminal whose
// last cell cannot be written without scrolling keeps it as cleared.
void expectShows(const FakeTerminal& term,
                 const Screen& model,
                 int rows,
                 int columns,
                 int colours,
                 bool lastCellWritable = true) {
  const Cell blank{' ', makeAttribute(7, 0)};
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= columns; ++c) {
      if (r == rows && c == columns && !lastCellWritable) {
        continue;
      }
      const Cell want = r <= Screen::kTextRows && c <= Screen::kColumns ? model.cell(r, c) : blank;
      ASSERT_EQ(term.at(r, c), shownAs(want, colours)) << "row " << r << " column " << c;
    }
  }
  // The model's cursor may stand on a row the terminal lacks, or in the pending column 81, so it
  // is held to the nearest position the terminal has.
  EXPECT_EQ(term.row(), std::min(model.row(), rows));
  EXPECT_EQ(term.column(), std::min({model.column(), Screen::kColumns, columns}));
}

TEST(TerminalWriterDrawing, FirstDrawingClearsAndPaintsEveryCell) {
  Screen model;
  model.setAttribute(makeAttribute(14, 1));
  for (char c : std::string("HEADING")) {
    model.putChar(static_cast<std::uint8_t>(c));
  }
  model.moveTo(3, 5);
  TerminalWriter writer(ansi(256), 25, 80);
  std::string out;
  writer.draw(model, out);
  // Searching backwards from position 0 can match only at the start, so this tests a prefix. White
  // on black has to come before the clearing, because the terminal fills with the background then
  // in force.
  EXPECT_EQ(out.rfind("\033[0m\033[38;5;7m\033[48;5;0m\033[H\033[2J", 0), 0u) << out;
  FakeTerminal term(25, 80);
  term.apply(out);
  expectShows(term, model, 25, 80, 256);
  EXPECT_EQ(term.scrolls, 0);
}

TEST(TerminalWriterDrawing, ADrawingSendsOnlyTheCellsThatDifferAndTheCursor) {
  Screen model;
  TerminalWriter writer(ansi(256), 25, 80);
  std::string out;
  const auto progress = [&](int i) {
    model.moveTo(10, 10);
    for (char c : "  Reading entry # " + std::to_string(i) + " ") {
      model.putChar(static_cast<std::uint8_t>(c));
    }
    // Leaves the model's cursor at row 11 column 1, which is why each expected string ends with
    // that address.
    model.lineEnd();
    out.clear();
    writer.draw(model, out);
  };
  // The label has 18 characters and starts in column 10, so the number starts in column 28. Going
  // from "9 " to "10 " changes columns 28 and 29, while column 30 was blank already. Going from 10
  // to 11 changes column 29 alone.
  progress(9);
  progress(10);
  // The label and the blank after the number are the same: only the digits go.
  EXPECT_EQ(out, "\033[10;28H10\033[11;1H");
  progress(11);
  EXPECT_EQ(out, "\033[10;29H1\033[11;1H");
  out.clear();
  writer.draw(model, out);
  EXPECT_EQ(out, "") << "nothing changed";
  model.moveTo(5, 1);
  out.clear();
  writer.draw(model, out);
  EXPECT_EQ(out, "\033[5;1H");
}

// Both letters share one attribute, so it is sent once, before the A. Each change starts from a
// full reset, followed by the flags and then the colours. No cursor address follows the B, since
// writing it already left the cursor where the model has it.
TEST(TerminalWriterDrawing, AttributesAreSentWhereTheyChange) {
  const struct {
    int colours;
    Attribute attr;
    std::string expected;
  } cases[] = {
      {256, makeAttribute(14, 1), "\033[0m\033[38;5;11m\033[48;5;4mAB"},
      {8, makeAttribute(14, 1), "\033[0m\033[1m\033[38;5;3m\033[48;5;4mAB"},
      {8, makeAttribute(28, 2), "\033[0m\033[1m\033[5m\033[38;5;1m\033[48;5;2mAB"},
      {0, makeAttribute(0, 7), "\033[0m\033[7mAB"},
      {0, makeAttribute(15, 0), "\033[0m\033[1mAB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.colours << " colours, attribute " << int{c.attr});
    Screen model;
    TerminalWriter writer(ansi(c.colours), 25, 80);
    std::string out;
    writer.draw(model, out);
    model.moveTo(2, 1);
    model.setAttribute(c.attr);
    model.putChar('A');
    model.putChar('B');
    out.clear();
    writer.draw(model, out);
    EXPECT_EQ(out, "\033[2;1H" + c.expected);
  }
}

// Foreground 30 is 16 + 14, blinking yellow, which on 8 colours would be bold and blinking; both
// flags are in the mask, so only the colours 3 on 4 go out. White on black does not count as
// coloured, so the second letter keeps bold and blink even though 7 and 0 are sent.
TEST(TerminalWriterDrawing, NoColourVideoDropsWhatCannotGoWithColours) {
  TerminalCapabilities caps = ansi(8);
  caps.noColourVideo = 32 | 8;  // bold and blink
  Screen model;
  TerminalWriter writer(caps, 25, 80);
  std::string out;
  writer.draw(model, out);
  model.moveTo(2, 1);
  model.setAttribute(makeAttribute(30, 1));  // blinking yellow on blue
  model.putChar('A');
  model.setAttribute(makeAttribute(31, 0));  // blinking bright white on black: no colour
  model.putChar('B');
  out.clear();
  writer.draw(model, out);
  EXPECT_EQ(out,
            "\033[2;1H\033[0m\033[38;5;3m\033[48;5;4mA"
            "\033[0m\033[1m\033[5m\033[38;5;7m\033[48;5;0mB");
}

// The request is made before the x is written to the model, yet the bell follows the x in the
// output. It is used up by that drawing, so the next one is empty.
TEST(TerminalWriterDrawing, BellRingsAtTheEndOfTheDrawing) {
  Screen model;
  TerminalWriter writer(ansi(256), 25, 80);
  std::string out;
  writer.draw(model, out);
  writer.ringBell();
  model.putChar('x');
  out.clear();
  writer.draw(model, out);
  EXPECT_EQ(out, "x\a");
  out.clear();
  writer.draw(model, out);
  EXPECT_EQ(out, "");
}

// Random writing, scrolling, clearing and moving, drawn at random moments,
// on terminals of several sizes and both kinds of right margin: after every
// drawing the terminal shows the model, and it never scrolls by itself.
TEST(TerminalWriterDrawing, AfterEveryDrawingTheTerminalShowsTheModel) {
  const struct {
    int rows;
    int columns;
    bool eatsNewline;
    int colours;
  } terminals[] = {{25, 80, true, 256},
                   {25, 80, false, 8},
                   {30, 100, true, 16},
                   {24, 80, true, 256},
                   {25, 80, true, 0}};
  for (const auto& t : terminals) {
    SCOPED_TRACE(testing::Message() << t.columns << "x" << t.rows << " xenl " << t.eatsNewline
                                    << " colours " << t.colours);
    // The fixed seed gives the same steps on every run and for every terminal in the table, so a
    // failing step number can be reproduced.
    std::mt19937 random(7);
    Screen model;
    TerminalWriter writer(ansi(t.colours, t.eatsNewline), t.rows, t.columns);
    FakeTerminal term(t.rows, t.columns, t.eatsNewline);
    std::string out;
    for (int step = 0; step < 4000; ++step) {
      const auto what = random() % 100;
      if (what < 70) {
        model.putChar(static_cast<std::uint8_t>(random() % 256));
      } else if (what < 80) {
        model.setAttribute(static_cast<Attribute>(random() % 256));
      } else if (what < 88) {
        model.lineEnd();
      } else if (what < 95) {
        // Column 81 is included on purpose: it is the pending position behind a full line, which
        // no terminal here of 80 columns can address.
        model.moveTo(static_cast<int>(random() % 25) + 1, static_cast<int>(random() % 81) + 1);
      } else if (what < 96) {
        model.clear();
      }
      // Draws after about one step in eight, so that a drawing usually has to bring several
      // changes together.
      if (random() % 8 == 0) {
        out.clear();
        writer.draw(model, out);
        term.apply(out);
        expectShows(term, model, t.rows, t.columns, t.colours, t.eatsNewline);
        // The assertion inside expectShows leaves only that function, so the loop has to be
        // stopped here at the first bad step.
        ASSERT_FALSE(testing::Test::HasFailure()) << "step " << step;
      }
    }
    EXPECT_EQ(term.scrolls, 0);
  }
}

TEST(TerminalWriterDrawing, ASmallTerminalShowsANoticeAndTheModelClipped) {
  Screen model;
  for (int r = 1; r <= 24; ++r) {
    model.moveTo(r, 1);
    for (int c = 1; c <= 80; ++c) {
      // Neighbouring cells hold different letters, so text shifted by one row or column would not
      // pass.
      model.putChar(static_cast<std::uint8_t>('A' + (r + c) % 26));
    }
  }
  // Outside a terminal of 20 rows and 60 columns, so the cursor has to end up in its bottom right
  // corner.
  model.moveTo(22, 70);
  TerminalWriter writer(ansi(256), 25, 80);
  std::string out;
  writer.draw(model, out);

  // The terminal created next starts empty, so after this call the writer must not rely on
  // anything it sent before and has to paint every cell at the new size.
  writer.repaint(20, 60);
  FakeTerminal small(20, 60);
  out.clear();
  writer.draw(model, out);
  small.apply(out);
  const std::string notice = "The terminal is 60x20; Meridux needs 80x24.";
  for (int c = 1; c <= 60; ++c) {
    const char expected = c <= static_cast<int>(notice.size()) ? notice[c - 1] : ' ';
    EXPECT_EQ(small.at(1, c).glyph, std::string(1, expected)) << "column " << c;
    // The notice is black on white over the whole first row, including the blanks behind its text.
    EXPECT_EQ(small.at(1, c).style, (CellStyle{0, 7, false, false, false}));
  }
  for (int r = 2; r <= 20; ++r) {
    for (int c = 1; c <= 60; ++c) {
      ASSERT_EQ(small.at(r, c), shownAs(model.cell(r, c), 256)) << r << "," << c;
    }
  }
  EXPECT_EQ(small.row(), 20);
  EXPECT_EQ(small.column(), 60);
  // Changes under the notice wait; those below it are drawn.
  model.moveTo(1, 1);
  model.putChar('#');
  model.moveTo(2, 1);
  model.putChar('#');
  out.clear();
  writer.draw(model, out);
  small.apply(out);
  EXPECT_EQ(small.at(1, 1).glyph, "T");
  EXPECT_EQ(small.at(2, 1).glyph, "#");

  // Back to full size: the model as it is, and no notice.
  writer.repaint(25, 80);
  FakeTerminal full(25, 80);
  out.clear();
  writer.draw(model, out);
  full.apply(out);
  // The # written to row 1 while the notice covered it must now appear, since it was held back and
  // not lost.
  expectShows(full, model, 25, 80, 256);
  // 80x24 shows the whole text area: no notice.
  writer.repaint(24, 80);
  FakeTerminal usual(24, 80);
  out.clear();
  writer.draw(model, out);
  usual.apply(out);
  expectShows(usual, model, 24, 80, 256);
}

// Row 25 is outside the text area, so a character and colours put there in the model must not
// reach the terminal, which shows a white on black blank.
TEST(TerminalWriterDrawing, LineTwentyFiveStaysBlank) {
  Screen model;
  model.moveTo(25, 1);
  model.setAttribute(makeAttribute(14, 1));
  model.putChar('X');
  TerminalWriter writer(ansi(256), 25, 80);
  std::string out;
  writer.draw(model, out);
  FakeTerminal term(25, 80);
  term.apply(out);
  EXPECT_EQ(term.at(25, 1), shownAs(Cell{' ', makeAttribute(7, 0)}, 256));
}

}  // namespace
}  // namespace meridux
