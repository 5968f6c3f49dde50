/*
 * Checks askSystemDate against a scripted keyboard and a readable screen: each case queues keys,
 * asks once, then looks at the rows or at the stored systemDate. The row tests fix where the long
 * prompt wraps, and the others what is stored for a given answer. A script that runs out of keys
 * throws KeysExhausted, which lets a test inspect a question still waiting for its answer.
 */
#include "menus/main/start_up.h"

#include <gtest/gtest.h>

#include "tests/support/program_harness.h"

namespace meridux {
namespace {

using testing::KeysExhausted;
using testing::ProgramHarness;

constexpr std::string_view kPromptLine =
    "Input system date (MM-DD-YYYY)...<ENTER> key by itself will input date from     ";

TEST(AskSystemDate, PromptFillsOneLineAndTheFieldStartsTheNext) {
  ProgramHarness h;
  h.io.keys.type("{Enter}");
  askSystemDate(h.session);
  EXPECT_EQ(h.io.line(1), "");
  EXPECT_EQ(h.io.line(2), "");
  EXPECT_EQ(h.io.fullLine(3), kPromptLine);
  // The prompt's last 21 characters plus the field's "? " make the 23 read here.
  EXPECT_EQ(h.io.text(4, 1, 23), "clock/calendar card. ? ");
  EXPECT_EQ(h.io.cursorRow(), 5);
  EXPECT_EQ(h.io.cursorColumn(), 1);
  EXPECT_EQ(h.session.state.systemDate, "01-15-1990");
}

// After the menu's echoed key the first line end only ends that line.
TEST(AskSystemDate, AfterAnEchoedKeyOneEmptyLineFollows) {
  ProgramHarness h;
  h.io.console.locate(19, 1);
  h.io.console.printText("Your choice? -->@");
  h.io.keys.type("1/15/90{Enter}");
  askSystemDate(h.session);
  EXPECT_EQ(h.io.line(19), "Your choice? -->@");
  EXPECT_EQ(h.io.line(20), "");
  // The first line end finishes row 19 and the second leaves row 20 blank, so the prompt begins on
  // row 21.
  EXPECT_EQ(h.io.fullLine(21), kPromptLine);
  EXPECT_EQ(h.io.line(22), "clock/calendar card. ? 1/15/90");
  EXPECT_EQ(h.session.state.systemDate, "1/15/90");
}

TEST(AskSystemDate, EnterAloneTakesTheClocksDateAsMmDdYyyy) {
  const struct {
    CalendarDate today;
    const char* expected;
  } cases[] = {
      {{1990, 1, 15}, "01-15-1990"},
      {{2024, 12, 3}, "12-03-2024"},
      {{999, 7, 4}, "07-04-0999"},
  };
  for (const auto& c : cases) {
    ProgramHarness h;
    FixedClock clock(c.today);
    // A second session on the same console, because the harness's own session does not use this
    // case's clock.
    Session s(h.io.console, h.io.printer, h.disk, clock);
    h.io.keys.type("{Enter}");
    askSystemDate(s);
    EXPECT_EQ(s.state.systemDate, c.expected);
  }
}

// No test is made on the answer beyond the text field's own rule.
TEST(AskSystemDate, AnyAcceptedTextBecomesTheDate) {
  const struct {
    const char* keys;
    const char* expected;
  } cases[] = {
      {"1/15/90{Enter}", "1/15/90"},
      {"   tomorrow  {Enter}", "tomorrow"},
      {"\"15, Jan\"{Enter}", "15, Jan"},
      {"15, Jan{Enter}x{Enter}", "x"},  // an unquoted comma is asked again
  };
  for (const auto& c : cases) {
    ProgramHarness h;
    h.io.keys.type(c.keys);
    askSystemDate(h.session);
    EXPECT_EQ(h.session.state.systemDate, c.expected) << c.keys;
    // An empty queue shows that the refused answer in the last case led to a second read, which
    // took the x.
    EXPECT_EQ(h.io.keys.pending(), 0u) << c.keys;
  }
}

TEST(AskSystemDate, ACommaIsRefusedWithRedoFromStart) {
  ProgramHarness h;
  h.io.keys.type("15, Jan{Enter}");
  // The keys end with the refused answer, so the repeated question throws and the screen keeps
  // both rounds.
  EXPECT_THROW(askSystemDate(h.session), KeysExhausted);
  EXPECT_EQ(h.io.line(4), "clock/calendar card. ? 15, Jan");
  EXPECT_EQ(h.io.line(5), "");
  EXPECT_EQ(h.io.line(6), "Redo from start");
  EXPECT_EQ(h.io.fullLine(7), kPromptLine);
}

}  // namespace
}  // namespace meridux
