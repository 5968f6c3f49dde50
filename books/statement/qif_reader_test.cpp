#include "books/statement/qif_reader.h"

#include <gtest/gtest.h>

#include <sstream>

#include "books/bad_input.h"
#include "books/statement/ofx_reader.h"
#include "books/statement/testing/statement_files.h"

namespace meridux::importer {
namespace {

using statement::Statement;

std::string qif(std::string_view body) {
  return "!Type:Bank\n" + std::string(body);
}

// Looks at transactions alone: a record with a zero amount would be missing here, since Statement
// keeps those in skipped.
std::vector<std::string> datesOf(const Statement& s) {
  std::vector<std::string> out;
  for (const auto& t : s.transactions) {
    out.push_back(t.date);
  }
  return out;
}

TEST(QifReaderTest, FieldsOfABankTransaction) {
  // The lines end in CR LF, so the exact comparisons below also show that no carriage return is
  // left in a field.
  const Statement s = readQif(
      "!Type:Bank\r\nD01/31/2003\r\nT-1,234.50\r\nN1005\r\nPGrocery Mart\r\nMweekly\r\nLFood\r\n"
      "C*\r\n^\r\nD2/1/2003\r\nU75\r\nPPayroll\r\n^\r\n",
      "");
  ASSERT_EQ(s.transactions.size(), 2u);
  const auto& a = s.transactions[0];
  EXPECT_EQ(a.date, "2003-01-31");
  EXPECT_EQ(a.amount, "-1234.50");
  EXPECT_EQ(a.checkNumber, "1005");
  EXPECT_EQ(a.payee, "Grocery Mart");
  EXPECT_EQ(a.memo, "weekly");
  EXPECT_EQ(a.sourceLine, 2);
  // This record has a U line and no T line, so the amount comes from U, and 75 is filled out to
  // two decimals.
  EXPECT_EQ(s.transactions[1].amount, "75.00");
  EXPECT_EQ(s.transactions[1].date, "2003-02-01");
  EXPECT_EQ(s.transactions[1].sourceLine, 10);
  EXPECT_EQ(s.format, statement::Format::Qif);
}

// The order of day and month comes from the dates that tell it; QIF's
// apostrophe years are in the 2000s, two-digit years from 69 in the 1900s.
TEST(QifReaderTest, DatesWithoutAFormat) {
  struct Case {
    std::vector<std::string> dates;
    std::vector<std::string> expected;
  };
  // In each list one date settles the order for the others: 25/12/2003 cannot be month-first, so
  // 1/2/2003 beside it becomes 1 February, while beside 12/25/2003 it becomes 2 January. The
  // blanks in "6/ 1/94" and "13' 4" stand where a leading zero would.
  const std::vector<Case> cases = {
      {{"12/25/2003", "1/2/2003"}, {"2003-12-25", "2003-01-02"}},  // month first
      {{"25/12/2003", "1/2/2003"}, {"2003-12-25", "2003-02-01"}},  // day first
      {{"6/ 1/94", "6/13/94"}, {"1994-06-01", "1994-06-13"}},
      {{"1/2'03", "1/13' 4"}, {"2003-01-02", "2004-01-13"}},
      {{"13.02.2004", "01.03.2004"}, {"2004-02-13", "2004-03-01"}},
      {{"2004-02-13", "2004-03-01"}, {"2004-02-13", "2004-03-01"}},
      {{"3/3/68", "4/4/69"}, {"2068-03-03", "1969-04-04"}},  // the same both ways
  };
  for (const Case& c : cases) {
    std::string body;
    for (const std::string& d : c.dates) {
      // Every date gets a complete record with an amount, because a record without one is refused
      // and would hide what is tested here.
      body += "D" + d + "\nT-1.00\n^\n";
    }
    SCOPED_TRACE(body);
    EXPECT_EQ(datesOf(readQif(qif(body), "")), c.expected);
  }
}

TEST(QifReaderTest, DatesThatCannotBeToldApartAreRefused) {
  struct Case {
    std::string body;
    int line;
    std::string says;
  };
  // The line is that of the date at fault, not of the first record. 3/3/2003 reads the same both
  // ways and passes, so the first case fails at 01/02/2003: header 1, first record 2 to 4, second
  // date 5. In the second case 13/01 allows only day-first and 01/13 only month-first, so no
  // single order fits.
  const std::vector<Case> cases = {
      {"D3/3/2003\nT1\n^\nD01/02/2003\nT1\n^\n", 5, "day-first and month-first"},
      {"D13/01/2003\nT1\n^\nD01/13/2003\nT1\n^\n", 2, "neither"},
      {"D31/31/2003\nT1\n^\n", 2, "no day"},
      {"D1/2\nT1\n^\n", 2, "cannot be read"},
      {"Dyesterday\nT1\n^\n", 2, "cannot be read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    try {
      readQif(qif(c.body), "");
      // Without this, a file that is wrongly accepted would leave the try block quietly and the
      // test would pass.
      ADD_FAILURE() << "read";
    } catch (const BadInput& e) {
      EXPECT_EQ(e.line(), c.line) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

TEST(QifReaderTest, TheDateFormatDecides) {
  const std::string body = qif("D01/02/2003\nT1\n^\nD3/4'05\nT1\n^\n");
  // 01/02/2003 alone would be refused as ambiguous; the format settles it, and the same body gives
  // 1 February or 2 January. A two-digit year after an apostrophe is still accepted under %Y, so
  // 3/4'05 falls in 2005.
  EXPECT_EQ(datesOf(readQif(body, "%d/%m/%Y")),
            (std::vector<std::string>{"2003-02-01", "2005-04-03"}));
  EXPECT_EQ(datesOf(readQif(body, "%m/%d/%Y")),
            (std::vector<std::string>{"2003-01-02", "2005-03-04"}));
  try {
    readQif(qif("D01/02/2003\nT1\n^\nD2003-01-05\nT1\n^\n"), "%d/%m/%Y");
    ADD_FAILURE() << "read";
  } catch (const BadInput& e) {
    EXPECT_EQ(e.line(), 5);
  }
}

TEST(QifReaderTest, OnlyBankAccountsAreRead) {
  // The lower-case "bank" shows that the type's case does not matter. The date 1/13/2003 fixes its
  // own order, as 13 can be no month, so the type is the only thing that varies.
  for (const char* type : {"Bank", "Cash", "Oth A", "Oth L", "bank"}) {
    SCOPED_TRACE(type);
    EXPECT_EQ(
        readQif(std::string("!Type:") + type + "\nD1/13/2003\nT1\n^\n", "").transactions.size(),
        1u);
  }
  // The record is the same one accepted above, so only the account type can cause the refusal.
  for (const char* type : {"CCard", "Invst", "Port", "Invoice"}) {
    SCOPED_TRACE(type);
    EXPECT_THROW(readQif(std::string("!Type:") + type + "\nD1/13/2003\nT1\n^\n", ""), BadInput);
  }
  // A category list before the transactions is no account of its own.
  EXPECT_EQ(
      readQif("!Type:Cat\nNFood\nE\n^\n!Type:Bank\nD1/13/2003\nT1\n^\n", "").transactions.size(),
      1u);
  // An account header of another type refuses the file.
  EXPECT_THROW(readQif("!Account\nNVisa\nTCCard\n^\n!Type:Bank\nD1/13/2003\nT1\n^\n", ""),
               BadInput);
}

TEST(QifReaderTest, OneAccountAtATime) {
  const std::string two =
      "!Account\nNChecking\nTBank\n^\n!Type:Bank\nD1/13/2003\nT1\n^\n"
      "!Account\nNSavings\nTBank\n^\n!Type:Bank\nD1/14/2003\nT2\n^\n";
  try {
    readQif(two, "");
    ADD_FAILURE() << "read";
  } catch (const BadInput& e) {
    EXPECT_EQ(e.line(), 14);
  }
  // The same account's section twice is still one account.
  EXPECT_EQ(readQif("!Type:Bank\nD1/13/2003\nT1\n^\n!Type:Bank\nD1/14/2003\nT2\n^\n", "")
                .transactions.size(),
            2u);
}

TEST(QifReaderTest, MalformedTransactionsAreRefusedWithTheirLine) {
  struct Case {
    std::string text;
    int line;
  };
  const std::vector<Case> cases = {
      {"no header\n", 1},
      {"!Type:Bank\nD1/13/2003\n^\n", 2},             // no amount
      {"!Type:Bank\n\nT1.00\nPX\n^\n", 3},            // no date
      {"!Type:Bank\nD1/13/2003\nT1,5\n^\n", 2},       // a decimal comma
      {"!Type:Bank\nD1/13/2003\nT12,34.00\n^\n", 2},  // misplaced grouping
      {"!Type:Bank\nD1/13/2003\nT$12\n^\n", 2},
      {"!Nonsense\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      readQif(c.text, "");
      ADD_FAILURE() << "read";
    } catch (const BadInput& e) {
      EXPECT_EQ(e.line(), c.line) << e.what();
    }
  }
}

TEST(QifReaderTest, TextThatIsNotUtf8IsWindows1252) {
  // The byte E9 followed by a blank is not valid UTF-8, so the text is taken as Windows-1252: E9
  // becomes U+00E9 and 80 becomes the euro sign U+20AC.
  const Statement s = readQif(qif("D1/13/2003\nT1\nPCaf\xe9 \x80\n^\n"), "");
  EXPECT_EQ(s.transactions.at(0).payee, "Caf\xc3\xa9 \xe2\x82\xac");
  // With a byte order mark in front, the header must still be recognised, and the payee, already
  // UTF-8, must not be converted a second time.
  const Statement u = readQif("\xEF\xBB\xBF" + qif("D1/13/2003\nT1\nPCaf\xc3\xa9\n^\n"), "");
  EXPECT_EQ(u.transactions.at(0).payee, "Caf\xc3\xa9");
}

TEST(QifReaderTest, AccountBalanceOfTheHeader) {
  // The header's balance date takes part in finding the order. 4/10/1996 alone could be read both
  // ways, but 29/10/1996 can only be day-first, which makes the transaction's date 4 October.
  const Statement s = readQif(
      "!Account\nNChecking\nTBank\n/29/10/1996\n$200.29\n^\n!Type:Bank\nD4/10/1996\nT-1\n^\n", "");
  EXPECT_EQ(s.ledgerBalance, "200.29");
  EXPECT_EQ(s.balanceDate, "1996-10-29");
  EXPECT_EQ(s.transactions.at(0).date, "1996-10-04");
}

// What Finance::QIF, an independent reader, reads in a QIF file: date,
// amount, number and payee of each bank transaction.
struct PerlRecord {
  std::string date, amount, number, payee;
};

std::vector<PerlRecord> financeQif(const std::string& path) {
  const std::string perl = testing::findTool("perl");
  // The script prints one line per bank record with tabs between its fields; a field the record
  // lacks is printed as empty, so the later ones keep their places.
  const testing::ToolRun run = testing::runTool(
      {perl, "-MFinance::QIF", "-e",
       "my $q = Finance::QIF->new(file => $ARGV[0]);"
       "while (my $r = $q->next) { next unless $r->{header} eq 'Type:Bank';"
       "  print join(\"\\t\", map { $_ // '' } @$r{qw(date transaction number payee)}), \"\\n\"; }",
       path});
  // This check does not stop the function; a failed run hands back whatever was printed, and the
  // caller's comparison of sizes catches the missing records.
  EXPECT_EQ(run.status, 0) << run.err << " (Debian package libfinance-qif-perl)";
  std::vector<PerlRecord> out;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    PerlRecord r;
    std::getline(fields, r.date, '\t');
    std::getline(fields, r.amount, '\t');
    std::getline(fields, r.number, '\t');
    std::getline(fields, r.payee, '\t');
    out.push_back(r);
  }
  return out;
}

// Turns "2003-02-01" into "1/2/2003": std::stoi drops the leading zeros, matching the form in
// which Finance::QIF hands back the dates of ofx2qif.
std::string dayMonthYear(const std::string& iso) {
  return std::to_string(std::stoi(iso.substr(8, 2))) + "/" +
         std::to_string(std::stoi(iso.substr(5, 2))) + "/" + iso.substr(0, 4);
}

// libofx's samples made into QIF by its own ofx2qif: this reader, the OFX
// reader and Finance::QIF agree on every transaction.
TEST(QifReaderTest, Ofx2qifOfTheLibofxSamples) {
  const std::string ofx2qif = testing::findTool("ofx2qif");
  ASSERT_FALSE(ofx2qif.empty()) << "ofx2qif is not installed (Debian package ofx)";
  struct Sample {
    const char* name;
    const char* dateFormat;
  };
  // ofx2qif writes the day first. Where every date of a sample reads the
  // same either way, the order must be given.
  for (const auto& [sample, dateFormat] :
       {Sample{"fake1.ofx", ""}, Sample{"fake2.ofx", ""}, Sample{"fake3.ofx", ""},
        Sample{"ofx_spec160_stmtrs_example.sgml", ""}, Sample{"ofx-2.1.1-sect-16.5.4.2.ofx", ""},
        Sample{"example-listing1.xml", "%d/%m/%Y"}}) {
    SCOPED_TRACE(sample);
    testing::TempDir dir;
    const std::string ofx = testing::sampleFile(dir, sample);
    const testing::ToolRun made = testing::runInUtc({ofx2qif, ofx});
    ASSERT_EQ(made.status, 0);
    const std::string qifPath = dir.file("statement.qif");
    // Finance::QIF takes a file while readQif takes bytes, so the same output is stored for one
    // and passed directly to the other.
    testing::writeWhole(qifPath, made.out);

    if (*dateFormat != '\0') {
      EXPECT_THROW(readQif(made.out, ""), BadInput);
    }
    const Statement q = readQif(made.out, dateFormat);
    const Statement o = readOfx(testing::readWhole(ofx));
    const std::vector<PerlRecord> p = financeQif(qifPath);
    // Both sizes must agree before the loop, which uses one index into all three lists.
    ASSERT_EQ(q.transactions.size(), o.transactions.size());
    ASSERT_EQ(q.transactions.size(), p.size());
    for (std::size_t i = 0; i < p.size(); ++i) {
      const auto& t = q.transactions[i];
      SCOPED_TRACE(i);
      EXPECT_EQ(t.date, o.transactions[i].date);
      EXPECT_EQ(t.amount, o.transactions[i].amount);
      EXPECT_EQ(dayMonthYear(t.date), p[i].date);
      // Amounts are compared as text, so a different number of decimals would fail even where the
      // value is equal.
      EXPECT_EQ(t.amount, p[i].amount);
      EXPECT_EQ(t.checkNumber, p[i].number);
      EXPECT_EQ(t.payee, p[i].payee);
    }
    // Both sides are optional, so a balance absent from both readings counts as agreement.
    EXPECT_EQ(q.ledgerBalance, o.ledgerBalance);
  }
}

}  // namespace
}  // namespace meridux::importer
