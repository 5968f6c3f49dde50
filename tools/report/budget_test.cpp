/*
 * Tests parseBudget from both sides: text that must give certain amounts, and text that must be
 * refused with a certain line number and message. Both tests take their account names from
 * names(), whose order fixes the indices they check. The refusals are a table of cases run by one
 * loop.
 */
#include "tools/report/budget.h"

#include <gtest/gtest.h>

namespace meridux::report {
namespace {

// The position is the account: Food at 5 is F, Job expenses at 9 is J, Medical at 12 is M.
std::array<std::string, kAccountCount> names() {
  return {"Household", "Automobile", "Clothing", "Deposits",    "Entertainment",
          "Food",      "Gifts",      "Health",   "Insurance",   "Job expenses",
          "Kids",      "Loans",      "Medical",  "Nonrecurring"};
}

// One text mixes codes and names, small and capital letters, a "$", a CRLF line end and a name
// with a blank in it. Account A has no line and must stay without a value, which differs from a
// budget of zero.
TEST(BudgetTest, CodesAndNamesInAnyCaseWithCommentsAndBlankLines) {
  const Budget b = parseBudget(
      "# monthly budget\n"
      "\n"
      "M 2500.00\n"
      "  food   400\r\n"
      "JOB EXPENSES $75.50\n"
      "d 3000\n",
      names());
  ASSERT_TRUE(b.monthly[12]);
  EXPECT_EQ(b.monthly[12]->toString(2), "2500.00");
  ASSERT_TRUE(b.monthly[5]);
  EXPECT_EQ(b.monthly[5]->toString(2), "400.00");
  ASSERT_TRUE(b.monthly[9]);
  EXPECT_EQ(b.monthly[9]->toString(2), "75.50");
  ASSERT_TRUE(b.monthly[3]);
  EXPECT_FALSE(b.monthly[0]);
  EXPECT_FALSE(b.empty());
  EXPECT_TRUE(parseBudget("# nothing\n\n", names()).empty());
  // A byte-order mark, as an editor may write it, before the first line.
  const Budget marked = parseBudget(
      "\xEF\xBB\xBF"
      "Food 400.00\nM 1.5\n",
      names());
  ASSERT_TRUE(marked.monthly[5]);
  EXPECT_EQ(marked.monthly[5]->toString(2), "400.00");
  EXPECT_EQ(marked.monthly[12]->toString(2), "1.50");
}

TEST(BudgetTest, ABadLineIsRefusedWithItsNumber) {
  struct Case {
    std::string text;
    int line;
    const char* reason;
  };
  const Case cases[] = {
      {"A 10\nZ 12\n", 2, "\"Z\" is neither an account code A-N nor an account name"},
      {"A\n", 1, "an account and a monthly amount are needed"},
      {"# x\nFood ten\n", 2, "\"ten\" is not an amount such as 2500.00"},
      {"Food -5\n", 1, "\"-5\" is not an amount such as 2500.00"},
      {"Food 1,200.00\n", 1, "\"1,200.00\" is not an amount such as 2500.00"},
      {"F 1\n\nfood 2\n", 3, "account F has a budget already"},
      // Cents, as the import takes them: not rounded away.
      {"Food 400.001\n", 1, "\"400.001\" has more than two decimal places"},
      {"Food 400.10\nM $2500.555\n", 2, "\"$2500.555\" has more than two decimal places"},
      {"Food " + std::string(100000, '1') + "x\n", 1,
       "\"111111111111111111111111111111111111111111111111...\" is not an amount such as 2500.00"},
  };
  for (const Case& c : cases) {
    try {
      parseBudget(c.text, names());
      // Reached only when nothing was thrown. The text is cut to 60 characters here and below
      // because one case is over 100,000 characters long.
      ADD_FAILURE() << "accepted: " << c.text.substr(0, 60);
    } catch (const BudgetError& e) {
      EXPECT_EQ(e.line, c.line) << c.text.substr(0, 60);
      EXPECT_STREQ(e.what(), c.reason) << c.text.substr(0, 60);
    }
  }
}

}  // namespace
}  // namespace meridux::report
