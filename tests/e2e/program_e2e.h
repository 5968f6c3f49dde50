// The real program in a tmux pane, in a directory of its own with a
// configuration file: typing by steps that wait for each screen, reading the
// files it writes, and watching it end.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/e2e/pane_test.h"
#include "tests/e2e/tmux_session.h"

namespace meridux::e2e {

using namespace std::chrono_literals;

inline constexpr std::string_view kChoicePrompt = "Your choice? -->";
inline constexpr std::string_view kDatePrompt = "clock/calendar card. ? ";
// The system date typed at start-up, which a save writes as the file date.
inline constexpr std::string_view kSystemDate = "01-15-1990";

// One thing to type once the screen is ready for it: the cursor stands right
// after a prompt that begins its row, or at the start of the row below a
// line (the questions answered by one key).
struct Step {
  enum class Wait { After, Below };
  Wait wait;
  std::string text;
  std::string keys;
};

inline Step after(std::string prompt, std::string keys) {
  return {Step::Wait::After, std::move(prompt), std::move(keys)};
}
inline Step below(std::string line, std::string keys) {
  return {Step::Wait::Below, std::move(line), std::move(keys)};
}

// An entry as typed at the entry screen.
struct TypedEntry {
  std::string date;
  std::string number;
  std::string name;
  std::string account;
  std::string subaccount;
  std::string amount;
};

inline std::vector<Step> startSteps() {
  return {after(std::string(kDatePrompt), std::string(kSystemDate) + "\r")};
}

// From the main menu: A, the entries, and ENTER at the next date.
inline std::vector<Step> entrySteps(const std::vector<TypedEntry>& entries) {
  std::vector<Step> steps = {after(std::string(kChoicePrompt), "a")};
  for (const TypedEntry& e : entries) {
    steps.push_back(after("DATE (MM-DD)? ", e.date + "\r"));
    steps.push_back(after("? ", e.number + "\r"));
    steps.push_back(after("Name? ", e.name + "\r"));
    steps.push_back(after("Acct? ", e.account + "\r"));
    steps.push_back(after("Subacct? ", e.subaccount + "\r"));
    steps.push_back(after("Amount $? ", e.amount + "\r"));
    steps.push_back(below("Verify (y/n)", "y"));
  }
  steps.push_back(after("DATE (MM-DD)? ", "\r"));
  return steps;
}

// From the main menu: C, Y, the special name.
inline std::vector<Step> saveSteps(const std::string& name) {
  return {after(std::string(kChoicePrompt), "c"), below(" Are you sure? (Y/n)", "y"),
          after(std::string(kChoicePrompt), "4"),
          after("Special filename (8 char max) -->? ", name + "\r")};
}

// From the main menu: B, Y, the special name.
inline std::vector<Step> loadSteps(const std::string& name) {
  return {after(std::string(kChoicePrompt), "b"), below(" Are you sure? (Y/n)", "y"),
          after(std::string(kChoicePrompt), "4"),
          after("Special filename (8 char max) -->? ", name + "\r")};
}

inline std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// All the keys of the steps, as typed ahead without waiting.
inline std::string keysOf(const std::vector<Step>& steps) {
  std::string keys;
  for (const Step& step : steps) {
    keys += step.keys;
  }
  return keys;
}

// How the program's terminal goes away or the program is stopped.
enum class Ending { HangUp, Terminate, Interrupt, Quit, EndOfInput };

class ProgramE2E : public PaneTest {
 protected:
  ProgramE2E() : PaneTest("MERIDUX_BINARY", "meridux-program-e2e") {}

  void prepare() override { writeConfig("Program e2e", 7, 0, 15); }

  void TearDown() override {
    keys_.reset();
    PaneTest::TearDown();
  }

  struct Launch {
    std::vector<std::pair<std::string, std::string>> environment{{"LANG", "C.UTF-8"},
                                                                 {"LC_ALL", "C.UTF-8"}};
    std::string redirection;   // appended to the command, e.g. " </dev/null"
    std::string before;        // shell commands run first, e.g. "ulimit -f 4; "
    std::string runner;        // a program that runs the program, e.g. "setpriv ... "
    std::string terminalType;  // TERM for the program; empty: tmux's own
    int width = 80;
    int height = 25;
  };

  TmuxSession& start(const Launch& launch) {
    tmux_.reset();
    TmuxSession::Options options;
    // tmux sets TERM itself after the pane's environment.
    const std::string type =
        launch.terminalType.empty() ? std::string() : "TERM='" + launch.terminalType + "' ";
    options.command =
        launch.before + type + "exec " + launch.runner + "'" + program_ + "'" + launch.redirection;
    options.workingDirectory = dir_.string();
    options.environment = launch.environment;
    options.width = launch.width;
    options.height = launch.height;
    tmux_ = std::make_unique<TmuxSession>(options);
    return *tmux_;
  }
  TmuxSession& start() { return start(Launch{}); }

  // The text left of the cursor on its row: as many characters as the
  // cursor's column, each of the program's glyphs taking one cell.
  std::string beforeCursor() const {
    const auto [x, y] = tmux_->cursor();
    const auto rows = tmux_->rows();
    if (y < 0 || static_cast<std::size_t>(y) >= rows.size()) {
      return {};
    }
    const std::string& row = rows[static_cast<std::size_t>(y)];
    std::size_t end = 0;
    for (int cells = 0; cells < x && end < row.size(); ++cells) {
      ++end;
      while (end < row.size() && (static_cast<unsigned char>(row[end]) & 0xC0) == 0x80) {
        ++end;
      }
    }
    return row.substr(0, end);
  }

  bool ready(const Step& step) const {
    if (step.wait == Step::Wait::After) {
      return beforeCursor() == step.text;
    }
    const auto [x, y] = tmux_->cursor();
    const auto rows = tmux_->rows();
    return x == 0 && y >= 1 && static_cast<std::size_t>(y) < rows.size() &&
           trimRight(rows[static_cast<std::size_t>(y - 1)]) == step.text;
  }

  // Keys go to the program's standard input through a terminal of the
  // test's own instead of the pane, so that the test can end that input; the
  // program is started with " <" + the returned name.
  std::string keysThroughTerminal() {
    keys_ = std::make_unique<InputTerminal>();
    return keys_->path();
  }
  void closeKeys() {
    if (keys_) {
      keys_->close();
    }
  }

  void send(const std::string& keys) const {
    if (!keys_) {
      // After "--", so that text beginning with "-" is not read as options.
      tmux_->tmux({"send-keys", "-t", "app", "-l", "--", keys});
      return;
    }
    keys_->write(keys);
  }

  // Types each step once its screen is there.
  void typeSlowly(const std::vector<Step>& steps) {
    for (const Step& step : steps) {
      ASSERT_TRUE(tmux_->waitFor([&] { return ready(step); }))
          << "waiting for \"" << step.text << "\"\n"
          << tmux_->capture();
      send(step.keys);
    }
  }

  // The main menu, waiting for a key, with this status and count.
  bool atMenu(std::string_view status, int count) const {
    const std::string capture = tmux_->capture();
    return beforeCursor() == kChoicePrompt &&
           capture.find("Status of current data in memory:  " + std::string(status)) !=
               std::string::npos &&
           capture.find(" " + std::to_string(count) + "  items in this file") != std::string::npos;
  }
  void waitForMenu(std::string_view status, int count) {
    ASSERT_TRUE(tmux_->waitFor([&] { return atMenu(status, count); }))
        << "waiting for the menu with " << status << " and " << count << " items\n"
        << tmux_->capture();
  }

  // Ends the program as the case says and expects it gone within the limit;
  // false when it is still running a second after that.
  bool end(Ending ending, std::chrono::milliseconds limit = 2s) {
    const int pid = tmux_->pid();
    const auto begun = std::chrono::steady_clock::now();
    switch (ending) {
      case Ending::HangUp:
        // Closes the pane's terminal: the program gets SIGHUP and end of input.
        tmux_->tmux({"kill-session", "-t", "app"});
        break;
      case Ending::Terminate:
        EXPECT_EQ(kill(pid, SIGTERM), 0);
        break;
      case Ending::Interrupt:
        EXPECT_EQ(kill(pid, SIGINT), 0);
        break;
      case Ending::Quit:
        EXPECT_EQ(kill(pid, SIGQUIT), 0);
        break;
      case Ending::EndOfInput:
        closeKeys();
        break;
    }
    const bool ended = tmux_->waitFor([&] { return processEnded(pid); }, limit + 1s);
    const auto took = std::chrono::steady_clock::now() - begun;
    EXPECT_LT(took, limit) << "the program took "
                           << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                           << " ms to end";
    return ended;
  }

  std::string file(const std::string& name) const { return readFileBytes(dir_ / name); }
  bool exists(const std::string& name) const { return fs::exists(dir_ / name); }
  // Every name in the directory, hidden ones included.
  std::vector<std::string> names() const {
    std::vector<std::string> all;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      all.push_back(entry.path().filename().string());
    }
    std::sort(all.begin(), all.end());
    return all;
  }

  std::unique_ptr<InputTerminal> keys_;
};

}  // namespace meridux::e2e
