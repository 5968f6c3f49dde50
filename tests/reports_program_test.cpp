// The reports through the main menu, headless: the menu's reset between
// commands, the error trap after a printer fault, and the printed jobs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "register/entry_record.h"
#include "tests/support/program_harness.h"

namespace meridux::testing {
namespace {

// Menu scripts run the summary and the lists over three entries, and the tests compare the screen,
// the stored balance and the captured printer output. The fixture's harness is kept between
// runMenu calls within a test, so balances and print jobs add up from command to command, while
// each call starts again at the main menu. The printer fault cases build a fresh harness per run
// instead, since each needs its own failing port and untouched screen.
const std::string kTrapMessage = "Printer not available/ready...<ENTER> for return to menu";
const std::string kMenuChoice = "Your choice? -->";

std::string spaces(std::size_t n) {
  return std::string(n, ' ');
}

// Fixes the fields that these tests do not vary: the second one is empty and the mark is "*".
EntryRecord entry(std::string_view date,
                  std::string_view name,
                  std::string_view account,
                  std::string_view amount) {
  return buildRecord(date, "", name, account, "*", amount);
}

class ReportsProgramTest : public ::testing::Test {
 protected:
  ReportsProgramTest() {
    // The records are numbered from 1 in the order given here, and the fault test fetches them by
    // these numbers.
    h.prepareSession();
    // $ 600.00 and D 300.00 in month 1, A 200.00 in month 2.
    h.addEntries({entry("01-01", "Opening balance", "$", "600.00"),
                  entry("01-05", "Salary", "D", "300.00"), entry("02-01", "Rent", "A", "200.00")});
  }

  std::string line(int row) const { return h.io.line(row); }
  std::string dump() const { return h.io.dump(); }
  // The comparison is exact, so a prompt followed by an echoed key or a wrong-key message does not
  // count as the menu at rest.
  bool atMainMenu() const { return line(19) == kMenuChoice; }

  ProgramHarness h;
};

TEST_F(ReportsProgramTest, SummaryBalanceShowsOnTheMenu) {
  ASSERT_TRUE(h.runMenu("en0{Enter}{Enter}"));
  ASSERT_TRUE(atMainMenu()) << dump();
  // 600.00 + 300.00 - 200.00 gives 700.00.
  EXPECT_EQ(line(9), "Checkbook balance $    700.00   (Updates with E> SUMMARY function)");

  // A month summary stores its balance of 0 too.
  ASSERT_TRUE(h.runMenu("en2{Enter}{Enter}"));
  ASSERT_TRUE(atMainMenu()) << dump();
  // The 700.00 of the first run must be gone, which shows that the month's result overwrote it.
  EXPECT_EQ(line(9), "Checkbook balance $      0.00   (Updates with E> SUMMARY function)");
}

TEST_F(ReportsProgramTest, LowerCaseYAtTheSummaryGoesBackToTheMenu) {
  ASSERT_TRUE(h.runMenu("en0{Enter}y"));
  EXPECT_TRUE(atMainMenu()) << dump();
  EXPECT_EQ(dump().find("REPORT TITLE"), std::string::npos);
}

TEST_F(ReportsProgramTest, PrinterFaultStopsTheCommandAfterTheLastLineShown) {
  struct Case {
    std::string name;
    std::string keys;
    // Counted from 1 over the whole command. In the first case writes 1 to 3 are the prompt's
    // empty lines and 4 is the opening entry, so a failure at 5 leaves four lines on paper while
    // the second entry is already on the screen.
    int failingWrite;
    std::vector<std::string> rows;  // from row 1, the trap's message last
    std::string paper;
  };
  // A listed line is the first 40 columns of the record followed by an amount 13 columns wide,
  // which is why the footer's dashes are 13 long and start after 40 blanks.
  auto listed = [this](int i, std::string_view amount13) {
    return h.session.reg.record(i).substr(0, 40) + std::string(amount13);
  };
  const std::string opening = listed(1, "       600.00");
  const std::string rent = listed(3, "       200.00");
  // Writes 1-3 are the empty lines of the hardcopy prompt.
  const std::vector<Case> cases = {
      {"by account, at the second entry line",
       "hy{Enter}sf*{Enter}",
       5,
       {opening, listed(2, "       300.00"), "", kTrapMessage},
       "\r\n\r\n\r\n" + opening + "\r\n"},
      {"by name, at the footer's dashes",
       "iy{Enter}fr{Enter}",
       5,
       {"Searching for R", "", rent, spaces(40) + "-------------", "", kTrapMessage},
       "\r\n\r\n\r\n" + rent + "\r\n"},
      {"summary, at the line of account A",
       "ey{Enter}0{Enter}",
       7,
       {spaces(33) + "File summary", "", "",
        spaces(19) + "Account A" + spaces(14) + "       200.00", "", kTrapMessage},
       "\r\n\r\n\r\n" + spaces(33) + "File summary\r\n\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case runs twice: without a further key to examine the screen where the trap waits, then
    // with one to see the menu return. The q is used up by the trap; at the menu it would have
    // left a wrong-key message behind the prompt.
    for (const bool keyAfterMessage : {false, true}) {
      ProgramHarness fresh;
      fresh.prepareSession();
      fresh.addEntries({h.session.reg.record(1), h.session.reg.record(2), h.session.reg.record(3)});
      // A marker that differs from the 700.00 these entries add up to, so a balance stored too
      // early would show.
      fresh.session.state.balance = 42.0f;
      fresh.io.printerPort.failFromWrite(c.failingWrite, ErrorCode::OutOfPaper);
      ASSERT_TRUE(fresh.runMenu(c.keys + (keyAfterMessage ? "q" : "")));
      if (keyAfterMessage) {
        EXPECT_EQ(fresh.io.line(19), kMenuChoice) << fresh.io.dump();
        continue;
      }
      const int count = static_cast<int>(c.rows.size());
      for (int k = 0; k < count; ++k) {
        EXPECT_EQ(fresh.io.line(k + 1), c.rows[static_cast<std::size_t>(k)]) << fresh.io.dump();
      }
      // Nothing more was shown: the trap waits right below its message.
      EXPECT_EQ(fresh.io.cursorRow(), count + 1);
      EXPECT_EQ(fresh.io.line(count + 1), "");
      EXPECT_EQ(fresh.io.printerPort.bytes(), c.paper);
      // The summary stopped before it stored its balance.
      EXPECT_EQ(fresh.session.state.balance, 42.0f);
    }
  }
}

TEST_F(ReportsProgramTest, OneJobPerPrintedCommand) {
  ASSERT_TRUE(h.runMenu("hy{Enter}afa{Enter}{Enter}"));
  ASSERT_TRUE(atMainMenu()) << dump();
  EXPECT_EQ(h.io.printerPort.jobs(), 1);
  // The port keeps the bytes of earlier jobs, so the second command must make this total grow.
  const std::size_t first = h.io.printerPort.bytes().size();

  ASSERT_TRUE(h.runMenu("ey{Enter}0{Enter}{Enter}"));
  ASSERT_TRUE(atMainMenu()) << dump();
  EXPECT_EQ(h.io.printerPort.jobs(), 2);
  EXPECT_GT(h.io.printerPort.bytes().size(), first);

  // Without a copy nothing is printed and no job is added.
  ASSERT_TRUE(h.runMenu("j{Enter}in f{Enter}{Enter}"));
  ASSERT_TRUE(atMainMenu()) << dump();
  EXPECT_EQ(h.io.printerPort.jobs(), 2);
}

TEST_F(ReportsProgramTest, EachJobIsTitledWithTheCommandThatPrintedIt) {
  const struct {
    const char* keys;
    const char* title;
  } commands[] = {
      {"gyy{Enter}m1{Enter}{Enter}", "Meridux list by period"},
      {"hy{Enter}afa{Enter}{Enter}", "Meridux list by account"},
      {"iy{Enter}fr{Enter}{Enter}", "Meridux list by name"},
      {"ey{Enter}0{Enter}{Enter}", "Meridux summary"},
  };
  // Grows with each command, so every comparison also checks that the earlier titles are still
  // there and in order.
  std::vector<std::string> titles;
  for (const auto& c : commands) {
    SCOPED_TRACE(c.keys);
    ASSERT_TRUE(h.runMenu(c.keys));
    ASSERT_TRUE(atMainMenu()) << dump();
    titles.push_back(c.title);
    EXPECT_EQ(h.io.printerPort.jobTitles(), titles);
  }
}

TEST_F(ReportsProgramTest, ChartGoesOnIntoTheEntryScreenThenTheMenu) {
  ASSERT_TRUE(h.runMenu("kx"));
  // With three entries in the register, the entry screen opens for number 4.
  EXPECT_EQ(line(1), "ENTRY #  4");
  ASSERT_TRUE(h.runMenu("kx{Enter}"));
  EXPECT_TRUE(atMainMenu()) << dump();
  // {Enter} on the untouched entry screen leaves it without adding a record.
  EXPECT_EQ(h.session.reg.count, 3);
}

}  // namespace
}  // namespace meridux::testing
