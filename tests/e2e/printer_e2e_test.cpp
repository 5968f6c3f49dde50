// A spooler that never takes the job: the program neither hangs on it nor
// loses entries while it waits. The fake `lp` first on PATH sleeps for an
// hour after noting its pid and its arguments.
#include <signal.h>

#include <chrono>
#include <string>

#include "tests/e2e/program_e2e.h"

namespace meridux::e2e {
namespace {

const std::string kPrinterMessage = "Printer not available/ready...<ENTER> for return to menu";

class PrinterE2E : public ProgramE2E {
 protected:
  void prepare() override {
    ProgramE2E::prepare();
    fs::create_directory(dir_ / "bin");
    const std::string d = dir_.string();
    const fs::path lp = dir_ / "bin" / "lp";
    std::ofstream(lp) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << d << "/lp.args'\n"
                      << "sleep 3600 & echo $! > '" << d << "/sleep.pid'\n"
                      << "echo $$ > '" << d << "/lp.pid'\nwait\n";
    fs::permissions(lp, fs::perms::owner_all);
  }

  // The program with the fake lp first on PATH, on the command line so that
  // no start-up file of the shell can put another in front.
  void startWithHangingLp(const std::string& redirection = "") {
    tmux_.reset();
    TmuxSession::Options options;
    options.command =
        "PATH='" + (dir_ / "bin").string() + "':\"$PATH\" exec '" + program_ + "'" + redirection;
    options.workingDirectory = dir_.string();
    tmux_ = std::make_unique<TmuxSession>(options);
  }

  // From the main menu: H printed, the whole file, account A, and ENTER at
  // the end, so that the menu hands the copy to lp.
  static std::vector<Step> printSteps() {
    return {after(std::string(kChoicePrompt), "h"),
            below("  Hardcopy needed? (Y,n)", "y"),
            below("  Insure printer is ready...<ENTER> to continue", "\r"),
            after(std::string(kChoicePrompt), "a"),
            after(std::string(kChoicePrompt), "f"),
            after("Which account? ", "a\r"),
            below("   Press <ENTER> to continue", "\r")};
  }

  std::string pidOf(const std::string& name) const {
    std::string pid = file(name);
    if (!pid.empty()) {
      pid.pop_back();
    }
    return pid;
  }
  bool lpRunning() const { return exists("lp.pid") && exists("sleep.pid"); }
  void expectLpEnded() const {
    for (const char* name : {"lp.pid", "sleep.pid"}) {
      EXPECT_TRUE(processEnded(std::stoi(pidOf(name)))) << name;
    }
  }
};

TEST_F(PrinterE2E, AStopWhileLpHangsStillRescuesAndEndsWithinTwoSeconds) {
  const struct {
    const char* label;
    Ending ending;
  } cases[] = {
      {"kill-session", Ending::HangUp},     {"kill -TERM", Ending::Terminate},
      {"kill -INT", Ending::Interrupt},     {"kill -QUIT", Ending::Quit},
      {"end of input", Ending::EndOfInput},
  };
  int rescues = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    for (const char* name : {"lp.pid", "sleep.pid", "lp.args"}) {
      fs::remove(dir_ / name);
    }
    if (c.ending == Ending::EndOfInput) {
      startWithHangingLp(" <" + keysThroughTerminal());
    } else {
      startWithHangingLp();
    }
    typeSlowly(startSteps() + entrySteps({{"04-01", "n", "Hardware", "a", "", "9.95"}}) +
               printSteps());
    ASSERT_TRUE(tmux_->waitFor([&] { return lpRunning(); })) << tmux_->capture();
    EXPECT_EQ(file("lp.args"), "-t\nMeridux list by account\n");

    ASSERT_TRUE(end(c.ending));
    expectLpEnded();

    ++rescues;
    char rescue[32];
    std::snprintf(rescue, sizeof rescue, "RESCUE%02d.HOM", rescues);
    EXPECT_EQ(file(rescue), "01-15-1990\r\n 0 \r\n 1 \r\n 0 \r\n 1 \r\n04-01    1 HARDWARE" +
                                std::string(18, ' ') + "A* 9.95\r\n");
  }
}

// The one test that waits the whole limit.
TEST_F(PrinterE2E, ALpThatNeverTakesTheJobIsAPrinterFaultAtThirtySeconds) {
  startWithHangingLp();
  typeSlowly(startSteps() + entrySteps({{"04-02", "n", "Lumber", "a", "", "20"}}) + printSteps());
  ASSERT_TRUE(tmux_->waitFor([&] { return lpRunning(); })) << tmux_->capture();
  const auto begun = std::chrono::steady_clock::now();
  ASSERT_TRUE(tmux_->waitFor(kPrinterMessage, 40s)) << tmux_->capture();
  const auto took = std::chrono::steady_clock::now() - begun;
  EXPECT_GE(took, 29s);
  EXPECT_LT(took, 32s);
  expectLpEnded();
  // The message is the trap's; ENTER gives the menu with the entry kept.
  send("\r");
  waitForMenu("NEW DATA", 1);
  // The program was not left stuck: it still warns and exits as usual.
  send("x");
  ASSERT_TRUE(tmux_->waitFor(" UPDATES & CHANGES WILL BE LOST")) << tmux_->capture();
  send("\r");
  waitForMenu(">>SAVE FILE<<", 1);
  send("x");
  ASSERT_TRUE(tmux_->waitFor([&] { return tmux_->dead(); })) << tmux_->capture();
  EXPECT_EQ(tmux_->deadStatus(), 0);
}

}  // namespace
}  // namespace meridux::e2e
