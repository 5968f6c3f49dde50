// The CSV export read back with the rules file shipped beside it
// (tools/export/meridux-export.rules): hledger finds in it the checkbook amounts
// and dates of the journal export, and the CSV reader of meridux-import
// finds the register's entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "books/cp437_utf8.h"
#include "books/statement/read_statement.h"
#include "datafile/posix_disk.h"
#include "tools/export/amounts.h"
#include "tools/export/csv.h"
#include "tools/export/entry_columns.h"
#include "tools/export/journal.h"
#include "tools/export/testing/full_register.h"
#include "tools/export/testing/journal_fixture.h"

namespace meridux::exporter::testing {
namespace {

// MERIDUX_SOURCE_DIR names the top of the source tree. Without it the rules are looked for beside
// this source file, by the path the compiler was given; if that path is relative, it holds only
// from the directory of the build.
std::string rulesFile() {
  const char* source = std::getenv("MERIDUX_SOURCE_DIR");
  const std::filesystem::path root = source != nullptr
                                         ? std::filesystem::path(source) / "tools" / "export"
                                         : std::filesystem::path(__FILE__).parent_path();
  return (root / "meridux-export.rules").string();
}

using DatedAmounts = std::vector<std::pair<std::string, Decimal>>;

// The assets:checking postings hledger reads, but the balance assertion's.
DatedAmounts checkingPostings(const std::vector<std::string>& hledgerArgs) {
  const std::string hledger = findTool("hledger");
  // A missing hledger fails the test instead of skipping it, and the empty result lets the caller
  // go on to its own comparisons.
  if (hledger.empty()) {
    ADD_FAILURE() << "hledger is not installed";
    return {};
  }
  // The UTF-8 locale is set for hledger because the exports may hold names with letters outside
  // ASCII, which it could not decode under a plain C locale.
  std::vector<std::string> argv = {"/usr/bin/env", "LC_ALL=C.UTF-8", hledger};
  argv.insert(argv.end(), hledgerArgs.begin(), hledgerArgs.end());
  argv.insert(argv.end(), {"print", "-O", "csv"});
  const ToolRun run = runTool(argv);
  EXPECT_EQ(run.status, 0) << run.err;
  DatedAmounts found;
  const auto lines = linesOf(run.out);
  // Starts at 1 to pass over the heading line of hledger's CSV.
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const auto f = quotedFields(lines[i]);
    // In the 14 columns hledger prints, field 1 is the date, 5 the description, 7 the account and
    // 8 the amount. The journal has a closing entry called "checkbook balance" that the CSV lacks,
    // so it is left out to keep both lists comparable.
    if (f.size() == 14 && f[7] == "assets:checking" && f[5] != "checkbook balance") {
      found.emplace_back(f[1], decimalOf(f[8]));
    }
  }
  // Same-day entries may come in either order: hledger reverses a CSV file
  // whose first date is later than its last.
  std::sort(found.begin(), found.end());
  return found;
}

// Entries meant to strain the CSV quoting, the dates and the amounts: days out of order, a comma
// and quotes in a name, the impossible dates 13-40 and 02-30, the code Z, a record cut short,
// amounts with an exponent, a dollar sign or three decimals, and bytes outside ASCII.
std::vector<EntryRecord> oddRegister() {
  return {
      entry("03-01", "1", "March", "A", "30"),
      entry("01-15", "", "Pay", "D", "100"),
      entry("12-31", "2", "Smith, John \"Q\"", "B", "5.25", "X"),
      entry("02-10", "", "Balance", "$", "-50"),
      entry("13-40", "4", "No date", "E", "2"),
      entry("02-30", "5", "Leap; or not", "C", "1E3"),
      entry("05-06", "", "Zed", "Z", "50"),
      "05-07 SHORT",
      entry("05-08", "", "Huge", "F", "1E50"),
      entry("05-09", "6)", "Caf\x82 \xE1", "G", "$12"),
      entry("01-15", "7", "  Leading", "D", "-0.10"),
      entry("06-01", "8", "Nine", "H", "12345.678"),
  };
}

TEST(ImportRulesTest, HledgerReadsTheJournalsAmountsAndDates) {
  std::vector<std::pair<std::string_view, std::unique_ptr<Register>>> registers;
  registers.emplace_back("summary example",
                         registerOf({entry("01-01", "", "Opening balance", "$", "600.00"),
                                     entry("01-05", "1", "Salary", "D", "300.00"),
                                     entry("02-01", "101", "Rent", "A", "200.00")}));
  registers.emplace_back("odd entries", registerOf(oddRegister()));
  registers.emplace_back("a full register", std::make_unique<Register>());
  fillFullRegister(*registers.back().second);
  TempDirectory dir;
  for (const auto& [title, reg] : registers) {
    SCOPED_TRACE(std::string(title));
    dir.write("register.csv", writeCsv(*reg, 1990).text);
    // Both exports are made from the same register and year, so a difference between the two lists
    // comes from the formats or the rules file.
    dir.write("register.journal", writeJournal(*reg, sourceFor(1990)).text);
    const DatedAmounts fromCsv = checkingPostings(
        {"-f", (dir.path() / "register.csv").string(), "--rules-file", rulesFile()});
    const DatedAmounts fromJournal =
        checkingPostings({"-f", (dir.path() / "register.journal").string()});
    // Counted from the records themselves. Without it, two lists that both lost the same entries,
    // or were both empty, would still compare equal.
    int counting = 0;
    for (int i = 1; i <= reg->count; ++i) {
      counting += checkingAmount(reg->record(i)) ? 1 : 0;
    }
    EXPECT_EQ(fromCsv.size(), static_cast<std::size_t>(counting));
    EXPECT_EQ(fromCsv, fromJournal);
  }
}

// Entries as an import makes them (subaccount "*"), read back as statement
// transactions: the same days, item numbers, names, signed amounts and
// account codes, in date order.
TEST(ImportRulesTest, TheCsvReaderGetsTheEntriesBack) {
  Register reg;
  fillFullRegister(reg);
  // Rebuilds the records in place from their own columns, changing only the subaccount to "*".
  for (int i = 1; i <= reg.count; ++i) {
    const EntryColumns c = entryColumns(reg.record(i));
    reg.setRecord(i, buildRecord(c.date, c.itemNumber, c.name, c.account, "*", c.amountText));
  }
  // Entry 2 gets a comma, quotes and a code page 437 letter, so the reader has to undo the quoting
  // and find the text converted to UTF-8.
  reg.setRecord(2, buildRecord("01-02", "", "Smith, John \"Q\" Caf\x82", "D", "*", "0.05"));
  TempDirectory dir;
  dir.write("register.csv", writeCsv(reg, 1990).text);
  PosixDisk disk;
  importer::ReadOptions read;
  read.format = statement::Format::Csv;
  read.rulesPath = rulesFile();
  const statement::Statement s =
      importer::readStatement(disk, (dir.path() / "register.csv").string(), read);

  // Holds entry numbers, which count from 1, while the vectors count from 0; hence the i - 1 here
  // and the a - 1 in the comparison.
  std::vector<int> order(static_cast<std::size_t>(reg.count));
  for (int i = 1; i <= reg.count; ++i) {
    order[static_cast<std::size_t>(i - 1)] = i;
  }
  const std::vector<std::string> dates = journalDates(reg, 1990);
  // The sort must be stable: entries of one day keep their register order, and transaction k can
  // then be matched with entry order[k].
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return dates[static_cast<std::size_t>(a - 1)] < dates[static_cast<std::size_t>(b - 1)];
  });
  // The loop below indexes the transactions by k, so a different count has to end the test here.
  ASSERT_EQ(s.transactions.size(), order.size());
  for (std::size_t k = 0; k < order.size(); ++k) {
    const EntryRecord& record = reg.record(order[k]);
    const EntryColumns c = entryColumns(record);
    const statement::Transaction& t = s.transactions[k];
    SCOPED_TRACE("entry " + std::to_string(order[k]) + ": " + toUtf8(record));
    EXPECT_EQ(t.date, "1990-" + c.date);
    EXPECT_EQ(t.checkNumber, c.itemNumber);
    EXPECT_EQ(t.payee, toUtf8(c.name));
    // Dereferenced without a check, which relies on every record of the full register having a
    // checking amount.
    EXPECT_EQ(t.amount, checkingAmount(record)->toString(2));
    EXPECT_EQ(t.account2, c.account);
    EXPECT_EQ(t.sourceLine, order[k] + 1);
  }
  const auto second =
      std::find_if(s.transactions.begin(), s.transactions.end(),
                   [](const statement::Transaction& t) { return t.sourceLine == 3; });
  ASSERT_NE(second, s.transactions.end());
  // The record holds names in capitals, so the small é given as byte 82 comes back as É.
  EXPECT_EQ(second->payee, "SMITH, JOHN \"Q\" CAF\u00c9");
  EXPECT_EQ(second->amount, "0.05");
  // A register's CSV states no closing balance, so the reader must not report one.
  EXPECT_FALSE(s.ledgerBalance);
}

}  // namespace
}  // namespace meridux::exporter::testing
