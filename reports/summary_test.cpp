/*
 * Plays typed keys into showSummary over a small register and compares screen rows, printed bytes
 * and the stored balance with exact text. A test first adds its entries, then runs a key script,
 * then reads the screen; a script that stops early leaves the summary standing, while one with a
 * closing key lets the function return. The line builders fix the columns, so a shifted blank
 * fails as surely as a wrong sum. The balance is checked beside the screen because showing a
 * summary also overwrites it.
 */
#include "reports/summary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports/report_test_fixture.h"

namespace meridux::testing {
namespace {

// Thirteen characters, the full width of the amount column; 16,777,216.00 fills it exactly.
const std::string kZero = "         0.00";
const std::string kPressEnter = "   Press <ENTER> to continue";

// The amount must come already padded to 13 characters, since nothing here pads it. It starts in
// column 43: 19 blanks, 9 characters of label and 14 blanks come before it.
std::string accountLine(char code, std::string_view amount13) {
  return spaces(19) + "Account " + code + spaces(14) + std::string(amount13);
}
// The 15 characters of label and 8 blanks again make 23, so the totals stand under the account
// amounts.
std::string debitsLine(std::string_view amount13) {
  return spaces(19) + "Total debits   " + spaces(8) + std::string(amount13);
}
std::string balanceLine(std::string_view amount13) {
  return spaces(19) + "Checkbook bal  " + spaces(8) + std::string(amount13);
}
const std::string kFileHeading = spaces(33) + "File summary";

class SummaryTest : public ReportTest {
 protected:
  // $ 600.00 and D 300.00 in month 1, A 200.00 in month 2, in date order.
  void addExample() {
    // The balance of these is 600 + 300 - 200 = 700. The $ entry counts in the balance but in no
    // account line, and the D entry is no debit, so total debits are 200.
    h.addEntries({"01-01      OPENING BALANCE           $* 600.00",
                  "01-05    # SALARY                    D* 300.00",
                  "02-01  101 RENT                      A* 200.00"});
  }

  // Rows `first` to first+13 hold the accounts A to N.
  void expectAccounts(int first, const std::vector<std::string>& amounts) {
    for (int k = 0; k < 14; ++k) {
      EXPECT_EQ(line(first + k),
                accountLine(static_cast<char>('A' + k), amounts[static_cast<std::size_t>(k)]))
          << dump();
    }
  }

  // Starts from fourteen zero amounts and replaces the ones given. A code is turned into an index
  // without a check ('D' gives 3), so it must lie from A to N.
  static std::vector<std::string> amounts(std::vector<std::pair<char, std::string>> set) {
    std::vector<std::string> all(14, kZero);
    for (const auto& [code, amount] : set) {
      all[static_cast<std::size_t>(code - 'A')] = amount;
    }
    return all;
  }
};

TEST_F(SummaryTest, AsksForHardcopyAndTheMonth) {
  // The n is taken without Enter, and the keys then run out at the month question, which leaves
  // the prompts on the screen to be read.
  EXPECT_EQ(run(showSummary, "n"), Ended::KeysRanOut);
  EXPECT_EQ(line(1), "Summaries");
  EXPECT_EQ(line(2), "");
  EXPECT_EQ(line(3), "");
  EXPECT_EQ(line(4), "  Hardcopy needed? (Y,n)");
  EXPECT_EQ(line(5), "No");
  EXPECT_EQ(line(6), "Month (0 FOR FILE)?");
}

TEST_F(SummaryTest, FileSummaryScreenLayout) {
  addExample();
  EXPECT_EQ(run(showSummary, "n0{Enter}"), Ended::KeysRanOut);
  EXPECT_EQ(line(1), kFileHeading);
  EXPECT_EQ(line(2), "");
  EXPECT_EQ(line(3), "");
  // The fourteen accounts fill rows 4 to 17, so row 18 is the blank one before the totals.
  expectAccounts(4, amounts({{'A', "       200.00"}, {'D', "       300.00"}}));
  EXPECT_EQ(line(18), "");
  EXPECT_EQ(line(19), debitsLine("       200.00"));
  EXPECT_EQ(line(20), balanceLine("       700.00"));
  EXPECT_EQ(line(21), "");
  EXPECT_EQ(line(22), kPressEnter);
  EXPECT_EQ(h.io.cursorRow(), 23);
  EXPECT_EQ(h.io.cursorColumn(), 1);
  EXPECT_EQ(s().state.balance, 700.0f);
  EXPECT_EQ(printed(), "");
}

TEST_F(SummaryTest, FileSummaryPrintedCopy) {
  addExample();
  // After y comes an Enter of its own, which the n answer does not take. The last Enter closes the
  // summary, hence Returned instead of KeysRanOut.
  EXPECT_EQ(run(showSummary, "y{Enter}0{Enter}{Enter}"), Ended::Returned);
  std::string paper = "\r\n\r\n\r\n" + kFileHeading + "\r\n\r\n\r\n";
  const auto all = amounts({{'A', "       200.00"}, {'D', "       300.00"}});
  for (int k = 0; k < 14; ++k) {
    paper += accountLine(static_cast<char>('A' + k), all[static_cast<std::size_t>(k)]) + "\r\n";
  }
  // The paper ends with two blank lines after the balance; the closing prompt is shown on the
  // screen only.
  paper +=
      "\r\n" + debitsLine("       200.00") + "\r\n" + balanceLine("       700.00") + "\r\n\r\n\r\n";
  EXPECT_EQ(printed(), paper);
  EXPECT_EQ(s().state.balance, 700.0f);
}

TEST_F(SummaryTest, MonthSummaryStoresABalanceOfZero) {
  addExample();
  // A balance other than 0 beforehand proves that the month summary really stores its 0 and does
  // not just leave the old value.
  s().state.balance = 123.0f;
  EXPECT_EQ(run(showSummary, "n2{Enter}"), Ended::KeysRanOut);
  // From column 28: Month, two blanks, 2, two blanks, summary.
  EXPECT_EQ(line(1), spaces(27) + "Month  2  summary");
  expectAccounts(4, amounts({{'A', "       200.00"}}));
  EXPECT_EQ(line(19), debitsLine("       200.00"));
  EXPECT_EQ(line(20), balanceLine(kZero));
  EXPECT_EQ(s().state.balance, 0.0f);
}

TEST_F(SummaryTest, MonthSummaryStopsAtTheFirstLaterMonth) {
  // The month filter relies on date order: the 03-01 entry ends the pass, so the later February
  // entries are not reached. Without the stop A would show 1,010.00 and B 7.00.
  h.addEntries({"01-01      EARLIER                   A* 5",
                "02-01      COUNTED                   A* 10",
                "03-01      LATER                     A* 100",
                "02-02      AFTER THE STOP            A* 1000",
                "02-03      AFTER THE STOP            B* 7"});
  EXPECT_EQ(run(showSummary, "n2{Enter}"), Ended::KeysRanOut);
  expectAccounts(4, amounts({{'A', "        10.00"}}));
  EXPECT_EQ(line(19), debitsLine("        10.00"));
}

TEST_F(SummaryTest, MonthSummaryDoesNotReadAmountsOfOtherMonths) {
  // An amount beyond single precision raises Overflow only when it is read.
  h.addEntries({"01-01      HUGE                      A* 1E50",
                "02-01      RENT                      A* 3"});
  EXPECT_EQ(run(showSummary, "n2{Enter}"), Ended::KeysRanOut);
  expectAccounts(4, amounts({{'A', "         3.00"}}));

  // The counterpart: with month 0 the same kind of entry is read and must raise the error. A
  // second harness keeps the first run's register and screen out of it.
  ProgramHarness fresh;
  fresh.prepareSession();
  fresh.addEntries({"01-01      HUGE                      A* 1E50"});
  fresh.io.keys.type("n0{Enter}");
  try {
    showSummary(fresh.session);
    // Without this line a summary that raised nothing would pass unnoticed.
    ADD_FAILURE() << "no error raised";
  } catch (const ErrorCondition& e) {
    EXPECT_EQ(e.code(), ErrorCode::Overflow);
  }
}

TEST_F(SummaryTest, NegativeMonthHasNoHeadingAndNoBalance) {
  addExample();
  s().state.balance = 55.0f;
  EXPECT_EQ(run(showSummary, "n-1{Enter}"), Ended::KeysRanOut);
  EXPECT_EQ(line(1), "");
  EXPECT_EQ(line(2), "");
  // Without a heading the block starts one row higher, at row 3. Entries of both months are still
  // added up, yet the balance shown and stored is 0, replacing the 55.
  expectAccounts(3, amounts({{'A', "       200.00"}, {'D', "       300.00"}}));
  EXPECT_EQ(line(17), "");
  EXPECT_EQ(line(18), debitsLine("       200.00"));
  EXPECT_EQ(line(19), balanceLine(kZero));
  EXPECT_EQ(line(21), kPressEnter);
  EXPECT_EQ(s().state.balance, 0.0f);
}

TEST_F(SummaryTest, CodesOutsideTheAccountsAddToNothing) {
  // Only the N entry counts: total debits are 1.00, not 111.00, and the balance is 0 - 1 = -1.
  h.addEntries({"01-01      BLANK CODE                 * 50",
                "01-02      UNKNOWN CODE              Z* 60",
                "01-03      SMALL                     N* 1"});
  EXPECT_EQ(run(showSummary, "n0{Enter}"), Ended::KeysRanOut);
  expectAccounts(4, amounts({{'N', "         1.00"}}));
  EXPECT_EQ(line(19), debitsLine("         1.00"));
  EXPECT_EQ(line(20), balanceLine("        -1.00"));
  EXPECT_EQ(s().state.balance, -1.0f);
}

TEST_F(SummaryTest, TotalDebitsIsOneExtendedSumRoundedOnce) {
  // 2^24 + 1 + 9.31E-10 lies just above the midpoint of two floats. Summed
  // in single (or in double, which drops the small part) it falls back to
  // 16,777,216; summed in extended precision it rounds up to 16,777,218.
  h.addEntries({"01-01      BIG                       A* 16777216",
                "01-02      ONE                       B* 1",
                "01-03      TINY                      C* 9.31E-10",
                "01-04      DEPOSIT                   D* 5"});
  // The deposit of 5 must stay out of the debits, or it would hide the rounding being tested.
  EXPECT_EQ(run(showSummary, "n0{Enter}"), Ended::KeysRanOut);
  EXPECT_EQ(line(4), accountLine('A', "16,777,216.00"));
  EXPECT_EQ(line(19), debitsLine("16,777,218.00"));
}

TEST_F(SummaryTest, LowerCaseYGoesBackToTheMenu) {
  addExample();
  EXPECT_EQ(run(showSummary, "n0{Enter}y"), Ended::Returned);
  // No key left over shows that the small y itself was taken as the closing key.
  EXPECT_EQ(h.io.keys.pending(), 0u);
  EXPECT_EQ(dump().find("REPORT TITLE"), std::string::npos);
  EXPECT_EQ(s().hardcopy, HardcopyMode::Off);
}

TEST_F(SummaryTest, CapitalYReprintsOnTheScreenOnlyUnderTheTitleAsTyped) {
  addExample();
  EXPECT_EQ(run(showSummary, "y{Enter}0{Enter}"), Ended::KeysRanOut);
  const std::string paper = printed();
  // An empty copy would make the comparison at the end, paper + paper, hold without proving
  // anything.
  ASSERT_NE(paper, "");

  resetAsMenu();
  h.io.console.clear();
  EXPECT_EQ(run(showSummary, "y{Enter}0{Enter}YMy Title{Enter}"), Ended::KeysRanOut);
  EXPECT_EQ(s().hardcopy, HardcopyMode::ScreenReprint);
  // The title takes row 1 and pushes the whole block down by one row, so the accounts start at row
  // 5 instead of 4.
  EXPECT_EQ(line(1), "My Title");
  EXPECT_EQ(line(2), kFileHeading);
  EXPECT_EQ(line(3), "");
  EXPECT_EQ(line(4), "");
  expectAccounts(5, amounts({{'A', "       200.00"}, {'D', "       300.00"}}));
  EXPECT_EQ(line(19), "");
  EXPECT_EQ(line(20), debitsLine("       200.00"));
  EXPECT_EQ(line(21), balanceLine("       700.00"));
  EXPECT_EQ(line(22), "");
  EXPECT_EQ(line(23), kPressEnter);
  // The second run printed its copy once, the reprint nothing.
  EXPECT_EQ(printed(), paper + paper);
}

TEST_F(SummaryTest, EachCapitalYAsksForATitleAgain) {
  addExample();
  EXPECT_EQ(run(showSummary, "n2{Enter}Yfirst{Enter}Ysecond{Enter}{Enter}"), Ended::Returned);
  EXPECT_EQ(h.io.keys.pending(), 0u);
  // The second title replaces the first in row 1, so each reprint starts on a cleared screen and
  // titles do not pile up.
  EXPECT_EQ(line(1), "second");
  EXPECT_EQ(line(2), spaces(27) + "Month  2  summary");
  EXPECT_EQ(line(21), balanceLine(kZero));
  EXPECT_EQ(printed(), "");
}

}  // namespace
}  // namespace meridux::testing
