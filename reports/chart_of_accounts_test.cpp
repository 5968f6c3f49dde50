#include "reports/chart_of_accounts.h"

#include <gtest/gtest.h>

#include <string>

#include "reports/report_test_fixture.h"

namespace meridux::testing {
namespace {

class ChartOfAccountsTest : public ReportTest {};

TEST_F(ChartOfAccountsTest, TwoNamesALineByTheZoneRule) {
  s().accounts.setName('C', "");                        // the letter and dash alone
  s().accounts.setName('E', "Entertainment & Dining");  // ends in column 30
  s().accounts.setName('G', "Grocery");                 // ends on the zone start 15
  s().accounts.setName('K', std::string(50, 'k'));      // ends in column 57
  EXPECT_EQ(run(showChartOfAccounts, ""), Ended::KeysRanOut);
  EXPECT_EQ(line(1), "                          Chart Of Accounts");
  EXPECT_EQ(line(2), "");
  EXPECT_EQ(line(3), "");
  EXPECT_EQ(line(4), "   A - Account A" + spaces(12) + "B - Account B");
  EXPECT_EQ(line(5), "   C - " + spaces(7) + "D - Account D");
  EXPECT_EQ(line(6), "   E - Entertainment & Dining" + spaces(13) + "F - Account F");
  EXPECT_EQ(line(7), "   G - Grocery" + spaces(14) + "H - Account H");
  EXPECT_EQ(line(8), "   I - Account I" + spaces(12) + "J - Account J");
  // Past column 56 the zone move ends the line: the second code starts the next one.
  EXPECT_EQ(line(9), "   K - " + std::string(50, 'k'));
  EXPECT_EQ(line(10), "L - Account L");
  EXPECT_EQ(line(11), "   M - Account M" + spaces(12) + "N - Account N");
  EXPECT_EQ(line(12), "");
  EXPECT_EQ(line(13), "Any key to continue");
  EXPECT_EQ(h.io.cursorRow(), 14);
  EXPECT_EQ(printed(), "");
}

TEST_F(ChartOfAccountsTest, AnyKeyGoesOnIntoTheEntryScreen) {
  EXPECT_EQ(run(showChartOfAccounts, "{Esc}"), Ended::KeysRanOut);
  EXPECT_EQ(line(1), "ENTRY #  1");
  EXPECT_EQ(line(2), "<ENTER> to return to menu");

  // An empty date ends the entry screen, and with it the chart.
  h.io.console.clear();
  const Ended ended = run(showChartOfAccounts, "x{Enter}");
  EXPECT_NE(ended, Ended::KeysRanOut);
  EXPECT_EQ(h.io.keys.pending(), 0u);
  EXPECT_EQ(s().reg.count, 0);
}

TEST_F(ChartOfAccountsTest, FullRegisterEndsRightAfterTheKey) {
  s().reg.count = RegisterCapacity;
  s().reg.nextIndex = RegisterCapacity + 1;
  EXPECT_NE(run(showChartOfAccounts, "x"), Ended::KeysRanOut);
  // The entry screen drew nothing: the chart is still on the screen.
  EXPECT_EQ(line(12), "Any key to continue");
}

}  // namespace
}  // namespace meridux::testing
