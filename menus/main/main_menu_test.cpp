#include "menus/main/main_menu.h"

#include <malloc.h>

#include <new>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "console/error_code.h"
#include "menus/control.h"
#include "menus/key_chooser.h"
#include "tests/support/program_harness.h"

namespace meridux {
namespace {

using testing::KeysExhausted;
using testing::ProgramHarness;

// --- The loop, with test commands in place of some keys -------------------

// Raise from inside a command, as a failing command does.
void raiseFileNotFound(Session&) {
  raise(ErrorCode::FileNotFound);
}
void raiseDeviceTimeout(Session&) {
  raise(ErrorCode::DeviceTimeout);
}
void showMenuEarly(Session& s) {
  s.console.printText("half done");
  throw ShowMainMenu{};
}
void askHardcopy(Session& s) {
  KeyChooser(s).askHardcopy();
}

MenuCommands withCommand(char key, Command command) {
  MenuCommands table = mainMenuCommands();
  table[kMainMenuKeys.find(key)] = command;
  return table;
}

bool runWith(ProgramHarness& h, const MenuCommands& table, std::string_view keys) {
  h.io.keys.type(keys);
  try {
    runMainMenu(h.session, table);
    return false;
  } catch (const KeysExhausted&) {
    return true;
  }
}

struct MainMenuLoop : ::testing::Test {
  ProgramHarness h;
  void SetUp() override { h.prepareSession(); }
};

TEST_F(MainMenuLoop, FileNotFoundFromACommandAsksForEnterThenShowsTheMenu) {
  const auto table = withCommand('B', raiseFileNotFound);
  ASSERT_TRUE(runWith(h, table, "B"));
  EXPECT_EQ(h.io.line(19), "Your choice? -->B");
  EXPECT_EQ(h.io.line(20), "Data file not found...<ENTER> to continue");
  EXPECT_EQ(h.io.line(21), "?");

  ProgramHarness again;
  again.prepareSession();
  ASSERT_TRUE(runWith(again, table, "B{Enter}"));
  EXPECT_EQ(again.io.line(19), "Your choice? -->");
  EXPECT_EQ(again.io.line(20), "");
}

TEST_F(MainMenuLoop, PrinterFaultAtTheHardcopyPromptTellsTheUser) {
  const auto table = withCommand('A', askHardcopy);
  h.io.printerPort.failFromWrite(1, ErrorCode::DeviceFault);
  ASSERT_TRUE(runWith(h, table, "AY{Enter}"));
  // The message needed two line ends at the foot of the screen: it scrolled.
  EXPECT_EQ(h.io.line(21), "  Insure printer is ready...<ENTER> to continue");
  EXPECT_EQ(h.io.line(22), "");
  EXPECT_EQ(h.io.line(23), "Printer not available/ready...<ENTER> for return to menu");
  EXPECT_EQ(h.io.cursorRow(), 24);
  EXPECT_EQ(h.session.hardcopy, HardcopyMode::PrinterCopy);

  ProgramHarness again;
  again.prepareSession();
  again.io.printerPort.failFromWrite(1, ErrorCode::DeviceFault);
  ASSERT_TRUE(runWith(again, table, "AY{Enter}x"));
  EXPECT_EQ(again.io.line(19), "Your choice? -->") << again.io.dump();
  EXPECT_EQ(again.session.hardcopy, HardcopyMode::Off);
}

TEST_F(MainMenuLoop, SilentErrorsAndEarlyEndsGoStraightBackToTheMenu) {
  for (auto command : {raiseDeviceTimeout, showMenuEarly}) {
    ProgramHarness run;
    run.prepareSession();
    ASSERT_TRUE(runWith(run, withCommand('E', command), "E"));
    EXPECT_EQ(run.io.line(19), "Your choice? -->") << run.io.dump();
    EXPECT_EQ(run.io.line(20), "");
  }
}

// A command whose allocation fails half-way, after it changed something. (A
// real allocation that large would stop a sanitized build.)
void runOutOfMemory(Session& s) {
  s.state.balance = 99.0f;
  throw std::bad_alloc();
}

TEST_F(MainMenuLoop, RunningOutOfMemoryInACommandEndsAtTheMenu) {
  h.addEntries({"01-05  101 GROCERY MART              A* 25.00"});
  h.session.state.status = StatusText::NewData;
  // The same key again after the failure: the loop goes on as after any error.
  ASSERT_TRUE(runWith(h, withCommand('E', runOutOfMemory), "EE"));
  EXPECT_EQ(h.io.line(19), "Your choice? -->") << h.io.dump();
  EXPECT_EQ(h.io.line(20), "");
  EXPECT_EQ(h.io.line(7), "Status of current data in memory:  NEW DATA");
  EXPECT_EQ(h.session.reg.count, 1);
  // Nothing it did is undone, as with any error condition.
  EXPECT_EQ(h.session.state.balance, 99.0f);
}

// An error raised by the menu's own reset: a printed copy that cannot be
// finished. The trap tells the user; the next showing does not fail again.
TEST_F(MainMenuLoop, PrinterFailureWhileClosingTheCopyIsReportedOnce) {
  auto leaveCopyOpen = [](ProgramHarness& run) {
    run.io.printer.printText("a line left open");
    run.io.printerPort.failFromWrite(1, ErrorCode::OutOfPaper);
  };
  leaveCopyOpen(h);
  ASSERT_TRUE(runWith(h, mainMenuCommands(), ""));
  EXPECT_EQ(h.io.line(2), "Printer not available/ready...<ENTER> for return to menu");

  ProgramHarness again;
  again.prepareSession();
  leaveCopyOpen(again);
  ASSERT_TRUE(runWith(again, mainMenuCommands(), "{Esc}"));
  EXPECT_EQ(again.io.line(19), "Your choice? -->") << again.io.dump();
  EXPECT_EQ(again.io.line(20), "");
  EXPECT_EQ(again.io.printerPort.bytes(), "");
}

TEST_F(MainMenuLoop, TheResetClosesTheCopyAndClearsTheWorkingValues) {
  h.session.hardcopy = HardcopyMode::PrinterCopy;
  h.session.listing.lineCount = 12;
  h.session.listing.listTotal = 5;
  h.session.listing.depositTotal = 7;
  h.session.listing.totalLabel = "Deposits";
  h.session.listing.dateFilter = "01-05";
  h.session.listing.monthFilter = 3;
  h.io.printer.printText("last");
  ASSERT_TRUE(runWith(h, mainMenuCommands(), ""));
  EXPECT_EQ(h.session.hardcopy, HardcopyMode::Off);
  EXPECT_EQ(h.session.listing.lineCount, 0.0f);
  EXPECT_EQ(h.session.listing.listTotal, 0.0f);
  EXPECT_EQ(h.session.listing.depositTotal, 0.0f);
  EXPECT_EQ(h.session.listing.totalLabel, "Debits  ");
  EXPECT_EQ(h.session.listing.dateFilter, "");
  EXPECT_EQ(h.session.listing.monthFilter, 3.0f);
  EXPECT_EQ(h.io.printerPort.bytes(), "last");
  EXPECT_EQ(h.io.printerPort.jobs(), 1);
}

// Stored colours that setColour refuses would fail every showing; the menu
// falls back to white on black instead.
TEST_F(MainMenuLoop, BadStoredColoursFallBackToWhiteOnBlack) {
  const struct { float text, background; } cases[] = {{40, 1}, {14, 16}, {-1, 0}, {14, -0.6f}};
  for (const auto& c : cases) {
    ProgramHarness run;
    run.prepareSession();
    run.session.state.textColour = c.text;
    run.session.state.backgroundColour = c.background;
    ASSERT_TRUE(runWith(run, mainMenuCommands(), ""));
    EXPECT_EQ(run.io.line(19), "Your choice? -->") << c.text << " on " << c.background;
    EXPECT_EQ(run.io.foregroundAt(1, 4), 7);
    EXPECT_EQ(run.io.backgroundAt(1, 4), 0);
    EXPECT_EQ(run.session.state.textColour, 7.0f);
    EXPECT_EQ(run.session.state.backgroundColour, 0.0f);
  }
}

// A printer whose copy can never be closed: the menu must still come up
// rather than cycle through the trap.
class StuckPrinter : public PrinterPort {
 public:
  struct Spinning {};
  void write(std::string_view) override {}
  void closeJob() override {
    if (++closes_ > 100) {
      throw Spinning{};
    }
    raise(ErrorCode::DeviceTimeout);
  }

 private:
  int closes_ = 0;
};

TEST(MainMenuRepeat, AFailureOnEveryShowingDoesNotCycle) {
  ProgramHarness h;
  StuckPrinter port;
  Printer printer(port);
  Session s(h.io.console, printer, h.disk, h.clock);
  s.horizontalRule = std::string(80, '\xC4');
  h.io.keys.type("@{Enter}");
  EXPECT_THROW(runMainMenu(s), KeysExhausted);
  EXPECT_EQ(h.io.line(19), "Your choice? -->");
}

// --- Memory and stack stay flat over many round trips ---------------------

// The keys of a pattern, over and over, then no more.
class RepeatingKeys : public KeySource {
 public:
  RepeatingKeys(std::string_view pattern, long repeats) {
    for (auto& key : testing::parseKeyScript(pattern)) {
      pattern_.push_back(std::move(key));
    }
    left_ = repeats * static_cast<long>(pattern_.size());
  }
  std::string readKey(bool wait) override {
    if (left_ == 0) {
      if (wait) {
        throw KeysExhausted{};
      }
      return {};
    }
    --left_;
    const std::string& key = pattern_[next_];
    next_ = (next_ + 1) % pattern_.size();
    return key;
  }

 private:
  std::vector<std::string> pattern_;
  std::size_t next_ = 0;
  long left_ = 0;
};

struct RoundProbe {
  long rounds = 0;
  long warmUp = 0;
  long total = 0;
  std::set<const void*> frames;
  std::size_t heapAfterWarmUp = 0;
  std::size_t heapAtEnd = 0;
};
RoundProbe* probe = nullptr;

std::size_t heapInUse() {
  return mallinfo2().uordblks;
}

void recordRound(Session&) {
  ++probe->rounds;
  // The same frame every time: nothing nests around the command.
  probe->frames.insert(__builtin_frame_address(0));
  if (probe->rounds == probe->warmUp) {
    probe->heapAfterWarmUp = heapInUse();
  }
  if (probe->rounds == probe->total) {
    probe->heapAtEnd = heapInUse();
  }
}

TEST(MainMenuRoundTrips, HundredThousandShowingsStayFlat) {
  // Per cycle five showings of the menu: a silent error, an early end, a
  // missing file with its field, a wrong key then the probe, and the date.
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer's allocator reports no heap figures and runs the loop
  // forty times slower; its leak check and the frame check still apply.
  constexpr long kCycles = 2000;
#else
  constexpr long kCycles = 20000;
#endif
  RoundProbe p;
  p.warmUp = kCycles / 40;
  p.total = kCycles;
  probe = &p;

  RepeatingKeys keys("BCD{Enter}QA@{Enter}", kCycles);
  testing::NullDisplay display;
  Console console(keys, display);
  testing::CapturedPrinter port;
  Printer printer(port);
  testing::TempDirectory dir;
  PosixDisk disk(dir.path().string());
  FixedClock clock({1990, 1, 15});
  Session s(console, printer, disk, clock);
  s.horizontalRule = std::string(80, '\xC4');

  MenuCommands table = mainMenuCommands();
  table[kMainMenuKeys.find('A')] = recordRound;
  table[kMainMenuKeys.find('B')] = raiseDeviceTimeout;
  table[kMainMenuKeys.find('C')] = showMenuEarly;
  table[kMainMenuKeys.find('D')] = raiseFileNotFound;

  EXPECT_THROW(runMainMenu(s, table), KeysExhausted);
  probe = nullptr;
  EXPECT_EQ(p.rounds, kCycles);
  EXPECT_EQ(p.frames.size(), 1u);
  EXPECT_EQ(s.state.systemDate, "01-15-1990");
  // A leak of even one byte a round would show as tens of kilobytes.
  EXPECT_LE(p.heapAtEnd, p.heapAfterWarmUp + 4096)
      << "heap grew from " << p.heapAfterWarmUp << " to " << p.heapAtEnd;
}

}  // namespace
}  // namespace meridux
