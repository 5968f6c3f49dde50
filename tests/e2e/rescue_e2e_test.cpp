// Entries typed and not saved when the terminal goes away or the program is
// told to stop: a new rescue file each time, loadable as a special file name.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/program_e2e.h"

namespace meridux::e2e {
namespace {

std::string spaces(std::size_t n) {
  return std::string(n, ' ');
}

class RescueE2E : public ProgramE2E {
 protected:
  // Where the terminal stayed, the program left it as it found it, and says
  // how it ended.
  void expectRestored(Ending ending) {
    if (ending == Ending::HangUp) {
      return;
    }
    ASSERT_TRUE(tmux_->waitFor([&] { return tmux_->dead(); })) << tmux_->capture();
    EXPECT_EQ(tmux_->format("#{alternate_on}"), "0");
    // A signal still ends the program, once the rescue is done; the end of
    // input ends it with status 1.
    if (ending == Ending::Terminate) {
      EXPECT_EQ(tmux_->deadSignal(), SIGTERM);
    } else if (ending == Ending::Interrupt) {
      EXPECT_EQ(tmux_->deadSignal(), SIGINT);
    } else {
      EXPECT_EQ(tmux_->deadStatus(), 1);
    }
  }

  // Loads the file through the special name, saves it again as CHECK.HOM
  // and returns what that wrote.
  std::string reloadAndSave(const std::string& name, int count) {
    keys_.reset();
    start();
    typeSlowly(startSteps() + loadSteps(name));
    waitForMenu("FILE LOADED", count);
    EXPECT_NE(tmux_->capture().find("[" + name + ".HOM]"), std::string::npos) << tmux_->capture();
    typeSlowly(saveSteps("CHECK"));
    waitForMenu("FILE SAVED", count);
    tmux_->sendText("x");
    EXPECT_TRUE(tmux_->waitFor([&] { return tmux_->dead(); })) << tmux_->capture();
    return file("CHECK.HOM");
  }
};

TEST_F(RescueE2E, UnsavedEntriesGoToANewRescueFileThatLoads) {
  const struct {
    const char* label;
    Ending ending;
    std::vector<TypedEntry> entries;
    std::string rescueName;
    std::string expected;  // the rescue file
  } cases[] = {
      {"kill-session",
       Ending::HangUp,
       {{"01-05", "n", "Grocery Mart", "a", "", "25.00"},
        {"01-07", "#", "Paycheck", "d", "", "1200"}},
       "RESCUE01",
       "01-15-1990\r\n 0 \r\n 1 \r\n 1 \r\n 2 \r\n"
       "01-05    1 GROCERY MART" +
           spaces(14) + "A* 25.00\r\n" + "01-07    1 PAYCHECK" + spaces(18) + "D* 1200\r\n"},
      {"kill -TERM",
       Ending::Terminate,
       {{"01-09", "1234", "Rent", "b", "x", "-450.50"}},
       "RESCUE02",
       "01-15-1990\r\n 0 \r\n 1234 \r\n 0 \r\n 1 \r\n"
       "01-09 1234 RENT" +
           spaces(22) + "BX -450.50\r\n"},
      {"end of input",
       Ending::EndOfInput,
       {{"02-01", "n", "Power Co", "c", "e", "61.20"}, {"02-03", "n", "Water", "c", "w", "20"}},
       "RESCUE03",
       "01-15-1990\r\n 0 \r\n 2 \r\n 0 \r\n 2 \r\n"
       "02-01    1 POWER CO" +
           spaces(18) + "CE 61.20\r\n" + "02-03    2 WATER" + spaces(21) + "CW 20\r\n"},
      {"kill -INT",
       Ending::Interrupt,
       {{"02-05", "#", "Refund", "d", "", "15"}},
       "RESCUE04",
       "01-15-1990\r\n 0 \r\n 0 \r\n 1 \r\n 1 \r\n"
       "02-05    1 REFUND" +
           spaces(20) + "D* 15\r\n"},
  };
  // All in one directory: each rescue takes the next name and leaves the
  // earlier ones as they were.
  std::map<std::string, std::string> rescued;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const int count = static_cast<int>(c.entries.size());
    Launch launch;
    if (c.ending == Ending::EndOfInput) {
      launch.redirection = " <" + keysThroughTerminal();
    }
    start(launch);
    typeSlowly(startSteps() + entrySteps(c.entries));
    waitForMenu("NEW DATA", count);
    ASSERT_TRUE(end(c.ending));
    expectRestored(c.ending);

    ASSERT_TRUE(exists(c.rescueName + ".HOM")) << "no rescue file";
    rescued[c.rescueName + ".HOM"] = c.expected;
    for (const auto& [name, bytes] : rescued) {
      EXPECT_EQ(file(name), bytes) << name;
    }
    // Nothing else was left behind, not even a hidden half-written file.
    std::vector<std::string> expectedNames = {"MERIDUX.CFG"};
    for (const auto& [name, bytes] : rescued) {
      expectedNames.push_back(name);
    }
    std::sort(expectedNames.begin(), expectedNames.end());
    EXPECT_EQ(names(), expectedNames);

    EXPECT_EQ(reloadAndSave(c.rescueName, count), c.expected);
    fs::remove(dir_ / "CHECK.HOM");
  }
}

TEST_F(RescueE2E, NothingUnsavedMeansNoRescueFile) {
  const struct {
    const char* label;
    Ending ending;
    bool typeAndSave;
  } cases[] = {
      {"empty register, kill-session", Ending::HangUp, false},
      {"saved entries, kill -TERM", Ending::Terminate, true},
      {"saved entries, kill-session", Ending::HangUp, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    start();
    std::vector<Step> steps = startSteps();
    if (c.typeAndSave) {
      steps = steps + entrySteps({{"03-01", "n", "Bakery", "a", "", "4.50"}}) + saveSteps("KEPT");
    }
    typeSlowly(steps);
    waitForMenu(c.typeAndSave ? "FILE SAVED" : "FILE EMPTY", c.typeAndSave ? 1 : 0);
    ASSERT_TRUE(end(c.ending));
    expectRestored(c.ending);
    const std::vector<std::string> expected =
        c.typeAndSave ? std::vector<std::string>{"KEPT.HOM", "MERIDUX.CFG"}
                      : std::vector<std::string>{"MERIDUX.CFG"};
    EXPECT_EQ(names(), expected);
    fs::remove(dir_ / "KEPT.HOM");
  }
}

// The entries of a data file: dates from December back to January, so that
// the sort has the most work to do.
std::string reversedFile(int count) {
  std::string bytes = "01-10-1990\r\n 0 \r\n 0 \r\n 0 \r\n " + std::to_string(count) + " \r\n";
  for (int i = 1; i <= count; ++i) {
    const int month = 12 - (i - 1) / 75;
    const int day = 28 - ((i - 1) % 75) / 3;
    char date[16];
    std::snprintf(date, sizeof date, "%02d-%02d", month, day);
    const std::string name = "PAYEE " + std::to_string(i);
    bytes += std::string(date) + spaces(6) + name + spaces(26 - name.size()) + "A* 1.00\r\n";
  }
  return bytes;
}

// A stop that comes while a long command runs is taken at the command's next
// wait for a key, so the rescue holds what the command did.
TEST_F(RescueE2E, StopDuringTheSortIsTakenAtItsNextKeyWait) {
  std::ofstream(dir_ / "MAINACCT.HOM", std::ios::binary) << reversedFile(899);
  start();
  typeSlowly(startSteps() + std::vector<Step>{after(std::string(kChoicePrompt), "b"),
                                              below(" Are you sure? (Y/n)", "y"),
                                              after(std::string(kChoicePrompt), "1")});
  waitForMenu("FILE LOADED", 899);
  // The 900th entry is the last: the menu follows it at once.
  std::vector<Step> steps = entrySteps({{"01-02", "n", "Typed", "a", "", "5"}});
  steps.pop_back();
  typeSlowly(steps);
  waitForMenu("NEW DATA", 900);

  send("f");
  ASSERT_TRUE(tmux_->waitFor("Pass no.")) << tmux_->capture();
#if defined(__SANITIZE_ADDRESS__)
  // A sanitized debug build sorts several times slower; the stop still waits
  // for the sort to finish.
  ASSERT_TRUE(end(Ending::Terminate, 30s));
#else
  ASSERT_TRUE(end(Ending::Terminate));
#endif
  expectRestored(Ending::Terminate);

  const std::string rescue = file("RESCUE01.HOM");
  std::vector<std::string> records;
  std::istringstream lines(rescue);
  for (std::string line; std::getline(lines, line);) {
    records.push_back(line);
  }
  ASSERT_EQ(records.size(), 905u);
  EXPECT_EQ(records[4], " 900 \r");
  // Sorted: the typed entry first; equal dates keep their order.
  EXPECT_EQ(records[5], "01-02    1 TYPED" + spaces(21) + "A* 5\r");
  EXPECT_EQ(records[6], "01-04      PAYEE 898" + spaces(17) + "A* 1.00\r");
  EXPECT_EQ(records[904], "12-28      PAYEE 3" + spaces(19) + "A* 1.00\r");
  for (std::size_t i = 6; i < records.size(); ++i) {
    EXPECT_LE(records[i - 1].substr(0, 5), records[i].substr(0, 5)) << "entry " << i - 4;
  }
}

}  // namespace
}  // namespace meridux::e2e
