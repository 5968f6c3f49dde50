// The journals of small registers read by ledger and hledger themselves:
// both accept them, the balance assertion holds, and every account's total
// is the exact sum of its entries' amount texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/export/amounts.h"
#include "tools/export/journal.h"
#include "tools/export/testing/full_register.h"
#include "tools/export/testing/journal_fixture.h"

namespace meridux::exporter::testing {
namespace {

// One register with what both tools must report for it. The string_view fields point at string
// literals in toolCases, so never give them a temporary string. names is indexed by account code,
// 0 for A.
struct ToolCase {
  std::string_view title;
  std::vector<EntryRecord> records;
  std::string_view balance;  // of assets:checking
  // Must list every account that has a posting, under its name as the journal writes it, because
  // the whole map is compared. Income and equity take the opposite sign of the entry's amount, so
  // that each transaction sums to zero.
  std::vector<std::pair<std::string, std::string_view>> totals;
  std::array<std::string, kAccountCount> names = defaultAccountNames();
};

// Names that a journal cannot all take as they stand; the case in toolCases that uses them gives
// the expected form of each. Accounts from K on keep their default names.
std::array<std::string, kAccountCount> oddNames() {
  auto names = defaultAccountNames();
  names[0] = "Food; drink @ home = x";
  // A colon separates account levels in both tools, so this one is expected as "Rent- flat".
  names[1] = "Rent: flat";
  // Two spaces end an account name in a journal line, so they must shrink to one.
  names[2] = "Car  fuel";
  names[3] = "Pay, \"net\"";
  names[4] = "";
  // Two accounts of one name would be added together, so each gets its code: "Misc (F)" and "Misc
  // (G)".
  names[5] = "Misc";
  names[6] = "Misc";
  names[7] = "(virtual)";
  names[8] = "*star!";
  // Code page 437 bytes, which the journal must hold as UTF-8: "Café ß".
  names[9] = "Caf\x82 \xE1";
  return names;
}

// Each balance is the $ and D amounts less those of the other known accounts: the first case gives
// 600 + 300 - 200 = 700. Only the first eight characters of an amount count, so "1234567.89" is
// expected as 1234567. "12$" counts as 12 but "$12" as 0, and its account is still listed with a
// zero total. Entries with an unknown code or an amount such as 1E50 add to no total.
// BothToolsRefuseAWrongBalance depends on the first case and its 700.00, so keep that one in
// front.
std::vector<ToolCase> toolCases() {
  return {
      {"summary example",
       {entry("01-01", "", "Opening balance", "$", "600.00"),
        entry("01-05", "1", "Salary", "D", "300.00"), entry("02-01", "101", "Rent", "A", "200.00")},
       "700.00",
       {{"assets:checking", "700"},
        {"equity:opening balances", "-600"},
        {"income:Account D", "-300"},
        {"expenses:Account A", "200"}}},
      {"negative amounts",
       {entry("01-01", "", "Opening", "$", "100"), entry("01-02", "5", "Refund", "A", "-25.50"),
        entry("01-03", "6", "Refund", "B", "-.05"), entry("01-04", "2", "Reversal", "D", "-10"),
        entry("01-05", "", "Correction", "$", "-0.01")},
       "115.54",
       {{"assets:checking", "115.54"},
        {"equity:opening balances", "-99.99"},
        {"expenses:Account A", "-25.5"},
        {"expenses:Account B", "-0.05"},
        {"income:Account D", "10"}}},
      {"nine-character amounts",
       {entry("03-01", "7", "Big", "A", "1234567.89"), entry("03-02", "8", "Odd", "B", "12345.678"),
        entry("03-03", "", "Pay", "D", "99999999.9")},
       "98753086.33",
       {{"assets:checking", "98753086.33"},
        {"expenses:Account A", "1234567"},
        {"expenses:Account B", "12345.67"},
        {"income:Account D", "-99999999"}}},
      {"a leading dollar sign",
       {entry("04-01", "9", "Dollar", "A", "$12"), entry("04-02", "10", "Trailing", "B", "12$"),
        entry("04-03", "", "Start", "$", "$100")},
       "-12.00",
       {{"assets:checking", "-12"},
        {"equity:opening balances", "0"},
        {"expenses:Account A", "0"},
        {"expenses:Account B", "12"}}},
      {"unknown codes",
       {entry("05-01", "11", "Kept", "A", "10"), entry("05-02", "12", "Zed", "Z", "50"),
        "05-03   13 LOWER                     a* 20", entry("05-04", "", "Blank", " ", "30"),
        "05-05 SHORT", entry("05-06", "", "Huge", "B", "1E50"),
        entry("05-07", "", "Tiny", "C", "1E-300")},
       "-10.00",
       {{"assets:checking", "-10"}, {"expenses:Account A", "10"}}},
      {"an unsorted register",
       {entry("03-01", "1", "March", "A", "30"), entry("01-15", "", "Pay", "D", "100"),
        entry("12-31", "2", "December", "B", "5"), entry("02-10", "", "Balance", "$", "50"),
        entry("01-02", "3", "January", "C", "1"), entry("13-40", "4", "No date", "E", "2")},
       "112.00",
       {{"assets:checking", "112"},
        {"equity:opening balances", "-50"},
        {"expenses:Account A", "30"},
        {"expenses:Account B", "5"},
        {"expenses:Account C", "1"},
        {"expenses:Account E", "2"},
        {"income:Account D", "-100"}}},
      {"commas, quotes and marks in names",
       {entry("06-01", "1", "Smith, John", "A", "1.01"),
        entry("06-02", "", "\"Quoted\" name", "B", "1.02"),
        entry("06-03", "", "Semi;colon [=x] a:: (", "C", "1.03"),
        entry("06-04", "", "  Leading", "D", "1.04"),
        entry("06-05", "", "Two  spaces", "E", "1.05"),
        entry("06-06", "", "*Star", "F", "1.06", ","),
        entry("06-07", "", "!Bang", "G", "1.07", " "),
        entry("06-08", "", "(Paren)", "H", "1.08", ":"),
        entry("06-09", "1)", "At @ 5 = 3 [13-05]", "I", "1.09", "="),
        entry("06-10", "", "=Equals", "J", "1.10", ";"),
        entry("06-11", "a;b", "Pipe | note", "K", "1.11")},
       "-9.58",
       {{"assets:checking", "-9.58"},
        {"expenses:Food; drink @ home = x", "1.01"},
        {"expenses:Rent- flat", "1.02"},
        {"expenses:Car fuel", "1.03"},
        {"income:Pay, \"net\"", "-1.04"},
        {"expenses:Account E", "1.05"},
        {"expenses:Misc (F)", "1.06"},
        {"expenses:Misc (G)", "1.07"},
        {"expenses:(virtual)", "1.08"},
        {"expenses:*star!", "1.09"},
        {"expenses:Caf\u00e9 \u00df", "1.10"},
        {"expenses:Account K", "1.11"}},
       oddNames()},
      {"an empty register", {}, "0.00", {{"assets:checking", "0"}}},
  };
}

AccountTotals expectedTotals(const ToolCase& c) {
  AccountTotals totals;
  for (const auto& [account, total] : c.totals) {
    totals[account] = decimalOf(total);
  }
  return totals;
}

class JournalToolsTest : public ::testing::Test {
 protected:
  // Returns the path of the written journal for the tools' command lines. A wrong balance line is
  // reported, but the file is written all the same, so the tools still run on it.
  std::string write(const ToolCase& c, std::string_view name) {
    const ExportOutput out = writeJournal(*registerOf(c.records), sourceFor(1990, c.names));
    EXPECT_NE(out.text.find("\n    assets:checking  0 = $" + std::string(c.balance) + "\n"),
              std::string::npos)
        << c.title << "\n"
        << out.text;
    dir.write(std::string(name), out.text);
    return (dir.path() / name).string();
  }

  TempDirectory dir;
};

TEST_F(JournalToolsTest, HledgerAcceptsEveryRegister) {
  const std::string hledger = findTool("hledger");
  if (hledger.empty()) {
    GTEST_SKIP() << "hledger is not installed: skipped";
  }
  for (const ToolCase& c : toolCases()) {
    // Each case overwrites the same file, so both runs of the tool must finish before the next
    // pass.
    const std::string journal = write(c, "case.journal");
    const ToolRun check = runTool({hledger, "-f", journal, "check"});
    EXPECT_EQ(check.status, 0) << c.title << ": " << check.err;
    const AccountTotals totals = hledgerTotals(hledger, journal);
    EXPECT_EQ(totals, expectedTotals(c)) << c.title << ", hledger gives\n" << totalsText(totals);
  }
}

TEST_F(JournalToolsTest, LedgerAcceptsEveryRegister) {
  const std::string ledger = findTool("ledger");
  if (ledger.empty()) {
    GTEST_SKIP() << "ledger is not installed: skipped";
  }
  for (const ToolCase& c : toolCases()) {
    const std::string journal = write(c, "case.journal");
    // No separate check run is needed: ledger tests the assertion while it reads the journal, and
    // ledgerTotals expects exit status 0.
    const AccountTotals totals = ledgerTotals(ledger, journal);
    EXPECT_EQ(totals, expectedTotals(c)) << c.title << ", ledger gives\n" << totalsText(totals);
  }
}

// The assertion is checked: one cent off and both tools refuse the journal.
TEST_F(JournalToolsTest, BothToolsRefuseAWrongBalance) {
  const std::string hledger = findTool("hledger");
  const std::string ledger = findTool("ledger");
  if (hledger.empty() || ledger.empty()) {
    GTEST_SKIP() << "ledger or hledger is not installed: skipped";
  }
  const std::string good = write(toolCases().front(), "good.journal");
  std::string text = dir.read("good.journal");
  const std::string assertion = "    assets:checking  0 = $700.00\n";
  const auto at = text.find(assertion);
  // A replace at npos would throw, so the test stops here when the line is missing.
  ASSERT_NE(at, std::string::npos);
  text.replace(at, assertion.size(), "    assets:checking  0 = $700.01\n");
  dir.write("bad.journal", text);
  const std::string bad = (dir.path() / "bad.journal").string();

  // The unchanged journal is run as well, to show that the bad one is refused for its cent and not
  // because a tool fails to start, for which runTool gives -1.
  EXPECT_EQ(runTool({hledger, "-f", good, "check"}).status, 0);
  EXPECT_NE(runTool({hledger, "-f", bad, "check"}).status, 0);
  EXPECT_EQ(runTool({ledger, "-f", good, "bal"}).status, 0);
  EXPECT_NE(runTool({ledger, "-f", bad, "bal"}).status, 0);
}

// A full register: the tools' totals are the exporter's exact totals.
TEST_F(JournalToolsTest, FullRegisterTotalsAreTheExactTotals) {
  const std::string hledger = findTool("hledger");
  const std::string ledger = findTool("ledger");
  if (hledger.empty() && ledger.empty()) {
    GTEST_SKIP() << "neither ledger nor hledger is installed: skipped";
  }
  Register reg;
  fillFullRegister(reg);
  const ExactTotals exact = exactTotals(reg);
  AccountTotals expected;
  expected["assets:checking"] = exact.balance;
  // Every account from A to N is expected, so the register must hold at least one entry for each.
  // fillFullRegister uses a fixed seed, so its entries are the same on every run.
  for (char code = 'A'; code <= 'N'; ++code) {
    const Decimal& total = exact.accounts[static_cast<std::size_t>(code - 'A')];
    if (code == 'D') {
      expected[std::string("income:Account D")] = -total;
    } else {
      expected[std::string("expenses:Account ") + code] = total;
    }
  }
  expected["equity:opening balances"] = decimalOf("-25000");

  const ExportOutput out = writeJournal(reg, sourceFor(1990));
  dir.write("full.journal", out.text);
  const std::string journal = (dir.path() / "full.journal").string();
  if (!hledger.empty()) {
    EXPECT_EQ(runTool({hledger, "-f", journal, "check"}).status, 0);
    EXPECT_EQ(hledgerTotals(hledger, journal), expected);
  } else {
    // Not GTEST_SKIP, which would end the test before ledger's part.
    std::cout << "hledger is not installed: its part skipped\n";
  }
  if (!ledger.empty()) {
    EXPECT_EQ(ledgerTotals(ledger, journal), expected);
  } else {
    std::cout << "ledger is not installed: its part skipped\n";
  }
}

// Every entry is either a transaction or a comment block: none is dropped.
TEST(JournalEntriesTest, EveryEntryAppearsOnce) {
  for (const ToolCase& c : toolCases()) {
    const ExportOutput out = writeJournal(*registerOf(c.records), sourceFor(1990, c.names));
    int blocks = 0;
    for (const std::string& line : linesOf(out.text)) {
      // Every case is written for the year 1990, so a transaction starts with "199", while its
      // postings are indented.
      const bool transaction = line.size() >= 10 && line.compare(0, 3, "199") == 0;
      // "; entry 5 has ..." stands for entry 5; "; entry 5: ..." is a note.
      const auto number = line.find_first_not_of("0123456789", 8);
      const bool comment = line.compare(0, 8, "; entry ") == 0 && number != std::string::npos &&
                           number > 8 && line[number] == ' ';
      blocks += transaction || comment ? 1 : 0;
    }
    // The one block more is the closing one with the balance assertion, so an empty register gives
    // exactly 1.
    EXPECT_EQ(blocks, static_cast<int>(c.records.size()) + 1) << c.title << "\n" << out.text;
  }
}

}  // namespace
}  // namespace meridux::exporter::testing
