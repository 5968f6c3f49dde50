// A printed listing and a printed summary on the real program, with a fake
// `lp` first on PATH that keeps each job it is given in a file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/pane_test.h"
#include "tests/e2e/tmux_session.h"

namespace meridux::e2e {
namespace {

using namespace std::chrono_literals;

const char* const kMenuChoice = "Your choice? -->";
const char* const kPressEnter = "   Press <ENTER> to continue";

std::string spaces(std::size_t n) {
  return std::string(n, ' ');
}

class ReportsE2E : public PaneTest {
 protected:
  ReportsE2E() : PaneTest("MERIDUX_BINARY", "meridux-reports-e2e") {}

  // The fake spooler and the configuration, then the program started.
  void prepare() override {
    fs::create_directory(dir_ / "bin");
    fs::create_directory(dir_ / "jobs");
    // Each job it is handed goes to the next free file job0, job1, ...
    const fs::path lp = dir_ / "bin" / "lp";
    const std::string jobs = (dir_ / "jobs").string();
    std::ofstream(lp) << "#!/bin/sh\ni=0\n"
                      << "while [ -e '" << jobs << "/job'$i ]; do i=$((i+1)); done\n"
                      << "cat > '" << jobs << "/job'$i\n";
    fs::permissions(lp, fs::perms::owner_all);
    writeConfig("Reports e2e", 7, 0, 15);

    TmuxSession::Options options;
    // On the command line, so that no start-up file of the shell can put
    // another PATH in front.
    options.command = "PATH='" + (dir_ / "bin").string() + "':\"$PATH\" exec '" + program_ + "'";
    options.workingDirectory = dir_.string();
    tmux_ = std::make_unique<TmuxSession>(options);
  }

  // Types the text and ENTER, then waits until the next screen's text shows.
  void answer(const std::string& text, const std::string& next) {
    if (!text.empty()) {
      tmux_->sendText(text);
    }
    tmux_->sendKeys({"Enter"});
    ASSERT_TRUE(tmux_->waitFor(next)) << "waiting for " << next << "\n" << tmux_->capture();
  }
  void key(const std::string& k, const std::string& next) {
    tmux_->sendText(k);
    ASSERT_TRUE(tmux_->waitFor(next)) << "waiting for " << next << "\n" << tmux_->capture();
  }
  bool atMenu() const { return trimRight(tmux_->rows()[18]) == kMenuChoice; }
  std::vector<fs::path> jobs() const {
    std::vector<fs::path> all;
    for (int i = 0; fs::exists(dir_ / "jobs" / ("job" + std::to_string(i))); ++i) {
      all.push_back(dir_ / "jobs" / ("job" + std::to_string(i)));
    }
    return all;
  }
};

TEST_F(ReportsE2E, PrintedListingAndSummaryReachTheSpooler) {
  ASSERT_TRUE(tmux_->waitFor("clock/calendar card.")) << tmux_->capture();
  answer("", kMenuChoice);

  // Two entries: a deposit of 300.00 and check 1 of 200.00.
  key("a", "DATE (MM-DD)?");
  answer("01-05", "Enter check #");
  answer("#", "Name?");
  answer("Salary", "Acct?");
  answer("d", "Subacct?");
  answer("", "Amount $?");
  answer("300.00", "Verify (y/n)");
  key("y", "ENTRY #  2");
  answer("01-10", "Enter check #");
  answer("n", "Name?");
  answer("Rent", "Acct?");
  answer("a", "Subacct?");
  answer("", "Amount $?");
  answer("200.00", "Verify (y/n)");
  key("y", "ENTRY #  3");
  answer("", kMenuChoice);

  // H, printed: the whole file, account A.
  key("h", "Hardcopy needed? (Y,n)");
  key("y", "Insure printer is ready");
  tmux_->sendKeys({"Enter"});
  ASSERT_TRUE(tmux_->waitFor("<A>ccount or <S>ubaccount")) << tmux_->capture();
  key("a", "Search entire <F>ile");
  key("f", "Which account?");
  answer("a", kPressEnter);
  const std::string rent = "01-10    1 RENT" + spaces(22) + "A*" + spaces(1) + "       200.00";
  EXPECT_EQ(trimRight(tmux_->rows()[0]), rent);
  answer("", kMenuChoice);
  // The menu closes the copy: one job with exactly the listed lines.
  ASSERT_TRUE(tmux_->waitFor([&] { return jobs().size() == 1; })) << tmux_->capture();
  EXPECT_EQ(readFileBytes(jobs()[0]), "\r\n\r\n\r\n" + rent + "\r\n" + spaces(40) +
                                          "-------------\r\n" + spaces(32) +
                                          "Debits         200.00\r\n\r\n");

  // E, printed: the file summary, whose balance the menu then shows.
  key("e", "Hardcopy needed? (Y,n)");
  key("y", "Insure printer is ready");
  tmux_->sendKeys({"Enter"});
  ASSERT_TRUE(tmux_->waitFor("Month (0 FOR FILE)?")) << tmux_->capture();
  answer("0", kPressEnter);
  EXPECT_EQ(trimRight(tmux_->rows()[19]),
            spaces(19) + "Checkbook bal  " + spaces(8) + "       100.00");
  answer("", kMenuChoice);
  EXPECT_TRUE(atMenu());
  EXPECT_EQ(trimRight(tmux_->rows()[8]),
            "Checkbook balance $    100.00   (Updates with E> SUMMARY function)");
  ASSERT_TRUE(tmux_->waitFor([&] { return jobs().size() == 2; })) << tmux_->capture();
  std::string summary = "\r\n\r\n\r\n" + spaces(33) + "File summary\r\n\r\n\r\n";
  for (char c = 'A'; c <= 'N'; ++c) {
    const std::string amount = c == 'A'   ? "       200.00"
                               : c == 'D' ? "       300.00"
                                          : "         0.00";
    summary += spaces(19) + "Account " + c + spaces(14) + amount + "\r\n";
  }
  summary += "\r\n" + spaces(19) + "Total debits   " + spaces(8) + "       200.00\r\n" +
             spaces(19) + "Checkbook bal  " + spaces(8) + "       100.00\r\n\r\n\r\n";
  EXPECT_EQ(readFileBytes(jobs()[1]), summary);
}

}  // namespace
}  // namespace meridux::e2e
