/*
 * Pins the matching rules down with small registers built in memory and literal transactions, so
 * neither a file nor a whole import run is involved. Helpers turn text into entries, transactions
 * and a register; the tests pass these to the matching functions and compare decisions, entry
 * numbers, distances and keys. The larger tests are tables: a case carries its input beside the
 * expected outcome, and one loop runs them, naming the case when a check fails. Registers are only
 * read once built, so cases do not influence one another. Entry numbers count from 1, and 0 stands
 * for no entry.
 */
#include "tools/import/matching.h"

#include <gtest/gtest.h>

namespace meridux::importer {
namespace {

using statement::Transaction;

// Takes only the columns that matching reads; the name and the "*" are fixed, so no test here can
// come to depend on them.
EntryRecord entry(std::string_view date,
                  std::string_view number,
                  std::string_view account,
                  std::string_view amount) {
  return buildRecord(date, number, "SOMEONE", account, "*", amount);
}

// The sign of the amount carries the direction: "-25.50" is money out, "25.50" money in. An empty
// check number is a line without one.
Transaction transaction(std::string date, std::string amount, std::string check = "") {
  Transaction t;
  t.date = std::move(date);
  t.amount = std::move(amount);
  t.checkNumber = std::move(check);
  return t;
}

// Puts records[0] at entry 1, since register entries count from 1. The count must be set as well,
// because matching looks at entries 1 to count.
Register registerOf(const std::vector<EntryRecord>& records) {
  Register reg;
  for (std::size_t i = 0; i < records.size(); ++i) {
    reg.setRecord(static_cast<int>(i) + 1, records[i]);
  }
  reg.count = static_cast<int>(records.size());
  reg.nextIndex = reg.count + 1;
  return reg;
}

// One register serves every case. Entries 2, 3 and 4 share the amount 25.50, so only direction,
// date and the taken flags can tell them apart.
TEST(MatchingTest, FindMatchCases) {
  const Register reg = registerOf({
      entry("06-10", " 1001", "A", "80.00"),  // 1: check 1001
      entry("06-12", "", "A", "25.50"),       // 2
      entry("06-14", "", "D", "25.50"),       // 3: a deposit of the same amount
      entry("06-20", "", "A", "25.50"),       // 4
      entry("12-30", "", "B", "9.99"),        // 5: late December
      entry("06-30", "", "$", "100.00"),      // 6: a balance entry
      entry("06-12", "ATM", "A", "40"),       // 7: amount typed without cents
  });
  struct Case {
    std::string name;
    Transaction t;
    // Indexed by entry number, so slot 0 belongs to no entry: {false, false, true} takes entry 2.
    std::vector<bool> taken;
    MatchKind kind;
    int entry;
  };
  // The first case is dated 2021-08-01 against an entry of 06-10 and still matches, because a
  // check number match ignores the date. Check number 1002 finds nothing although entry 2 has its
  // day and amount: findMatch does not fall back to the date for a line with a check number. "ATM"
  // gives no key, so that line is matched by date and amount.
  const std::vector<Case> cases = {
      {"check number and amount",
       transaction("2021-08-01", "-80.00", "1001"),
       {},
       MatchKind::CheckNumber,
       1},
      {"check number with leading zeros",
       transaction("2021-06-10", "-80", "001001"),
       {},
       MatchKind::CheckNumber,
       1},
      {"check number, another amount",
       transaction("2021-06-10", "-81.00", "1001"),
       {},
       MatchKind::CheckNumberOtherAmount,
       1},
      {"a check number no entry has",
       transaction("2021-06-12", "-25.50", "1002"),
       {},
       MatchKind::None,
       0},
      {"within 3 days, money out",
       transaction("2021-06-15", "-25.50"),
       {},
       MatchKind::DateAndAmount,
       2},
      {"the nearest of two", transaction("2021-06-19", "-25.50"), {}, MatchKind::DateAndAmount, 4},
      {"money in matches only D",
       transaction("2021-06-12", "25.50"),
       {},
       MatchKind::DateAndAmount,
       3},
      {"4 days is too far",
       transaction("2021-06-16", "25.50"),
       {false, false, false, true},
       MatchKind::None,
       0},
      {"taken entries are not free",
       transaction("2021-06-12", "-25.50"),
       {false, false, true},
       MatchKind::None,
       0},
      {"across the new year", transaction("2022-01-02", "-9.99"), {}, MatchKind::DateAndAmount, 5},
      {"a balance entry is no bank transaction",
       transaction("2021-06-30", "100.00"),
       {},
       MatchKind::None,
       0},
      {"amounts as the program reads them",
       transaction("2021-06-13", "-40.00"),
       {},
       MatchKind::DateAndAmount,
       7},
      {"ATM is no check number",
       transaction("2021-06-12", "-40.00", "ATM"),
       {},
       MatchKind::DateAndAmount,
       7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<bool> taken = c.taken;
    // Pads the short lists of the table with free entries; the flags a case gave keep their
    // places.
    taken.resize(static_cast<std::size_t>(reg.count) + 1, false);
    const Match m = findMatch(reg, taken, c.t);
    EXPECT_EQ(m.kind, c.kind);
    EXPECT_EQ(m.entry, c.entry);
  }
}

// The year is chosen per comparison: 12-30 against 2022-01-02 is taken in 2021 and 01-02 against
// 2021-12-30 in 2022, both 3 days apart.
TEST(MatchingTest, EntryDatesWithoutAYear) {
  // Goes through a built record, so the date is read from its columns as it would be in a
  // register.
  const auto distance = [](std::string_view date, CivilDate d) {
    return entryDayDistance(entry(date, "", "A", "1.00"), d);
  };
  EXPECT_EQ(distance("12-30", {2022, 1, 2}), 3);
  EXPECT_EQ(distance("01-02", {2021, 12, 30}), 3);
  EXPECT_EQ(distance("3-15", {2021, 3, 14}), 1);
  EXPECT_EQ(distance("06-10", {2021, 6, 10}), 0);
  // A "/" as separator, a text without a "-" and a month of 13 each give no distance, rather than
  // a large one.
  EXPECT_EQ(distance("12/05", {2021, 12, 5}), std::nullopt);
  EXPECT_EQ(distance("D", {2021, 12, 5}), std::nullopt);
  EXPECT_EQ(distance("13-01", {2021, 12, 5}), std::nullopt);
}

TEST(MatchingTest, CheckNumberKeys) {
  EXPECT_EQ(checkNumberKey(" 1001"), "1001");
  EXPECT_EQ(checkNumberKey("0001001"), "1001");
  // One zero has to survive the stripping: an empty key would mean that there is no check number.
  EXPECT_EQ(checkNumberKey("0"), "0");
  EXPECT_EQ(checkNumberKey("ATM"), "");
  EXPECT_EQ(checkNumberKey("12A"), "");
  EXPECT_EQ(checkNumberKey(""), "");
  EXPECT_EQ(entryCheckNumberKey(entry("06-10", " 1001", "A", "1")), "1001");
  EXPECT_EQ(entryCheckNumberKey(entry("06-10", "", "A", "1")), "");
}

// The passes of a whole statement, each line against the register.
TEST(MatchingTest, MatchStatementCases) {
  // The two entries agree in date, account and amount; only the name and the check number differ.
  // A payment without a number must leave check101 alone, whichever line comes first.
  const EntryRecord check101 = buildRecord("06-10", "101", "RENT", "A", "*", "50.00");
  const EntryRecord card = buildRecord("06-10", "", "SHOP", "A", "*", "50.00");
  struct Case {
    std::string name;
    std::vector<EntryRecord> entries;
    std::vector<Transaction> lines;
    std::vector<bool> claimed;
    // Runs parallel to lines, as does entriesOf: element i is what line i should get.
    std::vector<Decision> decisions;
    std::vector<int> entriesOf;  // the entry each line took, 0 for none
  };
  // In the nearest-first case the line of 06-11 is 2 days from entry 1 and 1 day from entry 2,
  // while the line of 06-09 is 0 days from entry 1, so they take 2 and 1. In the dispute case the
  // line of 06-13 is within reach of entry 2 only, 2 days away, but the line of 06-10 is 1 day
  // from both entries; entry 2 stays disputed and both lines are Unsure.
  const std::vector<Case> cases = {
      {"a check and a card payment of one amount and day",
       {check101, card},
       {transaction("2021-06-10", "-50.00", "101"), transaction("2021-06-10", "-50.00")},
       {},
       {Decision::Match, Decision::Match},
       {1, 2}},
      {"the same, the card payment first",
       {check101, card},
       {transaction("2021-06-10", "-50.00"), transaction("2021-06-10", "-50.00", "101")},
       {},
       {Decision::Match, Decision::Match},
       {2, 1}},
      {"only the check is typed: the card payment is new",
       {check101},
       {transaction("2021-06-10", "-50.00"), transaction("2021-06-10", "-50.00", "101")},
       {},
       {Decision::New, Decision::Match},
       {0, 1}},
      {"an entry with another check number is not the check's",
       {check101},
       {transaction("2021-06-10", "-50.00", "102")},
       {},
       {Decision::New},
       {0}},
      {"a check number too long for the item column: date and amount",
       {buildRecord("06-10", "", "", "C", "*", "5.00")},
       {transaction("2021-06-11", "-5.00", "123456")},
       {},
       {Decision::Match},
       {1}},
      {"a recorded id whose entry is there skips",
       {card},
       {transaction("2021-06-10", "-50.00")},
       {true},
       {Decision::Skip},
       {1}},
      {"a recorded id whose entry is gone is new",
       {buildRecord("06-10", "", "SHOP", "A", "*", "51.00")},
       {transaction("2021-06-10", "-50.00")},
       {true},
       {Decision::New},
       {0}},
      {"the nearest entry first, whichever line comes first",
       {buildRecord("06-09", "", "A", "A", "*", "3.50"),
        buildRecord("06-12", "", "B", "A", "*", "3.50")},
       {transaction("2021-06-11", "-3.50"), transaction("2021-06-09", "-3.50")},
       {},
       {Decision::Match, Decision::Match},
       {2, 1}},
      {"two entries equally near",
       {buildRecord("06-09", "", "A", "A", "*", "60.00"),
        buildRecord("06-11", "", "B", "A", "*", "60.00")},
       {transaction("2021-06-10", "-60.00")},
       {},
       {Decision::Unsure},
       {0}},
      {"two alike lines and two alike entries",
       {buildRecord("06-10", "", "COFFEE", "A", "*", "3.50"),
        buildRecord("06-10", "", "COFFEE", "A", "*", "3.50")},
       {transaction("2021-06-10", "-3.50"), transaction("2021-06-10", "-3.50")},
       {},
       {Decision::Match, Decision::Match},
       {1, 2}},
      {"two alike lines, one entry: the other is new",
       {buildRecord("06-10", "", "COFFEE", "A", "*", "3.50")},
       {transaction("2021-06-10", "-3.50"), transaction("2021-06-10", "-3.50")},
       {},
       {Decision::Match, Decision::New},
       {1, 0}},
      {"one entry two lines fit equally",
       {buildRecord("06-11", "", "COFFEE", "A", "*", "3.50")},
       {transaction("2021-06-10", "-3.50"), transaction("2021-06-12", "-3.50")},
       {},
       {Decision::Unsure, Decision::Unsure},
       {0, 0}},
      {"an entry in dispute is no other line's",
       {buildRecord("06-09", "", "A", "A", "*", "60.00"),
        buildRecord("06-11", "", "B", "A", "*", "60.00")},
       {transaction("2021-06-10", "-60.00"), transaction("2021-06-13", "-60.00")},
       {},
       {Decision::Unsure, Decision::Unsure},
       {0, 0}},
      {"the same check number, another amount",
       {check101},
       {transaction("2021-06-10", "-55.00", "101")},
       {},
       {Decision::Report},
       {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<bool> claimed = c.claimed;
    // matchStatement reads claimed by line, so it needs one flag for each; an empty list in the
    // table means that no line is recorded.
    claimed.resize(c.lines.size(), false);
    const std::vector<LineMatch> m = matchStatement(registerOf(c.entries), c.lines, claimed);
    // Stops the test on a wrong size, since the loop below indexes three vectors with the same i.
    ASSERT_EQ(m.size(), c.lines.size());
    for (std::size_t i = 0; i < m.size(); ++i) {
      EXPECT_EQ(m[i].decision, c.decisions[i]) << "line " << i + 1;
      EXPECT_EQ(m[i].entry, c.entriesOf[i]) << "line " << i + 1;
    }
  }
}

// Entries 1 and 3 lie one day either side of the line. Entry 2 is of the same day but has another
// amount, so it must not be listed, and the candidates come in entry order.
TEST(MatchingTest, UnsureLinesNameTheirCandidates) {
  const Register reg = registerOf({buildRecord("06-09", "", "A", "A", "*", "60.00"),
                                   buildRecord("06-10", "", "X", "A", "*", "9.00"),
                                   buildRecord("06-11", "", "B", "A", "*", "60.00")});
  const auto m = matchStatement(reg, {transaction("2021-06-10", "-60.00")}, {false});
  ASSERT_EQ(m.size(), 1u);
  ASSERT_EQ(m[0].candidates.size(), 2u);
  EXPECT_EQ(m[0].candidates[0].entry, 1);
  EXPECT_EQ(m[0].candidates[1].entry, 3);
  EXPECT_EQ(m[0].candidates[1].days, 1);
}

}  // namespace
}  // namespace meridux::importer
