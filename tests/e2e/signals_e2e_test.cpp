// Every signal that would end the program: a stop rescues unsaved entries
// and ends the program by that signal; a fault restores the terminal first.
#include <signal.h>

#include <cstring>
#include <string>

#include "tests/e2e/program_e2e.h"

namespace meridux::e2e {
namespace {

// The signals whose default ends a program, other than a fault of its own
// code, and the faults.
constexpr int kStops[] = {SIGTERM, SIGHUP,  SIGINT,    SIGQUIT, SIGUSR1, SIGUSR2,
                          SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF, SIGPWR};
constexpr int kFaults[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT};

class SignalsE2E : public ProgramE2E {
 protected:
  // The command runs in a shell of the pane; no core file is left behind.
  void startCommand(const std::string& command) {
    tmux_.reset();
    TmuxSession::Options options;
    options.command = "ulimit -c 0; " + command;
    options.workingDirectory = dir_.string();
    tmux_ = std::make_unique<TmuxSession>(options);
  }
};

TEST_F(SignalsE2E, AStopSignalWithUnsavedEntriesLeavesARescueAndEndsByIt) {
  // The ones the terminal's own tests and the rescue tests do not send.
  const int signals[] = {SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF, SIGPWR};
  int rescues = 0;
  for (int signal : signals) {
    SCOPED_TRACE(strsignal(signal));
    startCommand("exec '" + program_ + "'");
    const std::string name = "Payee " + std::to_string(signal);
    typeSlowly(startSteps() + entrySteps({{"03-04", "n", name, "a", "", "12.50"}}));
    waitForMenu("NEW DATA", 1);
    const int pid = tmux_->pid();
    ASSERT_EQ(kill(pid, signal), 0);
    ASSERT_TRUE(tmux_->waitFor([&] { return tmux_->dead(); }, 2s)) << tmux_->capture();
    EXPECT_EQ(tmux_->deadSignal(), signal);
    EXPECT_EQ(tmux_->format("#{alternate_on}"), "0");

    ++rescues;
    char rescue[32];
    std::snprintf(rescue, sizeof rescue, "RESCUE%02d.HOM", rescues);
    std::string upper = name;
    for (char& c : upper) {
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    EXPECT_EQ(file(rescue), "01-15-1990\r\n 0 \r\n 1 \r\n 0 \r\n 1 \r\n03-04    1 " + upper +
                                std::string(26 - upper.size(), ' ') + "A* 12.50\r\n");
  }
}

TEST_F(SignalsE2E, EverySignalThatEndsTheProgramRestoresTheTerminal) {
  const char* demo = std::getenv("MERIDUX_CONSOLE_DEMO");
  if (demo == nullptr || !fs::exists(demo)) {
    GTEST_SKIP() << "MERIDUX_CONSOLE_DEMO does not name the console demo";
  }
  std::vector<int> signals(std::begin(kStops), std::end(kStops));
  signals.insert(signals.end(), std::begin(kFaults), std::end(kFaults));
  for (int signal : signals) {
    SCOPED_TRACE(strsignal(signal));
    for (const char* name : {"before", "after", "pid", "status"}) {
      fs::remove(dir_ / name);
    }
    startCommand("stty -g > before; sh -c 'echo $$ > pid; exec \"$0\"' '" + std::string(demo) +
                 "'; echo $? > status; stty -g > after");
    ASSERT_TRUE(tmux_->waitFor("Press keys; q ends.")) << tmux_->capture();
    ASSERT_EQ(tmux_->format("#{alternate_on}"), "1");
    ASSERT_EQ(kill(std::stoi(file("pid")), signal), 0);
    ASSERT_TRUE(tmux_->waitFor([&] { return exists("after") && tmux_->dead(); }))
        << tmux_->capture();
    EXPECT_EQ(file("after"), file("before"));
    EXPECT_EQ(tmux_->format("#{alternate_on}"), "0");
#if defined(__SANITIZE_ADDRESS__)
    // A sanitizer's own handlers for these end the program with its status.
    if (signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE) {
      continue;
    }
#endif
    EXPECT_EQ(file("status"), std::to_string(128 + signal) + "\n");
  }
}

}  // namespace
}  // namespace meridux::e2e
