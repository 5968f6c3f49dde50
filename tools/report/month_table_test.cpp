/*
 * Builds small registers from text lines, runs buildMonthTable on them and compares the result
 * with sums worked by hand. Amounts are Decimal, so totals are compared exactly, with no
 * tolerance. The cases cover the running balance from month to month, the effect of a month range,
 * the differences noted against the summary screen, and entries that cannot be counted. The money
 * text is pinned first because the texts in those differences are written in the same grouped
 * form.
 */
#include "tools/report/month_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tools/export/money_text.h"
#include "tools/export/testing/journal_fixture.h"

namespace meridux::report {
using exporter::centsText;
using exporter::groupedCents;
using exporter::testing::registerOf;
namespace {

// EXPECT records a bad literal without stopping the test. ASSERT could not be used here, since it
// needs a function that returns void.
Decimal dec(std::string_view text) {
  Decimal d;
  EXPECT_TRUE(Decimal::parse(text, d)) << text;
  return d;
}

// The code must be a letter of the account range: 'F' gives index 5, while '$' would index outside
// the accounts. The reference is into m and lives no longer than m.
const Decimal& account(const MonthFigures& m, char code) {
  return m.accounts[static_cast<std::size_t>(code - 'A')];
}

TEST(MoneyTextTest, CentsRoundHalfAwayFromZeroAndGroupThousands) {
  struct Case {
    const char* value;
    const char* cents;
    const char* grouped;
  };
  // The edge cases are a negative that rounds to zero and loses its sign (-0.004), a carry through
  // every digit (99.995 to 100.00), and six whole digits, which take one comma and none after the
  // minus.
  const Case cases[] = {
      {"0", "0.00", "0.00"},
      {"0.005", "0.01", "0.01"},
      {"-0.005", "-0.01", "-0.01"},
      {"-0.004", "0.00", "0.00"},
      {"1234.567", "1234.57", "1,234.57"},
      {"-999999.994", "-999999.99", "-999,999.99"},
      {"1000000", "1000000.00", "1,000,000.00"},
      {"99.995", "100.00", "100.00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(centsText(dec(c.value)), c.cents) << c.value;
    EXPECT_EQ(groupedCents(dec(c.value)), c.grouped) << c.value;
  }
}

TEST(MonthTableTest, AddsEachMonthByAccountWithARunningBalance) {
  const auto reg = registerOf({
      "01-01      OPENING BALANCE           $* 1000.00",
      "01-02    1 PAYROLL                   D* 2150.00",
      "01-03  101 CORNER GROCERY            F* 84.37",
      "01-05  102 CITY POWER                AU 96.12",
      "03-09  103 FILLING STATION           B* 41.50",
      "03-12  104 DR. ADAMS                 H* 65.00",
      "03-16    2 PAYROLL                   D* 2150.00",
  });
  const MonthTable t = buildMonthTable(*reg, std::nullopt);
  ASSERT_EQ(t.months.size(), 2u);  // February has no entry
  const MonthFigures& jan = t.months[0];
  const MonthFigures& mar = t.months[1];
  EXPECT_EQ(jan.month, 1);
  EXPECT_EQ(mar.month, 3);
  // The opening balance is one of the four: it counts as an entry although no account holds it.
  EXPECT_EQ(jan.entries, 4);
  EXPECT_EQ(account(jan, 'F'), dec("84.37"));
  EXPECT_EQ(account(jan, 'A'), dec("96.12"));
  // 84.37 + 96.12 = 180.49 spent, and 2150.00 - 180.49 = 1969.51 net; the opening 1000.00 then
  // makes the balance 2969.51.
  EXPECT_EQ(jan.spent, dec("180.49"));
  EXPECT_EQ(jan.deposits, dec("2150.00"));
  EXPECT_EQ(jan.net, dec("1969.51"));
  // The balance entry counts in the balance but in no account.
  EXPECT_EQ(jan.balance, dec("2969.51"));
  EXPECT_EQ(mar.spent, dec("106.50"));
  // Carried over from January: 2969.51 + 2150.00 - 106.50 = 5013.01.
  EXPECT_EQ(mar.balance, dec("5013.01"));
  EXPECT_TRUE(t.differences.empty());
}

TEST(MonthTableTest, ARangeShowsEveryMonthOfItEmptyOnesToo) {
  const auto reg = registerOf({
      "01-02    1 PAYROLL                   D* 100.00",
      "05-03  101 GROCER                    F* 10.00",
  });
  // Both ends belong to the range, so 2 to 4 gives three months. May's 10.00 lies after it and
  // must not reach any balance shown.
  const MonthTable t = buildMonthTable(*reg, MonthRange{2, 4});
  ASSERT_EQ(t.months.size(), 3u);
  for (const MonthFigures& m : t.months) {
    EXPECT_EQ(m.entries, 0);
    EXPECT_TRUE(m.spent.isZero());
    // January's deposit stands in the balance of every later month.
    EXPECT_EQ(m.balance, dec("100.00")) << m.month;
  }
}

TEST(MonthTableTest, NotesWhereTheSummaryScreenShowsAMonthOtherwise) {
  // 16777216 + 1 + 1 in single precision stays 16777216.
  const auto reg = registerOf({
      "02-01      BIG                       A* 16777216",
      "02-02      ONE                       A* 1",
      "02-03      ONE                       A* 1",
  });
  const MonthTable t = buildMonthTable(*reg, std::nullopt);
  ASSERT_EQ(t.months.size(), 1u);
  // From 2^24 = 16777216 on, neighbouring floats are 2 apart, so each added 1 is a tie that rounds
  // back to the even value. The decimal sum keeps both.
  EXPECT_EQ(account(t.months[0], 'A'), dec("16777218"));
  // The account comes first, then the total of the month, which is off by the same 2.00.
  ASSERT_EQ(t.differences.size(), 2u);
  EXPECT_EQ(t.differences[0].month, 2);
  EXPECT_EQ(t.differences[0].code, 'A');
  EXPECT_EQ(t.differences[0].screenText, "16,777,216.00");
  EXPECT_EQ(t.differences[0].exactText, "16,777,218.00");
  EXPECT_EQ(t.differences[1].code, 0);  // the total debits
  EXPECT_EQ(t.differences[1].screenText, "16,777,216.00");
}

TEST(MonthTableTest, ARegisterOutOfDateOrderStopsTheScreensMonthEarly) {
  // The month summary stops at the first entry of a later month, so the
  // screen's March misses the grocery bought after the April entry.
  const auto reg = registerOf({
      "03-01      RENT                      A* 500.00",
      "04-01      RENT                      A* 500.00",
      "03-20      GROCER                    F* 20.00",
  });
  const MonthTable t = buildMonthTable(*reg, std::nullopt);
  ASSERT_EQ(t.months.size(), 2u);
  EXPECT_EQ(account(t.months[0], 'F'), dec("20.00"));
  // Both differences belong to March, where the exact total is 500.00 + 20.00 = 520.00. April's
  // 500.00 agrees with the screen and gives no note.
  ASSERT_EQ(t.differences.size(), 2u);
  EXPECT_EQ(t.differences[0].code, 'F');
  EXPECT_EQ(t.differences[0].screenText, "0.00");
  EXPECT_EQ(t.differences[0].exactText, "20.00");
  EXPECT_EQ(t.differences[1].code, 0);
  EXPECT_EQ(t.differences[1].screenText, "500.00");
  EXPECT_EQ(t.differences[1].exactText, "520.00");
}

TEST(MonthTableTest, EntriesWithoutAMonthOrAReadableAmountAreLeftOutAndCounted) {
  const auto reg = registerOf({
      "06-01      TOO BIG                   A* 1E50",
      "06-02      GROCER                    F* 7.25",
      "  -01      NO MONTH                  A* 5.00",
      "13-01      NO MONTH                  A* 5.00",
  });
  const MonthTable t = buildMonthTable(*reg, std::nullopt);
  // A blank month and month 13 both count here. The 1E50 entry has a valid month, so it counts
  // only among the amounts not read; it is beyond the single precision limit of about 3.4E38.
  EXPECT_EQ(t.entriesWithoutMonth, 2);
  EXPECT_EQ(t.amountsNotRead, 1);
  ASSERT_EQ(t.months.size(), 1u);
  EXPECT_EQ(t.months[0].spent, dec("7.25"));
  // The screen itself stops with Overflow on that month.
  EXPECT_TRUE(t.months[0].screenOverflows);
}

}  // namespace
}  // namespace meridux::report
