/*
 * Tests explain and findSubsets on small registers built in memory. entry lays out a record by
 * columns, Book pairs records with marks and asks for the explanations of a difference, and
 * firstOf picks one cause from the answer. Where the number of fitting sets matters, subsetsMaking
 * counts them by brute force, so the search is checked against a method that shares no code with
 * it. The last test also holds explain to a time bound.
 */
#include "tools/reconcile/explain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "register/entry_record.h"
#include "tools/reconcile/subset_search.h"

namespace meridux::reconcile {
namespace {

// An entry of columns 1-5 date, 12-36 name, 38 account, 41- amount.
std::string entry(std::string_view date,
                  std::string_view name,
                  char account,
                  std::string_view amount) {
  // The name is padded or cut to 25 characters, because the fields are found by column: a date of
  // five characters and six blanks fill 1-11, the name ends at 36, and the account falls on 38. A
  // date of another length would shift everything after it.
  std::string name25(name);
  name25.resize(25, ' ');
  return std::string(date) + "      " + name25 + " " + account + "* " + std::string(amount);
}

// Owns the register and the marks that ExplainQuestion refers to, so a Book has to live as long as
// the question does. marked needs a character for each record, in the same order.
struct Book {
  Register reg;
  std::vector<Mark> marks;

  // marks: 'c', 'R' or '.' for each entry.
  Book(const std::vector<std::string>& records, std::string_view marked) {
    for (std::size_t i = 0; i < records.size(); ++i) {
      reg.setRecord(static_cast<int>(i) + 1, records[i]);
      marks.push_back(marked[i] == 'c'   ? Mark::Cleared
                      : marked[i] == 'R' ? Mark::Reconciled
                                         : Mark::None);
    }
    // explain runs its loops up to count, so this has to equal the number of records.
    reg.count = static_cast<int>(records.size());
  }

  Explanations explainDifference(std::string_view d,
                                 const std::vector<statement::Transaction>* statement = nullptr,
                                 SubsetLimits limits = {}) const {
    Decimal difference;
    EXPECT_TRUE(Decimal::parse(d, difference));
    // The nullptr is an empty listed function: entries of any date take part.
    return explain({reg, marks, difference, nullptr, statement, limits});
  }
};

// The pointer leads into e.list, so e has to outlive it; a temporary must not be passed. Null
// means the cause was not found.
const Explanation* firstOf(const Explanations& e, Cause cause) {
  for (const Explanation& x : e.list) {
    if (x.cause == cause) {
      return &x;
    }
  }
  return nullptr;
}

// Each case has to put its cause first in the list, so the test checks the ranking as well as the
// detection. A change in the order of the searches in explain can fail it even when all the causes
// are still found.
TEST(ExplainTest, EachCauseIsNamedWhenItIsTheCause) {
  const std::string opening = entry("10-01", "OPENING BALANCE", '$', "1000.00");
  const auto transaction = [](const char* date, const char* payee, const char* amount) {
    statement::Transaction t;
    t.date = date;
    t.payee = payee;
    t.amount = amount;
    return t;
  };
  const statement::Transaction fee = transaction("1996-10-22", "SERVICE FEE", "-15.00");
  const statement::Transaction atm = transaction("1996-10-20", "ATM", "-300.00");
  const std::vector<statement::Transaction> feeAndAtm = {atm, fee};
  const std::vector<statement::Transaction> atmOnly = {atm};
  struct Case {
    const char* what;
    std::vector<std::string> records;
    const char* marks;
    const char* difference;
    // Null rules out the first two causes, which need a statement.
    const std::vector<statement::Transaction>* statement;
    Cause cause;             // the likeliest explanation's
    std::vector<int> named;  // its entries
    const char* says;        // in its reason
  };
  // The differences are statement less cleared. In the case typed twice, one debit of 4.50 too
  // many is marked, which makes the cleared balance 4.50 too low and the difference +4.50. Both
  // entries fit; entry 2 comes first and its reason names @3.
  const Case cases[] = {
      {"the bank's fee is not in the register",
       {opening, entry("10-20", "ATM", 'M', "300.00")},
       ".c",
       "-15.00",
       &feeAndAtm,
       Cause::MissingFromRegister,
       {},
       "missing from the register: 1, together -15.00 of the difference -15.00"},
      {"a cleared entry the statement does not show",
       {opening, entry("10-20", "ATM", 'M', "300.00"), entry("10-21", "BOOKS", 'F', "20.00")},
       ".cc",
       "20.00",
       &atmOnly,
       Cause::NotOnStatement,
       {3},
       "no statement transaction matches: 1, together 20.00"},
      {"cleared by the bank, not marked",
       {opening, entry("10-04", "CHECK", 'F', "200.00"), entry("10-20", "ATM", 'M', "300.00")},
       ".c.",
       "-300.00",
       nullptr,
       Cause::NotMarked,
       {3},
       "whose amount is the difference (the only set that does)"},
      {"typed twice and both marked",
       {opening, entry("10-05", "COFFEE", 'F', "4.50"), entry("10-05", "COFFEE", 'F', "4.50")},
       ".cc",
       "4.50",
       nullptr,
       Cause::MarkedByMistake,
       {2},
       "typed twice? @3 has the same date, name and amount"},
      {"a refund typed as a debit",
       {opening, entry("10-08", "REFUND", 'F', "50.00")},
       ".c",
       "100.00",
       nullptr,
       Cause::WrongSign,
       {2},
       "typed as a debit of 50.00; as a deposit the difference is 0.00"},
      {"a debit typed as a deposit, not yet marked",
       {opening, entry("10-08", "RETURNED CHECK", 'D', "25.00")},
       "..",
       "-25.00",
       nullptr,
       Cause::WrongSign,
       {2},
       "not yet marked, is typed as a deposit of 25.00"},
      {"two digits swapped",
       {opening, entry("10-09", "GROCER", 'F', "52.30")},
       ".c",
       "27.00",
       nullptr,
       Cause::Transposed,
       {2},
       "typed 52.30 for 25.30? the difference, 27.00, is a multiple of 0.09"},
      {"one digit wrong",
       {opening, entry("10-09", "GAS", 'F', "41.70")},
       ".c",
       "-0.20",
       nullptr,
       Cause::DigitSlip,
       {2},
       "typed 41.70 for 41.90?"},
      {"two checks not yet marked",
       {opening, entry("10-10", "A", 'F', "12.00"), entry("10-11", "B", 'F', "30.00"),
        entry("10-12", "C", 'F', "7.50")},
       "....",
       "-42.00",
       nullptr,
       Cause::SetOfEntries,
       {2, 3},
       "2 uncleared entries add up to the difference (the only set that does)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Book book(c.records, c.marks);
    const Explanations e = book.explainDifference(c.difference, c.statement);
    // ASSERT and not EXPECT, as front() on an empty list is undefined.
    ASSERT_FALSE(e.list.empty());
    EXPECT_EQ(e.list.front().cause, c.cause) << e.list.front().reason;
    EXPECT_EQ(e.list.front().entries, c.named);
    EXPECT_NE(e.list.front().reason.find(c.says), std::string::npos) << e.list.front().reason;
  }
}

TEST(ExplainTest, NoneFitsIsSaidAndLaterEntriesTakeNoPart) {
  const Book book({entry("10-01", "OPENING", '$', "10.00"), entry("10-04", "CHECK", 'F', "200.00"),
                   entry("10-28", "LATE", 'F', "600.00")},
                  ".c.");
  // The odd cent keeps the sets from fitting, and no other debit in place of the cleared 200.00
  // could raise the difference by more than 200.00.
  const Explanations none = book.explainDifference("600.01");
  EXPECT_TRUE(none.list.empty());
  const std::vector<std::string> lines = explanationLines(none, book.reg);
  ASSERT_GE(lines.size(), 2u);
  // The first line is the heading, so the message stands in the second; its opening, with the two
  // blanks of indent, is 13 characters long.
  EXPECT_EQ(lines[1].substr(0, 13), "  none fits: ");

  Decimal late;
  Decimal::parse("-600.00", late);
  const Explanations all = explain({book.reg, book.marks, late, nullptr, nullptr, {}});
  ASSERT_NE(firstOf(all, Cause::NotMarked), nullptr);
  EXPECT_EQ(firstOf(all, Cause::NotMarked)->entries, std::vector<int>{3});
  EXPECT_EQ(entryNaming(book.reg, 3), "@3 10-28 LATE -600.00");
  // Through 10-25 the entry of 10-28 cannot be on the statement.
  const Explanations through =
      explain({book.reg,
               book.marks,
               late,
               [&book](int i) { return dateSortKey(book.reg.record(i)) <= 9 * 31 + 25.0; },
               nullptr,
               {}});
  // The limit 9 * 31 + 25 is 304 and stands for 10-25. The late entry is above it, the check is
  // cleared, and the opening entry is a balance entry, so nothing is left to search.
  EXPECT_EQ(firstOf(through, Cause::NotMarked), nullptr);
  EXPECT_EQ(through.searched, 0u);
}

// Equal amounts must not be merged: each combination of entries is a set of its own, listed in
// entry order. The amounts also show the exact arithmetic, since three times 0.10 in binary
// floating point is not 0.30.
TEST(ExplainTest, ThreeEqualEntriesListEverySetThatFits) {
  const Book book({entry("11-01", "REBATE", 'D', "0.10"), entry("11-02", "REBATE", 'D', "0.10"),
                   entry("11-03", "REBATE", 'D', "0.10")},
                  "...");
  const struct {
    const char* difference;
    std::vector<std::vector<int>> sets;
  } cases[] = {
      {"0.10", {{1}, {2}, {3}}},
      {"0.20", {{1, 2}, {1, 3}, {2, 3}}},
      {"0.30", {{1, 2, 3}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.difference);
    const Explanations e = book.explainDifference(c.difference);
    std::vector<std::vector<int>> found;
    for (const Explanation& x : e.list) {
      if (x.cause == Cause::NotMarked || x.cause == Cause::SetOfEntries) {
        found.push_back(x.entries);
      }
    }
    EXPECT_EQ(found, c.sets);
    EXPECT_EQ(e.sets.onlyOne(), c.sets.size() == 1);
    EXPECT_FALSE(e.sets.more);
    // The words have to agree with onlyOne: of these cases just 0.30, which needs all three
    // entries, may say so.
    const bool saysOnly = e.list.front().reason.find("the only set") != std::string::npos;
    EXPECT_EQ(saysOnly, c.sets.size() == 1);
  }
  // Past the listing limit the sets are still listed, and the rest counted.
  SubsetLimits two;
  // Three pairs make 0.20, so a limit of 2 leaves one unlisted. The whole line is compared below,
  // which also checks that it does not claim sets of every size were searched.
  two.listed = 2;
  const Explanations limited = book.explainDifference("0.20", nullptr, two);
  EXPECT_TRUE(limited.sets.more);
  EXPECT_EQ(limited.sets.sets.size(), 2u);
  const std::vector<std::string> lines = explanationLines(limited, book.reg);
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "sets of uncleared entries that add up to the difference, of 3 searched: "
                      "more than 2, the first 2 listed (the limit)"),
            lines.end());
}

// The number of subsets of these amounts (in cents) that make the target,
// by trying every one of them.
int subsetsMaking(const std::vector<std::int64_t>& amounts, std::int64_t target) {
  int count = 0;
  // Each bit of the counter stands for one amount, and starting at 1 leaves out the empty set. The
  // shift needs fewer than 32 amounts; 20 already mean 1,048,575 sets. An amount of 0 would count
  // each set twice, with and without it.
  for (std::uint32_t bits = 1; bits < (1u << amounts.size()); ++bits) {
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < amounts.size(); ++i) {
      sum += (bits >> i) & 1u ? amounts[i] : 0;
    }
    count += sum == target ? 1 : 0;
  }
  return count;
}

TEST(ExplainTest, ThirtyEntriesWithExactlyOneSetOfTenAndADifferenceNoSetMakes) {
  // Ten cleared entries and twenty uncleared debits of everyday amounts.
  std::vector<std::string> records;
  std::string marks;
  std::vector<std::int64_t> uncleared;
  std::uint32_t seed = 2;  // one whose ten make a sum no other set makes
  for (int i = 0; i < 30; ++i) {
    // Unsigned arithmetic wraps at 32 bits by definition, so the same seed gives the same amounts
    // on each run and platform.
    seed = seed * 1103515245u + 12345u;
    // From 1.00 to 2999.99; below, cents under 10 get a leading zero, so that 507 is written 5.07
    // and not 5.7.
    const std::int64_t cents = 100 + (seed >> 8) % 299900;
    const std::string amount = std::to_string(cents / 100) + "." +
                               std::string(cents % 100 < 10 ? "0" : "") +
                               std::to_string(cents % 100);
    records.push_back(entry("10-" + std::string(i + 1 < 10 ? "0" : "") + std::to_string(i + 1),
                            "PAYEE " + std::to_string(i), 'F', amount));
    marks += i % 3 == 0 ? 'c' : '.';
    if (i % 3 != 0) {
      uncleared.push_back(-cents);
    }
  }
  const Book book(records, marks);
  ASSERT_EQ(uncleared.size(), 20u);
  // The set of the first ten uncleared entries.
  std::int64_t ten = 0;
  std::vector<int> tenEntries;
  // i walks through the register and taken through uncleared, which has no places for cleared
  // entries. The ten are entries 2, 3, 5, 6, 8, 9, 11, 12, 14 and 15.
  for (int i = 0, taken = 0; taken < 10; ++i) {
    if (marks[static_cast<std::size_t>(i)] == '.') {
      ten += uncleared[static_cast<std::size_t>(taken++)];
      tenEntries.push_back(i + 1);
    }
  }
  // If the amounts change, a second set could make the same sum, and onlyOne would then fail
  // through no fault of the search.
  ASSERT_EQ(subsetsMaking(uncleared, ten), 1) << "the fixture must have one such set";
  const Decimal difference = Decimal::fromDigits(true, std::to_string(-ten), -2);
  const Explanations e = explain({book.reg, book.marks, difference, nullptr, nullptr, {}});
  const Explanation* set = firstOf(e, Cause::SetOfEntries);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->entries, tenEntries);
  EXPECT_TRUE(e.sets.onlyOne());
  EXPECT_NE(set->reason.find("10 uncleared entries add up to the difference (the only set"),
            std::string::npos);

  // The nearest difference above it that no set makes, found by trying
  // every set: the search finds none either, and says it searched them all.
  std::int64_t unmade = ten + 1;
  // The loop ends because the uncleared amounts are all negative, so no set reaches 0 or more.
  // Each step tries all the sets again.
  while (subsetsMaking(uncleared, unmade) != 0) {
    ++unmade;
  }
  const Explanations none = explain({book.reg,
                                     book.marks,
                                     Decimal::fromDigits(true, std::to_string(-unmade), -2),
                                     nullptr,
                                     nullptr,
                                     {}});
  EXPECT_TRUE(none.sets.sets.empty());
  // An empty result proves something only if the search was complete. Slips in cleared entries may
  // still be listed, so the whole list is not expected to be empty.
  EXPECT_TRUE(none.sets.everySize);
  EXPECT_EQ(firstOf(none, Cause::SetOfEntries), nullptr);
  EXPECT_EQ(firstOf(none, Cause::NotMarked), nullptr);
}

TEST(SubsetSearchTest, TheExactSearchReportsItsBounds) {
  const std::vector<std::int64_t> amounts = {3, 5, 7, 11, 13, 17, 19, 23};
  SubsetLimits noTime;
  // A time bound below zero has passed before the search begins. The target of 98 is the sum of
  // all eight amounts, so sets of up to four cannot make it.
  noTime.time = std::chrono::milliseconds(-1);
  // 3+5+7+11+13 = 39 needs five; out of time, the search says so.
  const SubsetResult stopped = findSubsets(amounts, 39 + 17 + 19 + 23, noTime);
  EXPECT_TRUE(stopped.stoppedEarly);
  EXPECT_FALSE(stopped.everySize);
  SubsetLimits tiny;
  tiny.tableBits = 64;
  const SubsetResult tooLarge = findSubsets(amounts, 98, tiny);
  EXPECT_TRUE(tooLarge.tooLarge);
  // A search that was not finished must not call a set the only one.
  EXPECT_FALSE(tooLarge.onlyOne());
  const SubsetResult all = findSubsets(amounts, 98, {});
  EXPECT_EQ(static_cast<int>(all.sets.size()), subsetsMaking(amounts, 98));
  for (const auto& set : all.sets) {
    std::int64_t sum = 0;
    for (std::size_t i : set) {
      sum += amounts[i];
    }
    EXPECT_EQ(sum, 98);
  }
  // Negative and positive amounts together, and amounts of 0 in no set.
  SubsetLimits many;
  // Seven nonzero amounts have 127 sets at most, so this limit cannot cut the count that is
  // compared.
  many.listed = 1000;
  const SubsetResult mixed = findSubsets({-5, 0, 8, -3, 2, 1, 6, -4}, 5, many);
  EXPECT_EQ(static_cast<int>(mixed.sets.size()), subsetsMaking({-5, 8, -3, 2, 1, 6, -4}, 5));
}

// Debits and deposits alternate, so the sums run both ways from zero. Building the Book is left
// out of the measured time.
TEST(ExplainTest, NineHundredEntriesWithThreeHundredUnclearedTakeWellUnderATenthOfASecond) {
  std::vector<std::string> records;
  std::string marks;
  for (int i = 0; i < 900; ++i) {
    // Whole dollars, so that no set of them makes a difference with cents.
    const std::string amount = std::to_string(1 + (i * 37) % 500) + ".00";
    records.push_back(entry("10-15", "PAYEE", i % 2 == 0 ? 'F' : 'D', amount));
    // A third of the entries are uncleared, 300 in all. The others are reconciled and not cleared,
    // so the checks of marks and digits have no entries to try and the time goes mainly to the set
    // search.
    marks += i % 3 == 0 ? '.' : 'R';
  }
  const Book book(records, marks);
  const auto start = std::chrono::steady_clock::now();
  const Explanations e = book.explainDifference("123.45");
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(e.searched, 300u);
  EXPECT_TRUE(e.sets.sets.empty());
  EXPECT_FALSE(e.sets.stoppedEarly);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__OPTIMIZE__)
  const auto bound = std::chrono::milliseconds(1000);  // an unoptimised build
#elif defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer slows the code, so its builds get the longest bound, optimised or not; the
  // 100 ms hold for optimised builds without it.
  const auto bound = std::chrono::milliseconds(2000);
#else
  const auto bound = std::chrono::milliseconds(100);
#endif
  EXPECT_LT(took, bound) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count();
}

}  // namespace
}  // namespace meridux::reconcile
