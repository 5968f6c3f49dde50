/*
 * Checks how forwardAmounts splits a balance into texts for the amount column, and how planClose
 * sorts the old entries into closed and carried and builds the new register from them. The
 * registers are made in memory by registerOf, so no file is read or written.
 */
#include "tools/close/close_plan.h"

#include <gtest/gtest.h>

#include "books/bad_input.h"
#include "register/entry_record.h"

namespace meridux::closing {
namespace {

// A text that does not parse marks the test as failed but does not stop it, since EXPECT_TRUE lets
// the caller go on.
Decimal decimal(std::string_view text) {
  Decimal d;
  EXPECT_TRUE(Decimal::parse(text, d)) << text;
  return d;
}

// The column holds 8 characters: a larger balance takes several entries,
// whose sum is exactly the balance.
TEST(ClosePlanTest, ABalanceForwardFitsTheAmountColumn) {
  const struct {
    std::string_view amount;
    std::vector<std::string> texts;
  } cases[] = {
      {"0", {"0.00"}},
      {"12.5", {"12.50"}},
      {"99999.99", {"99999.99"}},
      {"100000.00", {"99999.99", "0.01"}},
      {"250000.10", {"99999.99", "99999.99", "50000.12"}},
      {"-9999.99", {"-9999.99"}},
      {"-10000", {"-9999.99", "-0.01"}},
      {"1.005", {"1.005"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.amount);
    // 250000.10 takes 99999.99 twice, which makes 199999.98, and 50000.12 for the rest. A minus
    // sign uses up one of the 8 characters, so a negative piece goes no further than -9999.99.
    const std::vector<std::string> texts = forwardAmounts(decimal(c.amount));
    EXPECT_EQ(texts, c.texts);
    Decimal sum;
    for (const std::string& t : texts) {
      EXPECT_LE(t.size(), 8u);
      sum += decimal(t);
    }
    EXPECT_EQ(sum, decimal(c.amount));
  }
  // Part of a cent is kept where the text fits, as with 1.005; these ten characters are refused,
  // not rounded.
  EXPECT_THROW(forwardAmounts(decimal("123456.789")), BadInput);
}

std::unique_ptr<Register> registerOf(const std::vector<EntryRecord>& records) {
  auto reg = std::make_unique<Register>();
  for (const EntryRecord& r : records) {
    // Records are numbered from 1, so the raised count is the number of the record being added.
    reg->count += 1;
    reg->setRecord(reg->count, r);
  }
  reg->lastCheckNumber = 1042;
  reg->lastDepositNumber = 7;
  return reg;
}

TEST(ClosePlanTest, WhyEachEntryIsClosedOrCarried) {
  const auto old = registerOf({
      buildRecord("01-01", "", "OPENING", "$", "*", "100.00"),
      buildRecord("03-01", "1041", "RENT", "A", "*", "50.00"),
      buildRecord("03-02", "1042", "UNCASHED", "A", "*", "10.00"),
      buildRecord("03-03", "", "PAY", "D", "*", "20.00"),
      buildRecord("04-01", "", "LATER", "B", "*", "5.00"),
      buildRecord("04-02", "", "ODD CODE", "Z", "*", "1.00"),
  });
  OldBooks books;
  books.fileDate = "04-05-2024";
  books.marks.entries = {Mark::None,    Mark::Reconciled, Mark::None,
                         Mark::Cleared, Mark::Cleared,    Mark::Cleared};
  const ClosePlan plan = planClose(*old, books, CivilDate{0, 3, 31});
  const std::vector<std::pair<bool, std::string>> expected = {
      {false, "a balance entry"},
      {false, "reconciled"},
      {true, "uncleared"},
      {false, "cleared"},
      {true, "cleared after the closing day"},
      {true, "counts in no account"},
  };
  ASSERT_EQ(plan.decisions.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(plan.decisions[i].carried, expected[i].first) << i;
    EXPECT_EQ(plan.decisions[i].reason, expected[i].second) << i;
  }
  // The year 0 passed in is ignored: 2024 comes from the file date.
  EXPECT_EQ(plan.closingDay, (CivilDate{2024, 3, 31}));
  EXPECT_EQ(plan.fileDate, (CivilDate{2024, 4, 5}));
  // 100.00 opening, less 50.00 reconciled rent, plus 20.00 cleared pay; the uncashed 10.00 stays
  // out because its entry is carried.
  EXPECT_EQ(plan.forward, decimal("70"));
  ASSERT_EQ(plan.result->count, 4);
  EXPECT_EQ(plan.result->record(1), buildRecord("03-31", "", "BALANCE FORWARD", "$", "*", "70.00"));
  EXPECT_EQ(plan.result->record(2), old->record(3));
  // The first mark is the balance forward's own; the other three belong to old entries 3, 5 and 6.
  EXPECT_EQ(plan.marks.entries,
            (std::vector<Mark>{Mark::None, Mark::None, Mark::Cleared, Mark::Cleared}));
  EXPECT_EQ(plan.result->lastCheckNumber, 1042.0f);
  EXPECT_EQ(plan.result->lastDepositNumber, 7.0f);

  books.fileDate = "someday";
  EXPECT_THROW(planClose(*old, books, std::nullopt), BadInput);
}

}  // namespace
}  // namespace meridux::closing
