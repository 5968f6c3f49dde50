// The reconciliation's marking screen on a real terminal: marks toggled by
// SPACE, the difference following them, F refused until it is 0.00.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

#include "tests/e2e/tmux_session.h"

namespace meridux::e2e {
namespace {

// Reads in binary, so the comparisons below see the exact line endings: CR LF in the register, LF
// alone in the marks file.
std::string readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// The October register in a folder of its own, and the marks file that
// finishing its statement at 200.29 leaves.
constexpr std::string_view kRegisterBytes =
    "10-31-1996\r\n 0 \r\n 1001 \r\n 0 \r\n 4 \r\n"
    "10-01      OPENING BALANCE           $* 700.29\r\n"
    "10-04 1000 CHECK                     F* 200.00\r\n"
    "10-20      ATM                       M* 300.00\r\n"
    "10-25 1001 GROCER                    F* 42.00\r\n";
// The opening 700.29 less 200.00 and 300.00 gives the statement's 200.29, so check 1001 stays
// unmarked and has no line here. The 2 and 3 after #reconciled are the entries' places in the
// register, counting the opening balance as 1.
constexpr std::string_view kFinishedMarks =
    "R 10-04 1000 CHECK                     F* 200.00\n"
    "R 10-20      ATM                       M* 300.00\n"
    "R #statement 10-20 200.29\n"
    "R #reconciled 2 10-04 1000 CHECK                     F* 200.00\n"
    "R #reconciled 3 10-20      ATM                       M* 300.00\n";

// Owns the folder for one test. Declare it outside the session's block, so that the session is
// gone before the destructor removes the folder. The process id keeps simultaneous runs apart, the
// name keeps the tests apart.
struct OctoberFolder {
  std::filesystem::path dir;
  explicit OctoberFolder(std::string_view name)
      : dir(std::filesystem::temp_directory_path() /
            (std::string(name) + "-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(dir);
    // The temporary stream closes at the end of this statement, so the register is complete on
    // disk before a session can start.
    std::ofstream(dir / "OCT.HOM", std::ios::binary) << kRegisterBytes;
  }
  ~OctoberFolder() { std::filesystem::remove_all(dir); }

  TmuxSession::Options reconcile(std::string_view arguments) const {
    TmuxSession::Options options;
    // With exec the program replaces the shell, so the pane's exit status is the program's own.
    options.command = std::string("exec ") + std::getenv("MERIDUX_RECONCILE") + " OCT.HOM " +
                      std::string(arguments);
    options.workingDirectory = dir.string();
    return options;
  }
};

TEST(ReconcileE2E, MarkUntilTheDifferenceIsZeroThenFinish) {
  // Must come before reconcile(), which appends this value to a string: a null pointer there would
  // be undefined behaviour.
  ASSERT_NE(std::getenv("MERIDUX_RECONCILE"), nullptr) << "MERIDUX_RECONCILE is not set";
  ASSERT_TRUE(TmuxSession::available());
  const OctoberFolder folder("reconcile-e2e");
  {
    TmuxSession tmux(folder.reconcile("--balance 200.29 --interactive"));
    // Statement less cleared: 200.29 - 700.29 = -500.00, with only the opening balance counted.
    ASSERT_TRUE(tmux.waitFor("Difference -500.00")) << tmux.capture();

    // Marks check 1000: cleared falls to 500.29 and the difference becomes 200.29 - 500.29 =
    // -300.00.
    tmux.sendKeys({"Down", "Space"});
    ASSERT_TRUE(tmux.waitFor("Difference -300.00")) << tmux.capture();
    tmux.sendKeys({"f"});
    ASSERT_TRUE(tmux.waitFor("The difference must be 0.00 to finish.")) << tmux.capture();
    // Checked only after the refusal shows, when F has surely been handled.
    EXPECT_FALSE(tmux.dead());

    // SPACE moved on to the ATM entry: one more marks it.
    tmux.sendKeys({"Space"});
    ASSERT_TRUE(tmux.waitFor("Cleared 200.29   Statement 200.29   Difference 0.00"))
        << tmux.capture();
    EXPECT_NE(tmux.capture().find(" c  10-20      ATM"), std::string::npos) << tmux.capture();
    tmux.sendKeys({"f"});
    ASSERT_TRUE(tmux.waitFor([&] { return tmux.dead(); })) << tmux.capture();
    EXPECT_EQ(tmux.deadStatus(), 0);
  }
  EXPECT_EQ(readAll(folder.dir / "OCT.CLR"), kFinishedMarks);
  // The register itself is never written.
  EXPECT_EQ(readAll(folder.dir / "OCT.HOM"), kRegisterBytes);
}

TEST(ReconcileE2E, TheExplanationsWindowMarksTheEntryThatMakesTheDifference) {
  ASSERT_NE(std::getenv("MERIDUX_RECONCILE"), nullptr) << "MERIDUX_RECONCILE is not set";
  ASSERT_TRUE(TmuxSession::available());
  const OctoberFolder folder("reconcile-explain-e2e");
  {
    // Check 1000 starts out marked by --clear, so only the ATM's 300.00 is left to explain.
    TmuxSession tmux(folder.reconcile("--clear 1000 --balance 200.29 --interactive"));
    ASSERT_TRUE(tmux.waitFor("Difference -300.00")) << tmux.capture();
    tmux.sendKeys({"?"});
    ASSERT_TRUE(tmux.waitFor("Explanations of the difference -300.00")) << tmux.capture();
    EXPECT_NE(tmux.capture().find("not yet marked: @3 10-20 ATM -300.00"), std::string::npos)
        << tmux.capture();
    tmux.sendKeys({"Enter"});
    ASSERT_TRUE(tmux.waitFor("Cleared 200.29   Statement 200.29   Difference 0.00"))
        << tmux.capture();
    EXPECT_EQ(tmux.capture().find("Explanations of"), std::string::npos) << tmux.capture();
    tmux.sendKeys({"f"});
    ASSERT_TRUE(tmux.waitFor([&] { return tmux.dead(); })) << tmux.capture();
    EXPECT_EQ(tmux.deadStatus(), 0);
  }
  // Marks made by option and from the window must leave the same bytes as marks made with SPACE.
  EXPECT_EQ(readAll(folder.dir / "OCT.CLR"), kFinishedMarks);
}

}  // namespace
}  // namespace meridux::e2e
