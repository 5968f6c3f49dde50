// Resizing the terminal at the main menu, in a typed field and at a listing's
// page pause: the program survives every size and redraws its screen.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/program_e2e.h"

namespace meridux::e2e {
namespace {

// The first n cells of a captured row; every glyph of the program takes one.
std::string firstCells(const std::string& row, int n) {
  std::size_t end = 0;
  for (int cells = 0; cells < n && end < row.size(); ++cells) {
    ++end;
    while (end < row.size() && (static_cast<unsigned char>(row[end]) & 0xC0) == 0x80) {
      ++end;
    }
  }
  return row.substr(0, end);
}

// A data file of thirty entries, so that the listing of all entries pauses
// after the first twenty-one.
std::string thirtyEntryFile() {
  std::string bytes = "01-10-1990\r\n 0 \r\n 30 \r\n 0 \r\n 30 \r\n";
  for (int i = 1; i <= 30; ++i) {
    const std::string day = (i < 10 ? "0" : "") + std::to_string(i);
    const std::string number = std::to_string(i);
    const std::string name = "PAYEE " + number;
    bytes += "01-" + day + std::string(5 - number.size(), ' ') + number + " " + name +
             std::string(25 - name.size(), ' ') + " A* " + number + ".00\r\n";
  }
  return bytes;
}

class ResizeE2E : public ProgramE2E {
 protected:
  // What the pane must show at a size: the screen as it was, cut to the
  // size, and blanks beyond it; on a terminal too small to show the text
  // area, the notice of the size in the top row.
  static std::vector<std::string> clipped(const std::vector<std::string>& rows,
                                          int width,
                                          int height) {
    std::vector<std::string> out;
    const int shown = std::min(width, 80);
    for (int r = 0; r < height; ++r) {
      std::string row = r < static_cast<int>(rows.size())
                            ? firstCells(rows[static_cast<std::size_t>(r)], shown)
                            : std::string();
      const int cells = r < static_cast<int>(rows.size()) ? shown : 0;
      row += std::string(static_cast<std::size_t>(width - cells), ' ');
      out.push_back(row);
    }
    if (width < 80 || height < 24) {
      const std::string notice = "The terminal is " + std::to_string(width) + "x" +
                                 std::to_string(height) + "; Meridux needs 80x24.";
      out[0] = (notice + std::string(static_cast<std::size_t>(width), ' '))
                   .substr(0, static_cast<std::size_t>(width));
    }
    return out;
  }

  // Takes the pane through every size and rapid toggling, then back to
  // 80x25, where it must show exactly what it showed before.
  void resizeAndCompare() {
    const auto cellsBefore = tmux_->cells();
    const auto rowsBefore = tmux_->rows();
    const auto cursorBefore = tmux_->cursor();
    ASSERT_EQ(rowsBefore.size(), 25u);
    const std::pair<int, int> sizes[] = {{79, 25}, {80, 24}, {1, 1}, {200, 60}};
    for (const auto& [width, height] : sizes) {
      SCOPED_TRACE(testing::Message() << width << "x" << height);
      tmux_->resize(width, height);
      ASSERT_TRUE(tmux_->waitFor([&] { return tmux_->size() == std::make_pair(width, height); }));
      if (width == 1) {
        // Curses cannot write the one cell of a 1x1 terminal (it is the
        // lower right corner, written by inserting before it): only survival
        // counts here, checked below.
        continue;
      }
      const auto expected = clipped(rowsBefore, width, height);
      EXPECT_TRUE(tmux_->waitFor([&] { return tmux_->rows() == expected; })) << tmux_->capture();
      if (width >= 80 && height >= 25) {
        // Room for all of it: colours and cursor as before.
        const auto cells = tmux_->cells();
        ASSERT_GE(cells.size(), 25u);
        for (std::size_t r = 0; r < 25; ++r) {
          ASSERT_GE(cells[r].size(), 80u);
          EXPECT_EQ(std::vector<StyledCell>(cells[r].begin(), cells[r].begin() + 80),
                    cellsBefore[r])
              << "row " << r + 1;
        }
        EXPECT_EQ(tmux_->cursor(), cursorBefore);
      }
    }
    // Sizes changing faster than the program can redraw.
    for (int i = 0; i < 24; ++i) {
      const auto& [width, height] = sizes[i % 4];
      tmux_->resize(width, height);
    }
    tmux_->resize(80, 25);
    EXPECT_TRUE(tmux_->waitFor([&] {
      return tmux_->size() == std::make_pair(80, 25) && tmux_->cells() == cellsBefore &&
             tmux_->cursor() == cursorBefore;
    })) << tmux_->capture();
    EXPECT_FALSE(tmux_->dead());
  }
};

TEST_F(ResizeE2E, MenuFieldAndListingSurviveEverySizeAndRedrawTheSameScreen) {
  std::ofstream(dir_ / "MAINACCT.HOM", std::ios::binary) << thirtyEntryFile();
  start();
  typeSlowly(startSteps() + std::vector<Step>{after(std::string(kChoicePrompt), "b"),
                                              below(" Are you sure? (Y/n)", "y"),
                                              after(std::string(kChoicePrompt), "1")});
  waitForMenu("FILE LOADED", 30);
  {
    SCOPED_TRACE("main menu");
    resizeAndCompare();
  }

  typeSlowly({after(std::string(kChoicePrompt), "a"), after("DATE (MM-DD)? ", "01-05\r"),
              after("? ", "n\r"), after("Name? ", "Gro")});
  ASSERT_TRUE(tmux_->waitFor([&] { return beforeCursor() == "Name? Gro"; })) << tmux_->capture();
  {
    SCOPED_TRACE("typed field");
    resizeAndCompare();
  }
  // The field goes on where it was.
  send("cery\r");
  ASSERT_TRUE(tmux_->waitFor([&] { return beforeCursor() == "Acct? "; })) << tmux_->capture();
  EXPECT_NE(tmux_->capture().find("Name? Grocery\n"), std::string::npos) << tmux_->capture();
  // Not stored: N at the verification, then ENTER at the date.
  typeSlowly({after("Acct? ", "a\r"), after("Subacct? ", "\r"), after("Amount $? ", "1\r"),
              below("Verify (y/n)", "n"), after("DATE (MM-DD)? ", "\r")});
  waitForMenu("FILE LOADED", 30);

  send("j");
  ASSERT_TRUE(tmux_->waitFor([&] {
    return beforeCursor() == kChoicePrompt &&
           tmux_->capture().find("<C>ontinue or return to <M>enu?") != std::string::npos;
  })) << tmux_->capture();
  {
    SCOPED_TRACE("listing");
    resizeAndCompare();
  }
  // The listing goes on with entry 22.
  send("c");
  ASSERT_TRUE(tmux_->waitFor([&] { return beforeCursor() == "<ENTER> to continue? "; }))
      << tmux_->capture();
  EXPECT_EQ(tmux_->rows()[0].substr(0, 16), "01-22   22 PAYEE");
}

}  // namespace
}  // namespace meridux::e2e
