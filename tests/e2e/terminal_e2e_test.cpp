/*
 * Runs a console program inside a tmux pane and checks what the pane then shows: glyphs, colours,
 * cursor, bell, exit status and terminal modes. The fixture keeps the session in tmux_; a test
 * starts the program there, sends keys and polls with waitFor, since the program answers in its
 * own time. Direct reads of the screen rely on an earlier wait having seen the text they need.
 * Where the command is exec'ed, the pane's pid is the program's own; where a shell stays in
 * between, sh writes the pid to a file first.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/pane_test.h"
#include "tests/e2e/tmux_session.h"

namespace meridux::e2e {
namespace {

using namespace std::chrono_literals;

// Palette numbers as the terminal reports them (curses order: red is 1, blue 4).
constexpr int kRed = 1;
constexpr int kBlue = 4;
constexpr int kCyan = 6;
constexpr int kWhite = 7;
constexpr int kBlack = 0;
// A bright colour is its plain number plus 8, so light red is 1 + 8 = 9; the capture parser maps
// SGR 91 to the same number.
constexpr int kLightRed = 9;
constexpr int kLightGreen = 10;
constexpr int kYellow = 11;

const char* const kReady = "Press keys; q ends.";

// Takes a string, not a char, because a glyph such as "─" is several bytes in UTF-8: 20 of them
// are 60 bytes but 20 columns.
std::string repeat(int count, const std::string& text) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    out += text;
  }
  return out;
}

// The rows of the text area that hold something, in order.
std::vector<std::string> filledRows(const TmuxSession& tmux) {
  std::vector<std::string> rows;
  // Blank rows are dropped, so an index into the result equals a row of the pane only while no
  // blank row stands above it.
  for (const auto& row : tmux.rows()) {
    if (!trimRight(row).empty()) {
      rows.push_back(trimRight(row));
    }
  }
  return rows;
}

// Gives an empty string for a blank screen, so a poll may call it before the program has written
// anything.
std::string lastFilledRow(const TmuxSession& tmux) {
  const auto rows = filledRows(tmux);
  return rows.empty() ? std::string() : rows.back();
}

class TerminalE2E : public PaneTest {
 protected:
  TerminalE2E() : PaneTest("MERIDUX_CONSOLE_DEMO", "meridux-e2e") {}

  // The new session is built before the assignment ends the former one; both can live for that
  // moment because each has its own tmux server. A reference from an earlier call dangles
  // afterwards.
  TmuxSession& start(const std::string& command) {
    TmuxSession::Options options;
    options.command = command;
    options.workingDirectory = dir_.string();
    tmux_ = std::make_unique<TmuxSession>(options);
    return *tmux_;
  }
  // With exec the program replaces the pane's shell, so the pane's pid and exit status are the
  // program's. The wait is an EXPECT because a fatal assertion cannot stand in a function that
  // returns a value.
  TmuxSession& startDemo() {
    TmuxSession& tmux = start("exec '" + program_ + "'");
    EXPECT_TRUE(tmux.waitFor(kReady)) << tmux.capture();
    return tmux;
  }
};

TEST_F(TerminalE2E, ScreenShowsGlyphsColoursAndCursor) {
  TmuxSession& tmux = startDemo();
  const auto rows = tmux.rows();
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(trimRight(rows[0]), "CONSOLE DEMO");
  EXPECT_EQ(trimRight(rows[1]), repeat(20, "─") + repeat(5, "█"));
  EXPECT_EQ(trimRight(rows[2]), "BLINK BRIGHT CYAN ON RED");
  EXPECT_EQ(trimRight(rows[3]), "☺♥⌂░▒▓╔═╗\u00a0|");
  EXPECT_EQ(trimRight(rows[4]), kReady);
  EXPECT_EQ(trimRight(rows[24]), "");
  // Column first, then row, both from 0: the ready line is in row 4, so the cursor waits at the
  // start of row 5.
  EXPECT_EQ(tmux.cursor(), std::make_pair(0, 5));

  const auto cells = tmux.cells();
  ASSERT_GE(cells.size(), 4u);
  // The text of row 2 is 24 columns long, so the columns the table names there exist.
  ASSERT_GE(cells[2].size(), 24u);
  const struct {
    int row;
    int column;
    const char* text;
    int foreground;
    int background;
    bool blink;
  } expected[] = {
      {0, 0, "C", kYellow, kBlue, false},  // yellow on blue
      {0, 11, "O", kYellow, kBlue, false},    {1, 0, "─", kWhite, kBlack, false},
      {1, 20, "█", kLightRed, kBlack, false},  // light red, no bold needed
      {2, 0, "B", kRed, kBlack, true},         // colour 20: red, blinking
      {2, 4, "K", kRed, kBlack, true},        {2, 6, "B", kLightGreen, kBlack, false},
      {2, 13, "C", kCyan, kRed, false},  // PC cyan on PC red
      {3, 0, "☺", kWhite, kBlack, false},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(testing::Message() << "row " << e.row << " column " << e.column);
    // The parser makes one cell per character, so a column can index a row as long as no
    // double-width character stands before it.
    const StyledCell& cell =
        cells[static_cast<std::size_t>(e.row)][static_cast<std::size_t>(e.column)];
    EXPECT_EQ(cell.text, e.text);
    EXPECT_EQ(cell.foreground, e.foreground);
    EXPECT_EQ(cell.background, e.background);
    EXPECT_EQ(cell.blink, e.blink);
    // Bright colours have to arrive as palette numbers of their own, not as a dark colour made
    // bold.
    EXPECT_FALSE(cell.bold);
  }
}

TEST_F(TerminalE2E, KeysArriveAsThePcCodes) {
  TmuxSession& tmux = startDemo();
  // An echo with two numbers is an extended key, a zero followed by the PC's second code; a plain
  // character echoes one number.
  const struct {
    std::vector<std::string> keys;
    const char* echo;
  } cases[] = {
      {{"F1"}, "KEY 0 59"},       {{"F10"}, "KEY 0 68"},    {{"F12"}, "KEY 0 134"},
      {{"Home"}, "KEY 0 71"},     {{"End"}, "KEY 0 79"},    {{"PPage"}, "KEY 0 73"},
      {{"NPage"}, "KEY 0 81"},    {{"Up"}, "KEY 0 72"},     {{"Down"}, "KEY 0 80"},
      {{"Left"}, "KEY 0 75"},     {{"Right"}, "KEY 0 77"},  {{"IC"}, "KEY 0 82"},
      {{"DC"}, "KEY 0 83"},       {{"BTab"}, "KEY 0 15"},   {{"C-Left"}, "KEY 0 115"},
      {{"C-Right"}, "KEY 0 116"}, {{"C-End"}, "KEY 0 117"}, {{"C-Home"}, "KEY 0 119"},
      {{"S-F1"}, "KEY 0 84"},     {{"C-F1"}, "KEY 0 94"},   {{"M-F1"}, "KEY 0 104"},
      {{"M-a"}, "KEY 0 30"},      {{"M-z"}, "KEY 0 44"},    {{"Enter"}, "KEY 13"},
      {{"BSpace"}, "KEY 8"},      {{"Tab"}, "KEY 9"},       {{"C-c"}, "KEY 3"},
      {{"C-a"}, "KEY 1"},         {{"Escape"}, "KEY 27"},   {{"A"}, "KEY 65"},
  };
  // Five start rows and 30 echoes outgrow the 25 rows, so each step looks at the last filled row,
  // not at a fixed one. No two echoes in the table are equal, so an old line cannot pass for a new
  // one.
  for (const auto& c : cases) {
    tmux.sendKeys(c.keys);
    EXPECT_TRUE(tmux.waitFor([&] { return lastFilledRow(tmux) == c.echo; }))
        << c.keys[0] << " gave " << lastFilledRow(tmux);
  }
  // These are places in code page 437, not Unicode values: é is U+00E9, or 233, but 130 here.
  const struct {
    const char* text;
    const char* echo;
  } typed[] = {{"é", "KEY 130"}, {"─", "KEY 196"}, {"½", "KEY 171"}};
  for (const auto& t : typed) {
    tmux.sendText(t.text);
    EXPECT_TRUE(tmux.waitFor([&] { return lastFilledRow(tmux) == t.echo; }))
        << t.text << " gave " << lastFilledRow(tmux);
  }
}

TEST_F(TerminalE2E, KeysTypedAheadComeInOrder) {
  TmuxSession& tmux = startDemo();
  // One call sends all six, so later keys can already be queued while the program handles the
  // first.
  tmux.sendKeys({"F1", "Home", "a", "C-Left", "Enter", "x"});
  const std::vector<std::string> expected = {"KEY 0 59",  "KEY 0 71", "KEY 97",
                                             "KEY 0 115", "KEY 13",   "KEY 120"};
  EXPECT_TRUE(tmux.waitFor([&] {
    const auto rows = filledRows(tmux);
    // The size is tested first, since end() - 6 on a shorter vector would point before its
    // beginning.
    return rows.size() >= 6 && std::vector<std::string>(rows.end() - 6, rows.end()) == expected;
  })) << tmux.capture();
}

TEST_F(TerminalE2E, CharacterWithoutACodeIsRefusedWithABeep) {
  TmuxSession& tmux = startDemo();
  // The flag must be off beforehand, or the wait below could be met by an older bell.
  EXPECT_FALSE(tmux.bell());
  tmux.sendText("€");
  EXPECT_TRUE(tmux.waitFor([&] { return tmux.bell(); }));
  // The echo of z shows that the program is past the refused character; five start rows plus this
  // one make the 6 expected below.
  tmux.sendKeys({"z"});
  ASSERT_TRUE(tmux.waitFor("KEY 122"));
  EXPECT_EQ(filledRows(tmux).back(), "KEY 122");
  EXPECT_EQ(filledRows(tmux).size(), 6u) << "the refused character left a line: " << tmux.capture();
}

TEST_F(TerminalE2E, PendingColumnShowsTheCursorInColumnEighty) {
  TmuxSession& tmux = startDemo();
  tmux.sendKeys({"w"});
  ASSERT_TRUE(tmux.waitFor(repeat(80, "=")));
  // Row 5 holds the echo of w and row 6 the 80 signs. The cursor stays in column 79, as the wrap
  // is held back until more is written; an early wrap would show it in row 7.
  EXPECT_EQ(tmux.cursor(), std::make_pair(79, 6));
  // The next item starts the next line.
  tmux.sendKeys({"y"});
  ASSERT_TRUE(tmux.waitFor("KEY 121"));
  EXPECT_EQ(trimRight(tmux.rows()[7]), "KEY 121");
  EXPECT_EQ(tmux.cursor(), std::make_pair(0, 8));
}

TEST_F(TerminalE2E, ResizeClipsAndGrowingBackRedrawsFromTheModel) {
  TmuxSession& tmux = startDemo();
  tmux.sendKeys({"w"});
  ASSERT_TRUE(tmux.waitFor(repeat(80, "=")));
  const auto before = tmux.cells();

  tmux.resize(60, 20);
  ASSERT_TRUE(tmux.waitFor([&] { return tmux.size() == std::make_pair(60, 20); }));
  // The cursor belongs in column 79, which a pane of 60 columns can only show at its last one, 59.
  EXPECT_TRUE(tmux.waitFor([&] { return tmux.cursor() == std::make_pair(59, 6); }))
      << tmux.cursor().first << "," << tmux.cursor().second;
  // Written while small: only the first 60 columns can show.
  tmux.sendKeys({"w"});
  ASSERT_TRUE(tmux.waitFor([&] {
    const auto rows = tmux.rows();
    return rows.size() > 8 && trimRight(rows[8]) == repeat(60, "=");
  })) << tmux.capture();
  EXPECT_EQ(trimRight(tmux.rows()[7]), "KEY 119");

  tmux.resize(80, 25);
  ASSERT_TRUE(tmux.waitFor([&] { return tmux.size() == std::make_pair(80, 25); }));
  // The second row of signs was written with 60 columns in view, so all 80 can only come back from
  // the program's own copy of the screen. The wait for the size alone would not cover this redraw.
  ASSERT_TRUE(tmux.waitFor([&] { return trimRight(tmux.rows()[8]) == repeat(80, "="); }))
      << tmux.capture();
  const auto after = tmux.cells();
  ASSERT_EQ(after.size(), 25u);
  // Rows 0 to 6 were there before the shrinking; rows 7 and 8 were added while small and are
  // checked by text.
  for (std::size_t row = 0; row <= 6; ++row) {
    EXPECT_EQ(after[row], before[row]) << "row " << row;
  }
  EXPECT_EQ(trimRight(tmux.rows()[7]), "KEY 119");
  for (std::size_t row = 9; row < 25; ++row) {
    EXPECT_EQ(trimRight(tmux.rows()[row]), "") << "row " << row;
  }
  EXPECT_EQ(tmux.cursor(), std::make_pair(79, 8));
}

TEST_F(TerminalE2E, QuitEndsCleanly) {
  TmuxSession& tmux = startDemo();
  // 1 means that the pane shows the alternate screen; the 0 after the end proves that the program
  // switched back.
  EXPECT_EQ(tmux.format("#{alternate_on}"), "1");
  tmux.sendKeys({"q"});
  ASSERT_TRUE(tmux.waitFor([&] { return tmux.dead(); }));
  EXPECT_EQ(tmux.deadStatus(), 0);
  EXPECT_EQ(tmux.format("#{alternate_on}"), "0");
}

TEST_F(TerminalE2E, EndOfInputEndsTheProgramInsteadOfSpinning) {
  // Both ways of reading: waiting for a key, and looking in a loop.
  for (const char* mode : {"", " inkey"}) {
    SCOPED_TRACE(mode);
    // Keys come from a separate pseudo-terminal while the pane stays the output, so the input can
    // end with the screen still readable.
    InputTerminal input;
    TmuxSession& tmux = start("exec '" + program_ + "'" + mode + " <" + input.path());
    ASSERT_TRUE(tmux.waitFor(kReady)) << tmux.capture();
    input.write("a");
    ASSERT_TRUE(tmux.waitFor("KEY 97")) << tmux.capture();
    input.close();
    ASSERT_TRUE(tmux.waitFor([&] { return tmux.dead(); }, 5s));
    // Status 3 tells lost input apart from the 0 that q gives.
    EXPECT_EQ(tmux.deadStatus(), 3);
  }
}

TEST_F(TerminalE2E, LookingWithoutWaitingGetsTheKeys) {
  TmuxSession& tmux = start("exec '" + program_ + "' inkey");
  ASSERT_TRUE(tmux.waitFor(kReady));
  tmux.sendKeys({"F1", "x"});
  EXPECT_TRUE(tmux.waitFor([&] {
    const auto rows = filledRows(tmux);
    // The five start rows take indexes 0 to 4, so the echoes of the two keys are rows 5 and 6.
    return rows.size() >= 7 && rows[5] == "KEY 0 59" && rows[6] == "KEY 120";
  })) << tmux.capture();
  // A lone Escape is also the first byte of the sequences function keys send, so this checks that
  // it still comes through as a key.
  tmux.sendKeys({"Escape"});
  EXPECT_TRUE(tmux.waitFor([&] { return lastFilledRow(tmux) == "KEY 27"; })) << tmux.capture();
  tmux.sendKeys({"q"});
  ASSERT_TRUE(tmux.waitFor([&] { return tmux.dead(); }));
  EXPECT_EQ(tmux.deadStatus(), 0);
}

TEST_F(TerminalE2E, WaitingForAKeyUsesNoCpu) {
  TmuxSession& tmux = startDemo();
  const fs::path stat = "/proc/" + std::to_string(tmux.pid()) + "/stat";
  // Sums user and system time. Fields are split at blanks, so the count to 14 and 15 holds while
  // the program's name, field 2, contains none.
  const auto ticks = [&] {
    std::istringstream in(readFileBytes(stat));
    std::string field;
    long total = 0;
    for (int i = 1; i <= 15 && in >> field; ++i) {
      if (i == 14 || i == 15) {  // utime, stime
        total += std::stol(field);
      }
    }
    return total;
  };
  const long start = ticks();
  // A measurement over a span of time, not a wait for the program.
  std::this_thread::sleep_for(1s);
  const long used = ticks() - start;
  // A spinning wait would use about 100 ticks a second.
  EXPECT_LE(used, 5) << "clock ticks used while idle";
}

// A key wait with nothing to do sleeps until something happens: no timer
// wakes it (a resize or a signal would, at once).
TEST_F(TerminalE2E, WaitingForAKeyNeverWakesTheProgram) {
  TmuxSession& tmux = startDemo();
  const fs::path status = "/proc/" + std::to_string(tmux.pid()) + "/status";
  // The kernel raises this count when the process gives up the processor to wait, so one unbroken
  // sleep leaves it unchanged. A missing line gives -1, which fails the check of the first reading
  // and cannot equal it in the second.
  const auto wakeUps = [&] {
    std::istringstream in(readFileBytes(status));
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
        return std::stol(line.substr(line.find(':') + 1));
      }
    }
    return -1L;
  };
  const long before = wakeUps();
  ASSERT_GE(before, 0);
  // A measurement over a span of time, not a wait for the program.
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(wakeUps() - before, 0) << "wake-ups while idle";
  tmux.sendKeys({"a"});
  EXPECT_TRUE(tmux.waitFor("KEY 97"));
}

// Suspended from a shell with job control, the program gives the terminal
// back as it found it; continued, it takes it up again and paints the screen
// it had, and reads keys as before.
TEST_F(TerminalE2E, SuspensionGivesTheTerminalBackAndContinuingRepaintsIt) {
  TmuxSession& tmux = start("exec bash --norc --noprofile -i");
  ASSERT_TRUE(tmux.waitFor([&] { return !lastFilledRow(tmux).empty(); })) << tmux.capture();
  // sh writes its own pid and then execs the program, which keeps that pid; "$0" is the path given
  // after the script. Enter is sent apart, since sendText would type the word.
  tmux.sendText("sh -c 'echo $$ > pid; exec \"$0\"' '" + program_ + "'");
  tmux.sendKeys({"Enter"});
  ASSERT_TRUE(tmux.waitFor(kReady)) << tmux.capture();
  tmux.sendKeys({"w"});
  ASSERT_TRUE(tmux.waitFor(repeat(80, "=")));
  const auto before = tmux.cells();
  const auto cursor = tmux.cursor();
  const int pid = std::stoi(readFileBytes(dir_ / "pid"));

  ASSERT_EQ(kill(pid, SIGTSTP), 0);
  EXPECT_TRUE(tmux.waitFor([&] { return tmux.format("#{alternate_on}") == "0"; }))
      << tmux.capture();
  EXPECT_TRUE(tmux.waitFor("Stopped")) << tmux.capture();

  tmux.sendText("fg");
  tmux.sendKeys({"Enter"});
  EXPECT_TRUE(tmux.waitFor([&] {
    // All three are tested in one poll, because the alternate screen comes on before the repaint
    // is complete.
    return tmux.format("#{alternate_on}") == "1" && tmux.cells() == before &&
           tmux.cursor() == cursor;
  })) << tmux.capture();
  tmux.sendKeys({"a"});
  EXPECT_TRUE(tmux.waitFor([&] { return lastFilledRow(tmux) == "KEY 97"; })) << tmux.capture();
  tmux.sendKeys({"q"});
  EXPECT_TRUE(tmux.waitFor([&] { return tmux.format("#{alternate_on}") == "0"; }));
}

TEST_F(TerminalE2E, FatalSignalRestoresTheTerminal) {
  const struct {
    int signal;
    bool fault;  // a real memory fault in the program rather than a signal sent to it
  } cases[] = {
      {SIGTERM, false}, {SIGHUP, false}, {SIGSEGV, false}, {SIGABRT, false}, {SIGSEGV, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "signal " << c.signal << (c.fault ? " by a fault" : ""));
    // A file left by the previous case would satisfy the wait for "after" too early.
    for (const char* name : {"before", "after", "pid", "status"}) {
      fs::remove(dir_ / name);
    }
    // There is no exec in front of this command: the pane's shell has to outlive the program to
    // record its status and the modes it left.
    TmuxSession& tmux = start("stty -g > before; sh -c 'echo $$ > pid; exec \"$0\"' '" + program_ +
                              "'; echo $? > status; stty -g > after");
    ASSERT_TRUE(tmux.waitFor(kReady)) << tmux.capture();
    EXPECT_EQ(tmux.format("#{alternate_on}"), "1");
    if (c.fault) {
      tmux.sendKeys({"!"});
    } else {
      ASSERT_EQ(kill(std::stoi(readFileBytes(dir_ / "pid")), c.signal), 0);
    }
    // The redirection creates "after" before stty writes to it, so the pane must be dead as well
    // for the file to be complete.
    ASSERT_TRUE(tmux.waitFor([&] { return fs::exists(dir_ / "after") && tmux.dead(); }));
#if !defined(__SANITIZE_ADDRESS__)
    // A sanitizer's own SIGSEGV handler ends the program with its own status.
    EXPECT_EQ(readFileBytes(dir_ / "status"), std::to_string(128 + c.signal) + "\n");
#endif
    // stty -g prints the modes as one line of text, so equal files mean equal modes.
    EXPECT_EQ(readFileBytes(dir_ / "after"), readFileBytes(dir_ / "before"));
    EXPECT_EQ(tmux.format("#{alternate_on}"), "0");
  }
}

}  // namespace
}  // namespace meridux::e2e
