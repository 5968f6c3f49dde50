// The reconciliation's marking screen on a real terminal: marks toggled by
// SPACE, the difference following them, F refused until it is 0.00.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/e2e/tmux_session.h"

namespace meridux::e2e {
namespace {

std::string readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

TEST(ReconcileE2E, MarkUntilTheDifferenceIsZeroThenFinish) {
  const char* binary = std::getenv("MERIDUX_RECONCILE");
  ASSERT_NE(binary, nullptr) << "MERIDUX_RECONCILE is not set";
  ASSERT_TRUE(TmuxSession::available());
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("reconcile-e2e-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string registerBytes =
      "10-31-1996\r\n 0 \r\n 1001 \r\n 0 \r\n 4 \r\n"
      "10-01      OPENING BALANCE           $* 700.29\r\n"
      "10-04 1000 CHECK                     F* 200.00\r\n"
      "10-20      ATM                       M* 300.00\r\n"
      "10-25 1001 GROCER                    F* 42.00\r\n";
  std::ofstream(dir / "OCT.HOM", std::ios::binary) << registerBytes;
  {
    TmuxSession::Options options;
    options.command = std::string("exec ") + binary + " OCT.HOM --balance 200.29 --interactive";
    options.workingDirectory = dir.string();
    TmuxSession tmux(options);
    ASSERT_TRUE(tmux.waitFor("Difference -500.00")) << tmux.capture();

    tmux.sendKeys({"Down", "Space"});
    ASSERT_TRUE(tmux.waitFor("Difference -300.00")) << tmux.capture();
    tmux.sendKeys({"f"});
    ASSERT_TRUE(tmux.waitFor("The difference must be 0.00 to finish.")) << tmux.capture();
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
  EXPECT_EQ(readAll(dir / "OCT.CLR"),
            "R 10-04 1000 CHECK                     F* 200.00\n"
            "R 10-20      ATM                       M* 300.00\n"
            "R #statement 10-20 200.29\n"
            "R #reconciled 2 10-04 1000 CHECK                     F* 200.00\n"
            "R #reconciled 3 10-20      ATM                       M* 300.00\n");
  // The register itself is never written.
  EXPECT_EQ(readAll(dir / "OCT.HOM"), registerBytes);
  std::filesystem::remove_all(dir);
}

TEST(ReconcileE2E, TheExplanationsWindowMarksTheEntryThatMakesTheDifference) {
  const char* binary = std::getenv("MERIDUX_RECONCILE");
  ASSERT_NE(binary, nullptr) << "MERIDUX_RECONCILE is not set";
  ASSERT_TRUE(TmuxSession::available());
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("reconcile-explain-e2e-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "OCT.HOM", std::ios::binary)
      << "10-31-1996\r\n 0 \r\n 1001 \r\n 0 \r\n 4 \r\n"
         "10-01      OPENING BALANCE           $* 700.29\r\n"
         "10-04 1000 CHECK                     F* 200.00\r\n"
         "10-20      ATM                       M* 300.00\r\n"
         "10-25 1001 GROCER                    F* 42.00\r\n";
  {
    TmuxSession::Options options;
    options.command =
        std::string("exec ") + binary + " OCT.HOM --clear 1000 --balance 200.29 --interactive";
    options.workingDirectory = dir.string();
    TmuxSession tmux(options);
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
  EXPECT_EQ(readAll(dir / "OCT.CLR"),
            "R 10-04 1000 CHECK                     F* 200.00\n"
            "R 10-20      ATM                       M* 300.00\n"
            "R #statement 10-20 200.29\n"
            "R #reconciled 2 10-04 1000 CHECK                     F* 200.00\n"
            "R #reconciled 3 10-20      ATM                       M* 300.00\n");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace meridux::e2e
