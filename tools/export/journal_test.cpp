/*
 * Checks the journal writer by comparing the text it produces with lines spelled out by hand. Most
 * tests build a small register from the fixture's entries, write its journal, cut out the block
 * that starts with a known line and compare that block; one test compares a whole journal, and the
 * last calls journalAccountNames directly. The expected posting lines come from a second, separate
 * layout helper here, so a change to the columns in the writer has to be repeated in it.
 */
#include "tools/export/journal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tools/export/testing/journal_fixture.h"

namespace meridux::exporter::testing {
namespace {

// A posting line: four blanks, the account, the amount (in dollars) ending
// in column 60 (two blanks at least between them), then any comment.
std::string posting(std::string_view account,
                    std::string_view amount,
                    std::string_view comment = {}) {
  // Measures the account in bytes, so it lines up with the writer only for ASCII account names.
  // For "expenses:Account A" and "$200.00" the width is 4 + 18 + 7 = 29, which leaves 31 blanks.
  std::string line = "    " + std::string(account);
  const std::size_t width = 4 + account.size() + amount.size();
  line.append(width + 2 <= 60 ? 60 - width : 2, ' ');
  line += amount;
  if (!comment.empty()) {
    line += "  ; " + std::string(comment);
  }
  return line;
}

std::string journalOf(const std::vector<EntryRecord>& records, int year = 1990) {
  // The temporary register lives until the end of this statement, which is long enough because the
  // writer hands back its text by value.
  return writeJournal(*registerOf(records), sourceFor(year)).text;
}

// The lines of the transaction or comment block that starts with `first`.
std::vector<std::string> blockStarting(const std::string& journal, std::string_view first) {
  const auto lines = linesOf(journal);
  // Needs the whole line to match. When no line does, the block is empty and the comparison in the
  // test fails, which is why callers print the journal with it. The block ends before the first
  // empty line, so the blank line that closes a transaction is not part of it.
  auto it = std::find(lines.begin(), lines.end(), std::string(first));
  std::vector<std::string> block;
  for (; it != lines.end() && !it->empty(); ++it) {
    block.push_back(*it);
  }
  return block;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) {
    out += l + "\n";
  }
  return out;
}

// $ 600.00, D 300.00 and A 200.00: the summary's example register.
std::vector<EntryRecord> summaryExample() {
  // The balance entry and the deposit add and the expense subtracts: 600 + 300 - 200 = 700, the
  // figure in the closing assertion.
  return {entry("01-01", "", "Opening balance", "$", "600.00"),
          entry("01-05", "1", "Salary", "D", "300.00"),
          entry("02-01", "101", "Rent", "A", "200.00")};
}

TEST(JournalTest, SummaryExampleWholeText) {
  // Pins the parts the block tests do not look at: both heading lines, the blank lines between
  // transactions and the closing assertion. The first entry has no item number and so no
  // parentheses, and the assertion carries the date of the last entry, which is also the latest.
  const std::string expected =
      "; Register MAINACCT.HOM, file date \"01-15-1990\", 3 entries, every one dated in 1990.\n"
      "; Amounts are the exact values of the amount texts.\n"
      "\n"
      "1990-01-01 OPENING BALANCE\n" +
      posting("assets:checking", "$600.00") + "\n" +
      posting("equity:opening balances", "$-600.00") + "\n" +
      "\n"
      "1990-01-05 (1) SALARY\n" +
      posting("assets:checking", "$300.00") + "\n" + posting("income:Account D", "$-300.00") +
      "\n"
      "\n"
      "1990-02-01 (101) RENT\n" +
      posting("expenses:Account A", "$200.00") + "\n" + posting("assets:checking", "$-200.00") +
      "\n"
      "\n"
      "; The checkbook balance: deposits and balance entries add, the other accounts "
      "subtract.\n"
      "1990-02-01 checkbook balance\n"
      "    assets:checking  0 = $700.00\n";
  const ExportOutput out = writeJournal(*registerOf(summaryExample()), sourceFor(1990));
  EXPECT_EQ(out.text, expected);
  EXPECT_TRUE(out.warnings.empty());
}

TEST(JournalTest, PostingsByCode) {
  // Shows which side checking is on for each kind of code: second for expenses, first for deposits
  // and balance entries. A negative amount swaps the signs but not the order, so the refund of
  // -25.5 gives "$-25.50" to the expense and "$25.50" to checking. Sub-account tags go on the
  // other posting, not on checking, and -0.125 keeps its third decimal.
  const struct {
    EntryRecord record;
    std::vector<std::string> block;
  } cases[] = {
      {entry("03-15", "102", "Smith, John", "b", "12.5"),
       {"1990-03-15 (102) SMITH, JOHN", posting("expenses:Account B", "$12.50"),
        posting("assets:checking", "$-12.50")}},
      {entry("03-16", "", "Refund", "C", "-25.5"),
       {"1990-03-16 REFUND", posting("expenses:Account C", "$-25.50"),
        posting("assets:checking", "$25.50")}},
      {entry("03-17", "7", "Pay", "D", "1E3", "W"),
       {"1990-03-17 (7) PAY", posting("assets:checking", "$1000.00"),
        posting("income:Account D", "$-1000.00", "subaccount: W")}},
      {entry("03-18", "", "Correction", "$", "-0.125", "Q"),
       {"1990-03-18 CORRECTION", posting("assets:checking", "$-0.125"),
        posting("equity:opening balances", "$0.125", "subaccount: Q")}},
      {entry("03-19", "ABC", "Kids", "N", "5", ","),
       {"1990-03-19 (ABC) KIDS", posting("expenses:Account N", "$5.00", "subaccount: comma"),
        posting("assets:checking", "$-5.00")}},
      {entry("03-20", "9", "Blank sub", "M", "5", " "),
       {"1990-03-20 (9) BLANK SUB", posting("expenses:Account M", "$5.00", "subaccount: blank"),
        posting("assets:checking", "$-5.00")}},
  };
  for (const auto& c : cases) {
    const std::string journal = journalOf({c.record});
    EXPECT_EQ(joined(blockStarting(journal, c.block.front())), joined(c.block)) << journal;
  }
}

// Texts that a journal would misread are changed, and the text as recorded
// is kept in a comment.
TEST(JournalTest, NamesAndItemNumbersThatNeedEscaping) {
  // The empty "()" appears when the payee starts with "*", "!" or "(" and there is no item number;
  // "5" with "*Star" needs none, because the real code already stands in front. Marks such as "@"
  // and "=" and double blanks stay as they are inside a payee. Leading blanks are trimmed, and
  // that alone is enough for a note.
  const struct {
    EntryRecord record;
    std::vector<std::string> block;
  } cases[] = {
      {entry("02-01", "101", "Rent; flat", "A", "1"),
       {"; entry 1: name as recorded \"RENT; FLAT\"", "1990-02-01 (101) RENT, FLAT"}},
      {entry("02-01", "", "*Star", "A", "1"), {"1990-02-01 () *STAR"}},
      {entry("02-01", "", "!Bang", "A", "1"), {"1990-02-01 () !BANG"}},
      {entry("02-01", "", "(Paren)", "A", "1"), {"1990-02-01 () (PAREN)"}},
      {entry("02-01", "5", "*Star", "A", "1"), {"1990-02-01 (5) *STAR"}},
      {entry("02-01", "1)2", "Shop", "A", "1"),
       {"; entry 1: item number as recorded \"1)2\"", "1990-02-01 (1]2) SHOP"}},
      {entry("02-01", "", "  Leading", "A", "1"),
       {"; entry 1: name as recorded \"  LEADING\"", "1990-02-01 LEADING"}},
      {entry("02-01", "", "Two  spaces @ 5 = 3", "A", "1"), {"1990-02-01 TWO  SPACES @ 5 = 3"}},
      {entry("02-01", "", "", "A", "1"), {"1990-02-01"}},
      {entry("02-01", "", "Caf\x82", "A", "1"), {"1990-02-01 CAF\u00c9"}},
  };
  for (const auto& c : cases) {
    const std::string journal = journalOf({c.record});
    const auto block = blockStarting(journal, c.block.front());
    // Each case lists only the first lines of its block, as the postings that follow are covered
    // elsewhere. This has to be an ASSERT: with a shorter block, the iterator built below would
    // run past its end.
    ASSERT_GE(block.size(), c.block.size()) << journal;
    EXPECT_EQ(joined({block.begin(), block.begin() + static_cast<long>(c.block.size())}),
              joined(c.block))
        << journal;
  }
}

TEST(JournalTest, AmountTextsReadOnlyInPartKeepTheText) {
  // A note appears only when some typed text was left unread. "1,234.56" stops at the comma and
  // counts as 1.00, and "12.5 CR" counts as 12.50, both with a note. "1E3", "1 000" and "&H10" are
  // read to the end as 1000, 1000 and 16, so they get none, nor does an empty text, which counts
  // as zero. The checking side of a zero amount is "$0.00", without a minus sign.
  const struct {
    std::string_view amount;
    std::string_view note;  // empty: none
    std::string_view expense;
    std::string_view checking;
  } cases[] = {
      {"$12", "; entry 1: amount as recorded \"$12\", read as 0.00", "$0.00", "$0.00"},
      {"1234567.89", "; entry 1: amount as recorded \"1234567.89\", read as 1234567.00",
       "$1234567.00", "$-1234567.00"},
      {"12.5 CR", "; entry 1: amount as recorded \"12.5 CR\", read as 12.50", "$12.50", "$-12.50"},
      {"1,234.56", "; entry 1: amount as recorded \"1,234.56\", read as 1.00", "$1.00", "$-1.00"},
      {"1E3", "", "$1000.00", "$-1000.00"},
      {"1 000", "", "$1000.00", "$-1000.00"},
      {"&H10", "", "$16.00", "$-16.00"},
      {"0.125", "", "$0.125", "$-0.125"},
      {"-7", "", "$-7.00", "$7.00"},
      {"", "", "$0.00", "$0.00"},
  };
  for (const auto& c : cases) {
    const std::string journal = journalOf({entry("05-01", "1", "Shop", "A", c.amount)});
    std::vector<std::string> expected;
    // With a note, the block starts at the note line, since notes stand directly above their
    // transaction; without one it starts at the transaction itself. Searching for expected.front()
    // covers both.
    if (!c.note.empty()) {
      expected.emplace_back(c.note);
    }
    expected.push_back("1990-05-01 (1) SHOP");
    expected.push_back(posting("expenses:Account A", c.expense));
    expected.push_back(posting("assets:checking", c.checking));
    EXPECT_EQ(joined(blockStarting(journal, expected.front())), joined(expected))
        << "amount \"" << c.amount << "\"\n"
        << journal;
  }
}

// A date that is not a real date goes on the nearest date that is, with the
// date as recorded in a comment: its own month when that is one (the day
// brought into it), else the date of the entry before.
TEST(JournalTest, DatesThatAreNotRealDates) {
  // Every odd entry follows one dated 06-10, so that date in the result means the month could not
  // be used, as with "13-05", "00-05" and "D". A usable month is kept and only the day moves:
  // "02-30" goes to the 29th in 1992, a leap year, and "02-29" to the 28th in 1990. "12/05" and
  // "06/7" have no "-" and so land on the 1st.
  const struct {
    std::string_view date;
    int year;
    std::string_view placed;
    bool real;
  } cases[] = {
      {"03-15", 1990, "1990-03-15", true},  {"3-15", 1990, "1990-03-15", true},
      {"1-5", 1990, "1990-01-05", true},    {"02-29", 1992, "1992-02-29", true},
      {"02-29", 1990, "1990-02-28", false}, {"02-30", 1992, "1992-02-29", false},
      {"01-32", 1990, "1990-01-31", false}, {"04-00", 1990, "1990-04-01", false},
      {"12/05", 1990, "1990-12-01", false}, {"13-05", 1990, "1990-06-10", false},
      {"00-05", 1990, "1990-06-10", false}, {"D", 1990, "1990-06-10", false},
      {"", 1990, "1990-06-10", false},      {"1.-03", 1990, "1990-01-03", false},
      {"06/7", 1990, "1990-06-01", false},
  };
  for (const auto& c : cases) {
    const ExportOutput out = writeJournal(
        *registerOf({entry("06-10", "1", "Before", "A", "1"), entry(c.date, "2", "Odd", "A", "1")}),
        sourceFor(c.year));
    const std::string transaction = std::string(c.placed) + " (2) ODD";
    const std::string note =
        "; entry 2: date as recorded \"" + std::string(c.date) + "\", which is not a real date";
    // An unreal date puts a note above the transaction, which moves the transaction to the second
    // line of the block; with a real date the second line is already the first posting.
    const auto block = blockStarting(out.text, c.real ? transaction : note);
    ASSERT_GE(block.size(), 2u) << "date \"" << c.date << "\"\n" << out.text;
    if (c.real) {
      EXPECT_EQ(block[1], posting("expenses:Account A", "$1.00")) << c.date;
      EXPECT_TRUE(out.warnings.empty()) << c.date;
    } else {
      EXPECT_EQ(block[1], transaction) << out.text;
      ASSERT_EQ(out.warnings.size(), 1u) << c.date;
      EXPECT_EQ(out.warnings[0],
                "dates that are not real dates: 1 entry, each marked with a comment");
    }
  }
  // With nothing before it, an entry without a month goes on the 1st of January.
  EXPECT_EQ(
      blockStarting(journalOf({entry("13-05", "2", "Odd", "A", "1")}), "1990-01-01 (2) ODD").size(),
      3u);
}

TEST(JournalTest, EntriesThatCountNowhereAreKeptAsComments) {
  // The records given as plain strings bypass entry() to hold what it is not used for here: a
  // lower-case "a", which is not taken for account A, a record that ends before the account
  // column, and a control character, which code page 437 shows as a bullet. The last two amounts
  // fail in opposite ways, one too large to hold and one with too many decimal places.
  const struct {
    EntryRecord record;
    std::vector<std::string> block;
  } cases[] = {
      {entry("01-05", "101", "Grocery", "Z", "25.00"),
       {"; entry 1 has the code \"Z\", which counts in no account and not in the balance:",
        ";   01-05  101 GROCERY                   Z* 25.00"}},
      {"01-05  101 LOWER CASE                a* 25.00",
       {"; entry 1 has the code \"a\", which counts in no account and not in the balance:",
        ";   01-05  101 LOWER CASE                a* 25.00"}},
      {entry("01-05", "", "Blank code", " ", "25.00"),
       {"; entry 1 has the code \" \", which counts in no account and not in the balance:",
        ";   01-05      BLANK CODE                 * 25.00"}},
      {"01-08 SHORT",
       {"; entry 1 has no account code (a record of 11 characters):", ";   01-08 SHORT"}},
      {entry("01-05", "", "Huge", "A", "1E50"),
       {"; entry 1 has an amount the program cannot hold, \"1E50\" (Overflow):",
        ";   01-05      HUGE                      A* 1E50"}},
      {entry("01-05", "", "Tiny", "$", "1E-300"),
       {"; entry 1 has an amount with more decimal places than a journal can hold, "
        "\"1E-300\":",
        ";   01-05      TINY                      $* 1E-300"}},
      {"01-05  101 BELL\x07                     Z* 1",
       {"; entry 1 has the code \"Z\", which counts in no account and not in the balance:",
        ";   01-05  101 BELL\u2022                     Z* 1"}},
  };
  for (const auto& c : cases) {
    const ExportOutput out = writeJournal(*registerOf({c.record}), sourceFor(1990));
    EXPECT_EQ(joined(blockStarting(out.text, c.block.front())), joined(c.block)) << out.text;
    // A commented entry must leave the balance at zero even when it carries an amount such as
    // 25.00, yet the heading below still counts it as one entry.
    EXPECT_NE(out.text.find("    assets:checking  0 = $0.00\n"), std::string::npos) << out.text;
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // that the text begins with this line.
    EXPECT_EQ(out.text.rfind("; Register MAINACCT.HOM, file date \"01-15-1990\", 1 entry, every "
                             "one dated in 1990.\n",
                             0),
              0u);
    ASSERT_EQ(out.warnings.size(), 1u);
    EXPECT_EQ(out.warnings[0], "kept as comments, not as transactions: 1 entry");
  }
}

TEST(JournalTest, WarnsWhenTheEntriesGoFromDecemberBackToJanuary) {
  // December 24 and then January 2 in the same year is what triggers the warning, and the entry
  // named is the January one, the third. The dates themselves are not changed.
  const ExportOutput crossing = writeJournal(
      *registerOf({entry("11-30", "1", "A", "A", "1"), entry("12-24", "2", "B", "A", "1"),
                   entry("01-02", "3", "C", "A", "1")}),
      sourceFor(2023));
  ASSERT_EQ(crossing.warnings.size(), 1u);
  EXPECT_EQ(crossing.warnings[0],
            "the entries go from December back to January at entry 3, but every date is in 2023");
  EXPECT_NE(crossing.text.find("\n2023-01-02 (3) C\n"), std::string::npos);
  // The assertion goes on the latest date, so that a tool that orders by
  // date counts every entry before it.
  EXPECT_NE(crossing.text.find("\n2023-12-24 checkbook balance\n"), std::string::npos);

  // Going back from December to February gives no warning, because only a January after a December
  // counts as a crossing. The January entry at the start comes before any December and does not
  // count either.
  const ExportOutput inOrder = writeJournal(
      *registerOf({entry("01-02", "1", "A", "A", "1"), entry("12-24", "2", "B", "A", "1"),
                   entry("02-01", "3", "C", "A", "1")}),
      sourceFor(2023));
  EXPECT_TRUE(inOrder.warnings.empty());
}

TEST(JournalTest, AccountNamesForAJournal) {
  std::array<std::string, kAccountCount> names = defaultAccountNames();
  // Index 3 is left alone and keeps its default name, while the empty one at index 4 becomes
  // "Account E" through the fallback. Both "Misc" entries get their code, not just the second.
  // "(virtual)" may keep its parentheses, because the writer puts "income:" or "expenses:" in
  // front of the name. Unlike the payees above, account names keep their case, so the last one
  // stays lower case.
  names[0] = "Household";
  names[1] = "Rent: flat";
  names[2] = "Car  fuel   costs";
  names[4] = "";
  names[5] = "Misc";
  names[6] = "Misc";
  names[7] = "Food; drink @ home";
  names[8] = "(virtual)";
  names[9] = "Caf\x82";
  const auto journal = journalAccountNames(names);
  const std::array<std::string, kAccountCount> expected = {
      "Household", "Rent- flat", "Car fuel costs",     "Account D", "Account E",
      "Misc (F)",  "Misc (G)",   "Food; drink @ home", "(virtual)", "Caf\u00e9",
      "Account K", "Account L",  "Account M",          "Account N"};
  EXPECT_EQ(journal, expected);
}

}  // namespace
}  // namespace meridux::exporter::testing
