// An imported register, written as a journal by meridux-export and read by
// hledger, holds what ofxdump reads in the statement: the same number of
// transactions, on the same days, with the same total in every month, and
// the register ends at the statement's ledger balance.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "books/decimal.h"
#include "books/statement/testing/statement_files.h"
#include "tools/export/export_program.h"
#include "tools/import/import_program.h"

namespace meridux::importer {
namespace {

// An amount of hledger's ("$-331.22": the journal is in dollars).
Decimal decimal(std::string text) {
  // Removes the sign wherever it stands, so "$-331.22" becomes "-331.22", which can be parsed.
  if (const auto dollar = text.find('$'); dollar != std::string::npos) {
    text.erase(dollar, 1);
  }
  Decimal d;
  // An ASSERT cannot be used in a function that returns a value, so a bad amount is recorded as a
  // failure and the run goes on.
  EXPECT_TRUE(Decimal::parse(text, d)) << text;
  return d;
}

// The CSV fields of a line of hledger's -O csv, which quotes every field.
std::vector<std::string> csvFields(const std::string& line) {
  std::vector<std::string> out;
  std::string field;
  // A comma inside quotes belongs to its field: "a","b,c" gives a and then b,c. The quotes
  // themselves are dropped.
  bool quoted = false;
  for (const char c : line) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      out.push_back(field);
      field.clear();
    } else {
      field += c;
    }
  }
  out.push_back(field);
  return out;
}

struct Expected {
  // A multiset, so that two transactions on one day count twice and a lost one shows.
  std::multiset<std::string> days;
  std::map<std::string, Decimal> months;  // YYYY-MM: the sum of the amounts
  std::string ledgerBalance;
};

Expected fromOfxdump(const std::string& path) {
  static const std::map<std::string, std::string> monthNumbers = {
      {"Jan", "01"}, {"Feb", "02"}, {"Mar", "03"}, {"Apr", "04"}, {"May", "05"}, {"Jun", "06"},
      {"Jul", "07"}, {"Aug", "08"}, {"Sep", "09"}, {"Oct", "10"}, {"Nov", "11"}, {"Dec", "12"}};
  // The posted date is printed with a time of day, and in another time zone it could fall on the
  // day before or after.
  const testing::ToolRun run = testing::runInUtc({testing::findTool("ofxdump"), path});
  Expected e;
  std::istringstream lines(run.out);
  std::string day;
  for (std::string line; std::getline(lines, line);) {
    if (const auto at = line.find("Date posted: "); at != std::string::npos) {
      // The offsets 13, 16 and 20 are the lengths of the three labels searched for.
      std::istringstream in(line.substr(at + 13));
      std::string weekday, month, dd, time, year;
      in >> weekday >> month >> dd >> time >> year;
      // The day comes without a leading zero: "Fri Jun 4 12:00:00 2021" becomes 2021-06-04, the
      // form hledger writes.
      day = year + "-" + monthNumbers.at(month) + "-" + (dd.size() == 1 ? "0" : "") + dd;
      e.days.insert(day);
    } else if (const auto b = line.find("Ledger balance: "); b != std::string::npos) {
      e.ledgerBalance = line.substr(b + 16);
    } else if (const auto a = line.find("Total money amount: "); a != std::string::npos) {
      // The amount goes to the month of the last date read, so a transaction's date line has to
      // come before its amount line.
      e.months[day.substr(0, 7)] += decimal(line.substr(a + 20));
    }
  }
  return e;
}

TEST(HledgerAgreementTest, ImportedSamplesAsHledgerReadsThem) {
  const std::string hledger = testing::findTool("hledger");
  ASSERT_FALSE(hledger.empty()) << "hledger is not installed";
  for (const char* sample : {"fake1.ofx", "fake2.ofx", "fake3.ofx"}) {
    SCOPED_TRACE(sample);
    // A directory for each sample, so that no import adds to the register of another.
    testing::TempDir dir;
    const std::string statement = testing::sampleFile(dir, sample);
    std::ostringstream out, err;
    ASSERT_EQ(runImport({"--debit-account", "A", "MAINACCT.HOM", statement}, out, err, dir.path()),
              0)
        << err.str();
    std::ostringstream journal, journalErr;
    ASSERT_EQ(
        exporter::runExport({"-o", "j.journal", "MAINACCT.HOM"}, journal, journalErr, dir.path()),
        0)
        << journalErr.str();
    const Expected expected = fromOfxdump(statement);

    // The statement's transactions, without the balance the register starts at.
    const std::string notOpening = "not:desc:^OPENING BALANCE$";
    // In the CSV of reg, field 1 is the date, 3 the description and 5 the amount, counted from 0.
    const testing::ToolRun reg = testing::runTool(
        {hledger, "-f", dir.file("j.journal"), "reg", "assets:checking", notOpening, "-O", "csv"});
    ASSERT_EQ(reg.status, 0) << reg.err;
    std::multiset<std::string> days;
    std::istringstream rows(reg.out);
    std::string row;
    std::getline(rows, row);  // the heading
    while (std::getline(rows, row)) {
      const auto f = csvFields(row);
      // Rows with this description are not counted as transactions. The monthly query below does
      // not leave them out, so they must add nothing there for the totals to agree.
      if (f.at(3) != "checkbook balance") {
        days.insert(f.at(1));
      }
    }
    EXPECT_EQ(days, expected.days);

    const testing::ToolRun monthly =
        testing::runTool({hledger, "-f", dir.file("j.journal"), "reg", "-M", "assets:checking",
                          notOpening, "-O", "csv"});
    ASSERT_EQ(monthly.status, 0) << monthly.err;
    std::map<std::string, Decimal> months;
    std::istringstream mrows(monthly.out);
    std::getline(mrows, row);
    while (std::getline(mrows, row)) {
      const auto f = csvFields(row);
      // With -M a row stands for a whole month and its amount is the month's sum, so it is
      // assigned, not added.
      months[f.at(1).substr(0, 7)] = decimal(f.at(5));
    }
    // Compared before the loop, because looking up an absent month with [] would insert it and
    // change the size.
    EXPECT_EQ(months.size(), expected.months.size());
    for (const auto& [month, total] : expected.months) {
      EXPECT_EQ(months[month].toString(2), total.toString(2)) << month;
    }

    // The opening balance is not filtered out here: only together with it do the transactions
    // reach the bank's balance.
    const testing::ToolRun balance = testing::runTool(
        {hledger, "-f", dir.file("j.journal"), "bal", "assets:checking", "-O", "csv"});
    ASSERT_EQ(balance.status, 0) << balance.err;
    ASSERT_FALSE(expected.ledgerBalance.empty());
    EXPECT_NE(balance.out.find("\"assets:checking\",\"$" + expected.ledgerBalance + "\""),
              std::string::npos)
        << balance.out;
  }
}

}  // namespace
}  // namespace meridux::importer
