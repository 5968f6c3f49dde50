// Whole sessions of the real program in tmux, compared with the screen the
// headless program shows for the same keys: at every stop of the session
// (load, sort, summary, listing pages, save) each cell's glyph, colours and
// attributes and the cursor must be the same, on terminals of 256, 8 and no
// colours, whatever LINES and COLUMNS say, and after a spell on a terminal
// too small for the screen.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/screen.h"
#include "tests/e2e/program_e2e.h"
#include "tests/support/program_harness.h"

namespace meridux::e2e {
namespace {

// Palette numbers as a terminal reports the PC colours 0-7 (curses order:
// red is 1, blue 4).
constexpr int kPalette[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// What a terminal of this many colours shows for a cell of the model. With
// 16 or more the bright colours are colours 8-15; with 8 they are the base
// colour in bold; with none, bright is bold and a coloured background is
// reverse video. Colours 16-31 blink.
StyledCell expectedCell(const Cell& cell, int colours) {
  StyledCell out;
  out.text = toUtf8(std::string(1, static_cast<char>(cell.ch)));
  const int foreground = cell.attr & 15;
  const int background = (cell.attr >> 4) & 7;
  out.blink = (cell.attr & 0x80) != 0;
  if (colours >= 16) {
    out.foreground = kPalette[foreground & 7] + (foreground & 8);
    out.background = kPalette[background];
  } else if (colours >= 8) {
    out.foreground = kPalette[foreground & 7];
    out.background = kPalette[background];
    out.bold = (foreground & 8) != 0;
  } else {
    out.bold = (foreground & 8) != 0;
    out.reverse = background != 0;
  }
  return out;
}

// Whether a cell looks as expected: of a blank only the background (or
// reverse video) can be seen, of anything else the glyph, both colours, bold
// and blink too. Every cell must have been written: tmux leaves out the cells
// at the end of a row that were only erased (as curses did with blanks), so
// that their colours cannot be seen.
bool shows(const StyledCell& shown, const StyledCell& expected) {
  if (expected.text == " " && shown.text == " ") {
    return shown.background == expected.background && shown.reverse == expected.reverse;
  }
  return shown == expected;
}

std::string describe(const StyledCell& c) {
  std::ostringstream out;
  out << '"' << c.text << "\" fg " << c.foreground << " bg " << c.background
      << (c.bold ? " bold" : "") << (c.blink ? " blink" : "") << (c.reverse ? " reverse" : "");
  return out.str();
}

// Sixty entries from December back to January, some of them deposits, so
// that the sort has work to do and the listing has three pages.
std::string registerFile() {
  std::string bytes = "01-10-1990\r\n 125.5 \r\n 1059 \r\n 5 \r\n 60 \r\n";
  for (int i = 1; i <= 60; ++i) {
    const int month = 12 - (i - 1) / 5;
    const int day = 28 - (i - 1) % 5 * 5;
    const bool deposit = i % 12 == 0;
    const std::string date = (month < 10 ? "0" : "") + std::to_string(month) + "-" +
                             (day < 10 ? "0" : "") + std::to_string(day);
    const std::string number = deposit ? std::string(5, ' ') : " " + std::to_string(1000 + i);
    const std::string name = deposit ? "PAYROLL" : "PAYEE " + std::to_string(i);
    const char account = deposit ? 'D' : static_cast<char>('A' + i % 14);
    bytes += date + number + " " + name + std::string(26 - name.size(), ' ') + account + "* " +
             std::to_string(i * 7) + "." + std::to_string(10 + i % 90) + "\r\n";
  }
  return bytes;
}

struct Stop {
  const char* label;
  std::string keys;  // typed once the previous stop is on the pane
};

// The session: the date, load, sort, the file summary, the listing of all
// entries page by page, save, each ending where the program waits.
const std::vector<Stop> kSession = {
    {"date prompt", ""},
    {"main menu", "01-15-1990\r"},
    {"load: are you sure", "b"},
    {"load: which file", "y"},
    {"loaded", "1"},
    {"sorted", "f"},
    {"menu after the sort", "\r"},
    {"summary: hardcopy", "e"},
    {"summary: month", "n"},
    {"summary", "0\r"},
    {"menu after the summary", "\r"},
    {"listing: hardcopy", "j"},
    {"listing, first page", "n"},
    {"listing, second page", "c"},
    {"listing, last page", "c"},
    {"menu after the listing", "\r"},
    {"save: which file", "cy"},
    {"saved", "1"},
};

class PaneE2E : public ProgramE2E {
 protected:
  void SetUp() override {
    ProgramE2E::SetUp();
    if (IsSkipped()) {
      return;
    }
    meridux::testing::ProgramHarness harness;
    // Yellow on blue with light red: bright colours, bold on 8-colour terminals.
    harness.writeConfig("Pane e2e", 14, 1, 12);
    config_ = harness.dir.read("MERIDUX.CFG");
    std::ofstream(dir_ / "MERIDUX.CFG", std::ios::binary) << config_;
    std::ofstream(dir_ / "MAINACCT.HOM", std::ios::binary) << registerFile();
  }

  // The screen of the headless program once it has taken the keys and waits
  // for the next one.
  Screen modelAfter(const std::string& keys) const {
    meridux::testing::ProgramHarness harness;
    harness.dir.write("MERIDUX.CFG", config_);
    harness.dir.write("MAINACCT.HOM", registerFile());
    EXPECT_TRUE(harness.start(keys)) << "the headless program ended";
    return harness.io.console.screen();
  }

  // The first cell or cursor where the pane differs from the model, as far
  // as a terminal of this size shows it; empty when none does. A terminal
  // too small for the text area has the notice of its size in its top row.
  std::string difference(const Screen& model, int colours, int width = 80, int height = 25) const {
    const auto cells = tmux_->cells();
    const bool small = width < 80 || height < 24;
    const std::string notice = "The terminal is " + std::to_string(width) + "x" +
                               std::to_string(height) + "; Meridux needs 80x24.";
    for (int r = 1; r <= std::min(height, 25); ++r) {
      if (static_cast<int>(cells.size()) < r) {
        return "row " + std::to_string(r) + " missing";
      }
      const auto& row = cells[static_cast<std::size_t>(r - 1)];
      for (int c = 1; c <= std::min(width, 80); ++c) {
        if (static_cast<int>(row.size()) < c) {
          return "row " + std::to_string(r) + " ends before column " + std::to_string(c);
        }
        Cell want = r == 25 ? Cell{' ', makeAttribute(7, 0)} : model.cell(r, c);
        if (r == 1 && small) {
          const auto i = static_cast<std::size_t>(c - 1);
          want = Cell{static_cast<std::uint8_t>(i < notice.size() ? notice[i] : ' '),
                      makeAttribute(0, 7)};
        }
        const StyledCell expected = expectedCell(want, colours);
        if (!shows(row[static_cast<std::size_t>(c - 1)], expected)) {
          const StyledCell& shown = row[static_cast<std::size_t>(c - 1)];
          return "row " + std::to_string(r) + " column " + std::to_string(c) + ": " +
                 describe(shown) + " where the screen has " + describe(expected);
        }
      }
    }
    const int row = std::min(model.row(), height);
    const int column = std::min({model.column(), 80, width});
    if (tmux_->cursor() != std::make_pair(column - 1, row - 1)) {
      return "cursor at " + std::to_string(tmux_->cursor().first + 1) + "," +
             std::to_string(tmux_->cursor().second + 1) + " where the screen has " +
             std::to_string(column) + "," + std::to_string(row);
    }
    return {};
  }

  void expectPaneShows(const Screen& model,
                       int colours,
                       const std::string& label,
                       int width = 80,
                       int height = 25) {
    std::string diff;
    const bool same = tmux_->waitFor(
        [&] {
          diff = difference(model, colours, width, height);
          return diff.empty();
        },
        10s);
    EXPECT_TRUE(same) << label << ": " << diff << "\n" << tmux_->capture();
  }

  // Types the session stop by stop, comparing the pane at each.
  void runSession(int colours) {
    std::string typed;
    for (const Stop& stop : kSession) {
      send(stop.keys);
      typed += stop.keys;
      expectPaneShows(modelAfter(typed), colours, stop.label);
      if (::testing::Test::HasFailure()) {
        return;
      }
    }
    send("x");
    EXPECT_TRUE(tmux_->waitFor([&] { return tmux_->dead(); })) << tmux_->capture();
    EXPECT_EQ(tmux_->deadStatus(), 0);
  }

  std::string config_;
};

TEST_F(PaneE2E, EveryStopOfASessionShowsTheScreenOnEveryKindOfTerminal) {
  const struct {
    const char* type;
    int colours;
  } terminals[] = {
      {"tmux-256color", 256}, {"xterm-256color", 256}, {"screen", 8}, {"xterm", 8}, {"vt100", 0},
  };
  for (const auto& t : terminals) {
    SCOPED_TRACE(t.type);
    Launch launch;
    launch.terminalType = t.type;
    start(launch);
    runSession(t.colours);
    fs::remove(dir_ / "MAINACCT.HOM");
    std::ofstream(dir_ / "MAINACCT.HOM", std::ios::binary) << registerFile();
  }
}

TEST_F(PaneE2E, LinesAndColumnsInTheEnvironmentChangeNothing) {
  Launch launch;
  launch.environment.emplace_back("LINES", "10");
  launch.environment.emplace_back("COLUMNS", "20");
  start(launch);
  runSession(256);
}

// While the terminal is too small the notice of its size stands in the top
// row and the program goes on underneath; grown back, the pane shows the
// screen as it is then, with no trace of the notice.
TEST_F(PaneE2E, TooSmallATerminalShowsANoticeUntilItGrowsBack) {
  start();
  send("01-15-1990\rby1");
  const std::string loaded = "01-15-1990\rby1";
  expectPaneShows(modelAfter(loaded), 256, "loaded");

  tmux_->resize(60, 20);
  ASSERT_TRUE(tmux_->waitFor([&] { return tmux_->size() == std::make_pair(60, 20); }));
  expectPaneShows(modelAfter(loaded), 256, "60x20", 60, 20);
  // Work goes on while it is small: the sort, and the prompt after it.
  send("f");
  expectPaneShows(modelAfter(loaded + "f"), 256, "sorted at 60x20", 60, 20);
  tmux_->resize(80, 23);
  ASSERT_TRUE(tmux_->waitFor([&] { return tmux_->size() == std::make_pair(80, 23); }));
  expectPaneShows(modelAfter(loaded + "f"), 256, "80x23", 80, 23);

  tmux_->resize(80, 25);
  ASSERT_TRUE(tmux_->waitFor([&] { return tmux_->size() == std::make_pair(80, 25); }));
  expectPaneShows(modelAfter(loaded + "f"), 256, "grown back");
  send("\r");
  expectPaneShows(modelAfter(loaded + "f\r"), 256, "menu after the sort");
}

}  // namespace
}  // namespace meridux::e2e
