// Start-up, the main menu and exit on the real program in a tmux pane.
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>

#include "tests/e2e/pane_test.h"
#include "tests/e2e/tmux_session.h"

namespace meridux::e2e {
namespace {

const char* const kMenuChoice = "Your choice? -->";
// Palette numbers as the terminal reports them (curses order).
constexpr int kBlue = 4;
constexpr int kYellow = 11;
constexpr int kBrightWhite = 15;

// Formats local time, not UTC, as MM-DD-YYYY; the ten characters and the terminator fit the
// 16-byte buffer.
std::string todayMmDdYyyy() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%m-%d-%Y", &local);
  return text;
}

class MenuE2E : public PaneTest {
 protected:
  MenuE2E() : PaneTest("MERIDUX_BINARY", "meridux-menu-e2e") {}

  // The configuration takes PC colour numbers while the pane reports curses ones, in which red and
  // blue trade places: text 14 is 8 + 6 and shows as 8 + 3 = 11, background 1 shows as 4, and
  // highlight 15 stays 15.
  void writeConfig() const { PaneTest::writeConfig("Menu e2e", 14, 1, 15); }

  void start() {
    TmuxSession::Options options;
    // With exec the program replaces the shell, so the pane's exit status is the program's own.
    options.command = "exec '" + program_ + "'";
    options.workingDirectory = dir_.string();
    tmux_ = std::make_unique<TmuxSession>(options);
  }

  // Rows count from 1 here but from 0 in rows(), so n must lie between 1 and the pane's height.
  // Trailing blanks are cut, and expected texts must have none.
  std::string row(int n) const { return trimRight(tmux_->rows()[static_cast<std::size_t>(n - 1)]); }
};

TEST_F(MenuE2E, EnterAtTheDatePromptShowsTodayOnTheMenuAndXEnds) {
  writeConfig();
  // The date is read before the start and again once the menu is up, so that a run across midnight
  // matches one of the two.
  const std::string before = todayMmDdYyyy();
  start();
  ASSERT_TRUE(tmux_->waitFor("clock/calendar card. ?")) << tmux_->capture();
  tmux_->sendKeys({"Enter"});
  ASSERT_TRUE(tmux_->waitFor(kMenuChoice)) << tmux_->capture();
  const std::string after = todayMmDdYyyy();

  EXPECT_EQ(row(1), "   Meridux   Menu e2e");
  const std::string dateLine = row(3);
  EXPECT_TRUE(dateLine == "System Date: " + before + "         File Date:" ||
              dateLine == "System Date: " + after + "         File Date:")
      << dateLine;
  EXPECT_EQ(row(7), "Status of current data in memory:  FILE EMPTY");
  EXPECT_EQ(row(19), kMenuChoice);
  // The cursor is column then row, both from 0: the 16-character prompt on row 19 leaves it at 16,
  // 18.
  EXPECT_EQ(tmux_->cursor(), std::make_pair(16, 18));

  const auto cells = tmux_->cells();
  EXPECT_EQ(cells[0][3].foreground, kYellow);  // "M" of the title
  EXPECT_EQ(cells[0][3].background, kBlue);
  EXPECT_EQ(cells[4][33].foreground, kBrightWhite);  // the count 0
  EXPECT_EQ(cells[4][33].background, kBlue);

  tmux_->sendText("x");
  ASSERT_TRUE(tmux_->waitFor([&] { return tmux_->dead(); })) << tmux_->capture();
  EXPECT_EQ(tmux_->deadStatus(), 0);
}

TEST_F(MenuE2E, WithoutAConfigurationFileTheReportEndsTheProgram) {
  // No configuration is written first, so the program finds none in its new directory.
  start();
  ASSERT_TRUE(tmux_->waitFor("Hit any key to return to system")) << tmux_->capture();
  EXPECT_NE(tmux_->capture().find("File not found"), std::string::npos) << tmux_->capture();
  EXPECT_EQ(tmux_->capture().find(kMenuChoice), std::string::npos);
  tmux_->sendText("q");
  ASSERT_TRUE(tmux_->waitFor([&] { return tmux_->dead(); })) << tmux_->capture();
  EXPECT_NE(tmux_->deadStatus(), 0);
}

// The terminal's extended keys reach the line editor of a typed field.
TEST_F(MenuE2E, ExtendedKeysEditTheDateField) {
  writeConfig();
  start();
  ASSERT_TRUE(tmux_->waitFor("clock/calendar card. ?")) << tmux_->capture();
  tmux_->sendText("1-15-1990");
  // Home then overwrite; End; Left twice and insert; Delete; Ctrl+Left to
  // the last word's start and overwrite.
  tmux_->sendKeys({"Home"});
  // The field goes from 1-15-1990 to 0-15-1990, then 0-15-19X90 with the insert, 0-15-19X0 after
  // Delete and 0-15-29X0 at the end. The 2 replaces the 1, so insert mode must be off again by
  // then.
  tmux_->sendText("0");
  tmux_->sendKeys({"End", "Left", "Left", "IC"});
  tmux_->sendText("X");
  tmux_->sendKeys({"DC", "C-Left"});
  tmux_->sendText("2");
  ASSERT_TRUE(tmux_->waitFor("? 0-15-29X0")) << tmux_->capture();
  tmux_->sendKeys({"Enter"});
  ASSERT_TRUE(tmux_->waitFor(kMenuChoice)) << tmux_->capture();
  // The edited text is no real date, yet the menu shows it just as typed.
  EXPECT_EQ(row(3), "System Date: 0-15-29X0         File Date:");
}

}  // namespace
}  // namespace meridux::e2e
