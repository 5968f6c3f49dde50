// The CSV reader against hledger itself: the examples of hledger's manual
// and a table of small rules files must give the transactions hledger
// gives (the posting to account1 being the register's amount), and what
// hledger refuses must be refused.
#include "books/statement/csv_transactions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "books/bad_input.h"
#include "books/statement/read_statement.h"
#include "datafile/posix_disk.h"
#include "tests/support/temp_directory.h"
#include "tools/export/testing/journal_fixture.h"
#include "tools/export/testing/tools.h"

namespace meridux::statement::csv {
namespace {

using exporter::testing::findTool;
using exporter::testing::linesOf;
using exporter::testing::quotedFields;
using exporter::testing::readWhole;
using exporter::testing::runTool;
using exporter::testing::ToolRun;
using meridux::testing::TempDirectory;

// The CSV statement under the rules, read as the import reads it.
Statement readCsvStatement(const std::string& csvPath, const std::string& rulesPath) {
  // The format is set outright, so these tests do not depend on how a file's format would be
  // recognised.
  PosixDisk disk;
  importer::ReadOptions read;
  read.format = Format::Csv;
  read.rulesPath = rulesPath;
  return importer::readStatement(disk, csvPath, read);
}

// The environment variable gives the root of the source tree. Without it the directory of this
// source file is used, which needs the path in __FILE__ to be reachable from where the test runs.
std::filesystem::path manualExamples() {
  const char* source = std::getenv("MERIDUX_SOURCE_DIR");
  const std::filesystem::path root = source != nullptr
                                         ? std::filesystem::path(source) / "books" / "statement"
                                         : std::filesystem::path(__FILE__).parent_path();
  return root / "testdata" / "hledger-manual";
}

// "-5.0", "5,00" (hledger writes the decimal mark it read), "10" as one
// text: no trailing zeros, "." as the mark, no "-" on zero.
std::string plainNumber(std::string text) {
  // Every comma becomes a point, so the text must hold no digit grouping: "1,000" would come out
  // as "1".
  for (char& c : text) {
    c = c == ',' ? '.' : c;
  }
  // Zeros are dropped only after a decimal mark, or "10" would shrink to "1". "-5.0" becomes "-5."
  // and then "-5". The loop stops at the mark at the latest, so the text does not run empty.
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') {
      text.pop_back();
    }
    if (text.back() == '.') {
      text.pop_back();
    }
  }
  // "-0.0" has become "-0" by now, which must compare equal to a plain zero.
  return text == "-0" ? "0" : text;
}

// The columns compared with the reader's own transactions; a difference in any other column of
// hledger's output goes unnoticed.
struct Read {
  std::string date;
  std::string code;
  std::string description;
  std::string amount;  // of the first posting, plainNumber
};

// What hledger reads: the first posting of each transaction, or nothing
// when hledger refuses the file.
std::optional<std::vector<Read>> hledgerReads(const std::string& csv, const std::string& rules) {
  const std::string hledger = findTool("hledger");
  // A missing hledger returns the same nullopt as a refusal, so the failure is recorded here;
  // otherwise cases that the reader refuses would pass without any comparison.
  if (hledger.empty()) {
    ADD_FAILURE() << "hledger is not installed; the CSV reader is checked against it";
    return std::nullopt;
  }
  // Its input is UTF-8 whatever the test's locale.
  const ToolRun run = runTool({"/usr/bin/env", "LC_ALL=C.UTF-8", hledger, "-f", csv, "--rules-file",
                               rules, "print", "-O", "csv"});
  // Any status but zero is taken as a refusal, whatever hledger printed about it.
  if (run.status != 0) {
    return std::nullopt;
  }
  std::vector<Read> reads;
  // The transaction index of the last row kept. hledger writes a row for each posting, and the
  // rows of one transaction share their index.
  std::string lastIndex;
  const std::vector<std::string> lines = linesOf(run.out);
  // Fields are quoted and a comment may hold line ends: join until the
  // quotes balance.
  std::string row;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    row += (row.empty() ? "" : "\n") + lines[i];
    // An odd number of quotes means that a quoted field is still open, so the next line is joined
    // on. A doubled quote inside a field adds two and leaves the parity alone.
    if (std::count(row.begin(), row.end(), '"') % 2 != 0) {
      continue;
    }
    const std::vector<std::string> f = quotedFields(row);
    row.clear();
    EXPECT_EQ(f.size(), 14u) << lines[i];
    // A new index marks the first posting of a transaction; the later postings repeat the index
    // and are dropped. The size is tested again because EXPECT_EQ lets the loop go on, and f[8]
    // must exist.
    if (f.size() == 14 && f[0] != lastIndex) {
      reads.push_back({f[1], f[4], f[5], plainNumber(f[8])});
      lastIndex = f[0];
    }
  }
  return reads;
}

// Holds either a statement or the error text, so a test can look at a refusal without a try block
// of its own.
struct Outcome {
  std::optional<Statement> statement;
  std::string error;
  int line = 0;  // of the statement, for an error in it
};

Outcome readWithRules(const std::string& csv, const std::string& rules) {
  Outcome o;
  // Only BadInput counts as a refusal. Any other exception passes through and fails the test that
  // called.
  try {
    o.statement = readCsvStatement(csv, rules);
  } catch (const BadInput& e) {
    o.error = e.what();
    o.line = e.line();
  }
  return o;
}

// The same transactions as hledger, or a refusal where hledger refuses.
void expectAsHledger(const std::string& csv, const std::string& rules, std::string_view title) {
  SCOPED_TRACE(std::string(title));
  const auto expected = hledgerReads(csv, rules);
  const Outcome got = readWithRules(csv, rules);
  // Where hledger refuses, it is enough that the reader refuses too; the reasons are not compared.
  // RefusalsNameTheirLine checks the messages.
  if (!expected) {
    EXPECT_FALSE(got.statement) << "hledger refuses it, but it was read";
    return;
  }
  // An ASSERT, because the statement is dereferenced next. It leaves this function but not the
  // caller, so the remaining cases still run.
  ASSERT_TRUE(got.statement) << "hledger reads it, but: " << got.error;
  const auto& ts = got.statement->transactions;
  // Equal sizes are required before the loop, which uses one index for both lists.
  ASSERT_EQ(ts.size(), expected->size());
  for (std::size_t i = 0; i < ts.size(); ++i) {
    const Read& e = (*expected)[i];
    EXPECT_EQ(ts[i].date, e.date) << "transaction " << i + 1;
    EXPECT_EQ(ts[i].checkNumber, e.code) << "transaction " << i + 1;
    EXPECT_EQ(ts[i].payee, e.description) << "transaction " << i + 1;
    // Both sides go through plainNumber, so "5.00" and "5" agree; the digits the reader keeps are
    // checked in other tests.
    EXPECT_EQ(plainNumber(ts[i].amount), e.amount) << "transaction " << i + 1;
  }
}

std::string examplePath(std::string_view name) {
  return (manualExamples() / name).string();
}

TEST(CsvRulesManualTest, EveryExampleReadsAsHledgerReadsIt) {
  // Each name stands for a pair of files, NAME.csv and NAME.csv.rules.
  for (const std::string_view name :
       {"basic", "bankofireland-checking", "amazon-orders", "paypal-custom", "currency-in-amount",
        "currency-field", "currency-assigned"}) {
    const std::string csv = examplePath(std::string(name) + ".csv");
    const std::string rules = csv + ".rules";
    expectAsHledger(csv, rules, name);
    // expectAsHledger is satisfied when both sides refuse, or when both find nothing. Reading once
    // more makes sure that each example gives at least one transaction.
    const Outcome got = readWithRules(csv, rules);
    ASSERT_TRUE(got.statement) << got.error;
    EXPECT_FALSE(got.statement->transactions.empty()) << name;
  }
}

// What the manual itself prints for its examples.
TEST(CsvRulesManualTest, TheManualsOwnOutput) {
  const Statement boi = readCsvStatement(examplePath("bankofireland-checking.csv"),
                                         examplePath("bankofireland-checking.csv.rules"));
  ASSERT_EQ(boi.transactions.size(), 2u);
  EXPECT_EQ(boi.format, Format::Csv);
  EXPECT_EQ(boi.transactions[0].date, "2012-12-07");
  EXPECT_EQ(boi.transactions[0].payee, "LODGMENT       529898");
  // Amounts keep the digits they were written with, here "10.0" and below "-5", so they are
  // compared as text without plainNumber.
  EXPECT_EQ(boi.transactions[0].amount, "10.0");
  EXPECT_EQ(boi.transactions[0].sourceLine, 2);
  EXPECT_EQ(boi.transactions[1].payee, "PAYMENT");
  EXPECT_EQ(boi.transactions[1].amount, "-5");
  EXPECT_EQ(boi.transactions[1].account2, "");
  EXPECT_EQ(boi.ledgerBalance, "126");
  EXPECT_EQ(boi.balanceDate, "2012-12-07");

  // No amount1: the posting to assets:amazon balances the others.
  const Statement amazon =
      readCsvStatement(examplePath("amazon-orders.csv"), examplePath("amazon-orders.csv.rules"));
  ASSERT_EQ(amazon.transactions.size(), 2u);
  EXPECT_EQ(amazon.transactions[0].checkNumber, "16000000000000DGLNJPI1P9B8DKPVHL");
  // The same text is expected as the check number and as the id of the transaction.
  EXPECT_EQ(amazon.transactions[0].id, "16000000000000DGLNJPI1P9B8DKPVHL");
  EXPECT_EQ(amazon.transactions[0].payee, "To Foo.");
  EXPECT_EQ(amazon.transactions[0].memo, "status:Completed");
  EXPECT_EQ(amazon.transactions[0].account2, "expenses:misc");
  EXPECT_EQ(amazon.transactions[0].amount, "-20.00");
  EXPECT_EQ(amazon.transactions[1].payee, "To Adapteva, Inc.");
  EXPECT_EQ(amazon.transactions[1].amount, "-26.00");
  EXPECT_FALSE(amazon.ledgerBalance);

  const Statement paypal =
      readCsvStatement(examplePath("paypal-custom.csv"), examplePath("paypal-custom.csv.rules"));
  // The two columns are gathered into lists, so that one comparison covers each of them and a
  // failure prints the whole list.
  std::vector<std::string> accounts;
  std::vector<std::string> amounts;
  for (const Transaction& t : paypal.transactions) {
    accounts.push_back(t.account2);
    amounts.push_back(t.amount);
  }
  EXPECT_EQ(accounts, (std::vector<std::string>{"expenses:online:apps", "assets:bank:wf:pchecking",
                                                "expenses:dues", "assets:bank:wf:pchecking",
                                                "expenses:dues", "assets:bank:wf:pchecking",
                                                "revenues:foss donations:darcshub"}));
  EXPECT_EQ(amounts,
            (std::vector<std::string>{"-6.99", "6.99", "-7.00", "7.00", "-2.00", "2.00", "9.41"}));
  EXPECT_EQ(paypal.transactions[1].payee, "Bank Deposit to PP Account for 60P57143A8206782E");
  // The seven amounts cancel in pairs down to the last one: -6.99 + 6.99 - 7.00 + 7.00 - 2.00 +
  // 2.00 + 9.41 = 9.41, which is the balance expected here.
  EXPECT_EQ(paypal.ledgerBalance, "9.41");
}

// The examples are the manual's own text, not something written here.
TEST(CsvRulesManualTest, TheExamplesAreTheManualsText) {
  const std::string zcat = findTool("zcat");
  ASSERT_FALSE(zcat.empty());
  // The manual is read from where the system's hledger package puts it, so this test needs the
  // documentation installed as well as the program.
  const ToolRun manual = runTool({zcat, "/usr/share/doc/hledger/hledger.info.gz"});
  ASSERT_EQ(manual.status, 0) << "hledger's manual is not installed: " << manual.err;
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(manualExamples())) {
    const std::string text = readWhole(entry.path().string());
    ASSERT_FALSE(text.empty()) << entry.path();
    // Each file must appear in the manual in one piece. The line end in front makes it start at
    // the beginning of a line, not in the middle of one.
    EXPECT_NE(manual.out.find("\n" + text), std::string::npos) << entry.path();
    ++files;
  }
  // The count guards the loop: with an empty directory it would check nothing and pass, and an
  // example added or lost shows up here.
  EXPECT_EQ(files, 15);
}

// One comparison with hledger: the title names the case in a failure, and the two texts become the
// rules file and the CSV file.
struct RulesCase {
  std::string title;
  std::string rules;
  std::string csv;
};

const std::string kFields = "fields date,description,amount\n";
const std::string kInOut = "fields date,description,amount-in,amount-out\naccount1 assets:bank\n";

std::vector<RulesCase> amountCases() {
  std::vector<RulesCase> cases;
  // The outer quotes belong to the CSV text. An amount with a comma needs them, or the comma would
  // split it into two fields.
  for (const std::string_view amount : {"\"1,000\"",
                                        "\"1,000.5\"",
                                        "\"1.000,5\"",
                                        "1 000",
                                        "\"1,00,000.5\"",
                                        "1.2.3",
                                        "1E3",
                                        "1e-2",
                                        "\"1,5E1\"",
                                        "- 5",
                                        "$ -5",
                                        "-$5",
                                        "(5)",
                                        "($5)",
                                        "-($5)",
                                        "--5",
                                        "-+5",
                                        "+5",
                                        "\"(-5)\"",
                                        "\"((5))\"",
                                        "\"--(5)\"",
                                        "\"- -5\"",
                                        "\"$(5)\"",
                                        "-",
                                        "()",
                                        "5 USD",
                                        "5USD",
                                        "€5",
                                        "£-3",
                                        "\"-$1,234.56\"",
                                        ".5",
                                        "5.",
                                        "-0",
                                        "5-",
                                        "1.5 3",
                                        "USD5 EUR",
                                        "1_000",
                                        "'5",
                                        "5e",
                                        "1,000.",
                                        "1.000.",
                                        "5 e3",
                                        "\"\\\"a b\\\"5\"",
                                        "e5"}) {
    cases.push_back(
        {"amount " + std::string(amount), kFields, "2020-01-01,foo," + std::string(amount) + "\n"});
  }
  // The same texts are read under both marks, because "1,000" can be a thousand or a one with
  // three decimal places, and the directive decides which.
  for (const std::string_view mark : {".", ","}) {
    for (const std::string_view amount : {"\"1,000\"", "\"1.000\"", "\"1.000,5\"", "\"1,5E2\""}) {
      cases.push_back({"decimal-mark " + std::string(mark) + " " + std::string(amount),
                       "decimal-mark " + std::string(mark) + "\n" + kFields,
                       "2020-01-01,foo," + std::string(amount) + "\n"});
    }
  }
  // Each text supplies two columns, amount-in and then amount-out: "5," is five in and nothing
  // out, and "," leaves both empty. The set covers both filled, zeros, signs and blanks.
  for (const std::string_view inOut :
       {"5,", ",5", "5,5", "5,0", "0,0", ",", "-5,", ",-5", "0.00,$3", " , 4", "--,4", "(),4"}) {
    cases.push_back({"amount-in/out " + std::string(inOut), kInOut,
                     "2020-01-01,foo," + std::string(inOut) + "\n"});
  }
  // The rule puts a minus sign in front of the value. For the record below, "-5" matches [1-9] and
  // becomes "--5", so the case also tests how a doubled sign is read.
  const std::string signedOut =
      "fields date,description,amount1-in,amount1-out\naccount1 assets:bank\naccount2 x\n"
      "if %amount1-out [1-9]\n amount1-out -%amount1-out\n";
  cases.push_back({"a signed amount-out flipped", signedOut, "2020-01-01,foo,,-5\n"});
  // The record gives one numbered amount and names one account, so nothing in the rules supplies
  // the other side.
  cases.push_back({"numbered in and out alone do not balance",
                   "fields date,description,amount1-in,amount1-out\naccount1 assets:bank\n",
                   "2020-01-01,foo,5,\n"});
  // "in" and "out" are not journal fields, so they assign nothing themselves and serve through %in
  // and %out. The first record matches on its 1 and takes amount1 from %in; the second has "0"
  // there and takes "-4" from %out.
  cases.push_back({"both values of in/out used by if rules",
                   "fields date,description,in,out\naccount1 a\naccount2 b\n"
                   "if %in [1-9]\n amount1 %in\nif %out [1-9]\n amount1 %out\n",
                   "2020-01-01,foo,\"1\",\"none\"\n2020-01-02,bar,\"0\",\"-4\"\n"});
  // Both columns bear on the first posting, with 5 under amount and 100 under amount1, so the
  // result shows which of them counts.
  cases.push_back({"amount1 with the legacy amount",
                   "fields date,description,amount,amount1\naccount1 a\n",
                   "2020-01-01,foo,5,100\n"});
  // The records stand newest first, and the column named "_" is not used. Taken by date, the
  // balances 100 and 130 mean amounts of 100 and 30; taken in file order they would mean 130 and
  // -30.
  cases.push_back({"a balance assignment from a running balance",
                   "fields date,description,_,balance\naccount1 assets:bank\naccount2 x\n",
                   "2020-01-03,bar,,130\n2020-01-01,foo,5,100\n"});
  // The amounts have opposite signs, 5 without a currency and -3 in EUR, so one can be the price
  // of the other. The next case has the same figures with one sign.
  cases.push_back(
      {"two commodities balance through a price",
       "fields date,description,amount1,amount2\naccount1 a\naccount2 b\ncurrency2 EUR\n",
       "2020-01-01,foo,5,-3\n"});
  cases.push_back(
      {"two commodities of one sign do not",
       "fields date,description,amount1,amount2\naccount1 a\naccount2 b\ncurrency2 EUR\n",
       "2020-01-01,foo,5,3\n"});
  // The rule ends in a blank on purpose. An assignment keeps everything up to the end of its line,
  // so the currency is "EUR" with a blank after it.
  cases.push_back({"currency with a blank", "fields date,description,amount\ncurrency EUR \n",
                   "2020-01-01,foo,5\n"});
  // The amount has a symbol of its own, so the assigned currency meets a "$" that is already
  // there.
  cases.push_back({"currency before a symbol", "fields date,description,amount\ncurrency EUR\n",
                   "2020-01-01,foo,$5\n"});
  return cases;
}

std::vector<RulesCase> dateCases() {
  std::vector<RulesCase> cases;
  // No date-format is given, so these go through the default reading. Among them are days that do
  // not exist (2020-02-30), a leap day that does (2020-02-29) and a date with blanks around it.
  for (const std::string_view date : {"2020/1/2", "2020.01.02", " 2020-01-02 ", "20-01-02",
                                      "2020-02-30", "2020-13-01", "02/01/2020", "2020-02-29"}) {
    cases.push_back(
        {"date " + std::string(date), kFields, "\"" + std::string(date) + "\",foo,5\n"});
  }
  // Pairs of a format and a value, with matches and mismatches mixed, since hledger decides which
  // is which. Some leave the cut between digits open: "1072012" under %-d%m%Y could begin with day
  // 1 or day 10. "07/29/68" and "07/29/69" lie on either side of a possible change of century.
  const std::vector<std::pair<std::string_view, std::string_view>> formats = {
      {"%d/%m/%Y", "1/2/2020"},
      {"%-d/%-m/%Y", "001/02/2020"},
      {"%e/%m/%Y", "  9/02/2020"},
      {"%b %-d, %Y", "jul 29, 2012"},
      {"%b %-d, %Y", "JULY 29, 2012"},
      {"%B %-d, %Y", "jul 29, 2012"},
      {"%m/%d/%y", "07/29/68"},
      {"%m/%d/%y", "07/29/69"},
      {"%Y-%h-%d", "2012-Jul-29"},
      {"%-m/%-d/%Y %l:%M %p some other junk", "7/29/2012  3:04 PM some other junk"},
      {"%d/%m/%Y  ", "29/07/2012"},
      {"%Y-%m-%dT%H:%M:%S%z", "2012-07-29T23:30:00+0100"},
      {"%d/%m/%Y %Z", "29/07/2012 PDT"},
      {"%m/%Y", "07/2012"},
      {"%a %d/%m/%Y", "Mon 29/07/2012"},
      {"%-d%m%Y", "1072012"},
      {"%-d%-m%Y", "3122012"},
      {"%-H%-M %d/%m/%Y", "111 29/07/2012"},
      {"%F", "2012-07-29"},
      {"%D", "07/29/12"},
      {"%Y-%m-%d", "12345-01-02"},
      {"%y-%m-%d", "5-01-02"},
      {"%-y-%m-%d", "5-01-02"},
      {"%d %m %Y", "29   07 2012"},
      {"%d %m %Y", "2907 2012"},
      {"%m/%d/%Y", "2/29/2011"},
      {"%d-%b-%Y", "29-Sept-2012"},
  };
  // The value is quoted because some of the dates contain a comma. Blanks at the end of a format
  // reach the format parser, since the directive hands over its value as written.
  for (const auto& [format, value] : formats) {
    cases.push_back({"date-format " + std::string(format) + " on " + std::string(value),
                     kFields + "date-format " + std::string(format) + "\n",
                     "\"" + std::string(value) + "\",foo,5\n"});
  }
  cases.push_back(
      {"a bad date2", "fields date,description,amount,date2\n", "2020-01-01,foo,5,x\n"});
  // The status is the fourth column: "x" here is no status mark, while the next case has "!" with
  // blanks around it.
  cases.push_back(
      {"a bad status", "fields date,description,amount,status\n", "2020-01-01,foo,5,x\n"});
  cases.push_back(
      {"a status", "fields date,description,amount,status\n", "2020-01-01,foo,5, ! \n"});
  return cases;
}

std::vector<RulesCase> ruleCases() {
  // Three records despite the name. The second payee holds a comma inside quotes, and the amounts
  // 5, 7 and 8 differ so that a matcher on the amount can pick out one record.
  const std::string two = "2020-01-01,Foo Bar,5\n2020-01-02,\"Baz, Inc\",7\n2020-01-03,qux,8\n";
  // Every rules text runs over the same three records, so a case differs from its neighbours in
  // the rules alone. Those with if rules mark their matches with a changed description or code,
  // which are columns the comparison sees. Texts that hledger refuses are listed among those it
  // reads.
  const std::vector<std::pair<std::string_view, std::string>> rules = {
      {"matchers on the lines after if", kFields + "if foo\nqux\n description M\n"},
      {"a matcher anded", kFields + "if\nfoo\n& %amount 5\n description M\n"},
      {"an anded matcher after a one-line if", kFields + "if qux\n& %amount 7\n description M\n"},
      {"a record matcher sees fields joined by commas",
       kFields + "if ^2020-01-02,baz, inc,7$\n description M\n"},
      {"a field matcher by name and by number",
       kFields + "if %description ^baz\n description M\nif %3 8\n description N\n"},
      {"a field matcher on an unknown field", kFields + "if %nope nope\n description M\n"},
      {"a field name run into its pattern", kFields + "if %amount5\n description M\n"},
      {"case and word boundaries", kFields + "if \\bBAZ\\b\n description M\n"},
      {"bracket classes", kFields + "if %amount [[:digit:]]\n description M %amount\n"},
      {"a pattern hledger cannot compile", kFields + "if foo(\n description M\n"},
      {"a lazy quantifier", kFields + "if a.*?c\n description M\n"},
      {"the last assignment wins", kFields + "if foo\n description IF\ndescription TOP\n"},
      {"a fields list after an assignment", "description X\n" + kFields},
      {"an if table", kFields + "if,description,code\nfoo,hi,1\n%amount 7,there,2\n\ncode 3\n"},
      {"an if table with another separator", kFields + "if|comment|code\n%description ^baz|c|9\n"},
      {"skip in an if block", kFields + "if foo\n skip 2\n"},
      {"end in an if block", kFields + "if baz\n end\n"},
      {"a comment inside an if block", kFields + "if foo\n code 1\n # c\n description y\n"},
      {"an if block ended by a blank line", kFields + "if foo\n code 1\n\n description y\n"},
      {"a blank-only line inside an if block", kFields + "if foo\n code 1\n   \n description y\n"},
      {"an if block without rules", kFields + "if foo\n\n"},
      {"an unknown rule", kFields + "frobnicate 3\n"},
      {"an indented rule at the top level", kFields + " code 1\n"},
      {"comments", "# one\n; two\n* three\n   # four\n" + kFields},
      {"upper-case field names", "fields Date,DESCRIPTION,Amount\n"},
      {"a fields list of one name", "fields date\n"},
      {"assignments with colons", "fields date,d,amount\ndescription :  %d!\ncode:%3\n"},
      {"no date", "fields a,description,amount\n"},
      {"interpolation: unknown names, numbers, blanks",
       kFields + "description [%5] [%nope] [%003] %description-x\n"},
      {"a % that starts no name", kFields + "description 50% off %description\n"},
      {"a description over lines", kFields + "description  %description \\n %amount \n"},
      {"newest-first", "newest-first\n" + kFields},
      {"skip with a colon", "skip: 1\n" + kFields},
      {"skip that is not a number", "skip x\n" + kFields},
      {"separator", "separator |x\n" + kFields},
      {"account1 empty", kFields + "account1\n"},
      {"an account with a blank and an amount", kFields + "account1 assets:bank  5\n"},
      {"a third posting", kFields + "account1 a\naccount2 b\namount3 1\n"},
  };
  std::vector<RulesCase> cases;
  for (const auto& [title, text] : rules) {
    cases.push_back({std::string(title), text, two});
  }
  // Patterns and records outside ASCII, whose case is folded otherwise.
  const std::string accented =
      "2020-01-01,CAFÉ MÜLLER,5\n2020-01-02,école d'été,6\n2020-01-03,Ecole,7\n"
      "2020-01-04,ПРОДУКТЫ,8\n";
  // Each pattern is written in the other case from its record: "müller" against "MÜLLER", "ÉCOLE"
  // against "école" and "продукты" against "ПРОДУКТЫ". Folding ASCII letters alone would find none
  // of them.
  cases.push_back({"letters outside ASCII in either case",
                   kFields + "if %description müller\n description M\nif ÉCOLE\n code E\n"
                             "if продукты\n description P\n",
                   accented});
  // An "é" takes two bytes in UTF-8. The dot in "^.cole" has to match the whole letter, and [é]
  // has to stand for one letter and not for either of its bytes.
  cases.push_back({"brackets and dots outside ASCII",
                   kFields + "if %description ^[é]\n code A\nif %description ^.cole\n"
                             " description E\nif %description ^[a-z]+$|^[^a-z]+$\n code L\n",
                   accented});
  // An anchor belongs to its own branch: "^2020-01-02|INC,7$" asks for that start or that end, not
  // for both. The second pattern finds the third record through its end, ",qux,8".
  cases.push_back({"alternation and anchors on the whole record",
                   kFields + "if ^2020-01-02|INC,7$\n description M\nif ,qux,8$|^x\n code Q\n",
                   two});
  return cases;
}

std::vector<RulesCase> csvCases() {
  // CSV texts that test how records and fields are cut: line ends, quotes, empty lines and the
  // order of dates. Some are readable and some are not, and hledger's answer decides.
  const std::vector<std::pair<std::string_view, std::string>> files = {
      {"CR LF line ends", "2020-01-01,foo,5\r\n2020-01-02,bar,6\r\n"},
      {"a byte order mark",
       "\xEF\xBB\xBF"
       "2020-01-01,foo,5\n"},
      {"a quote inside a field", "2020-01-01,fo\"o,5\n"},
      {"a blank before a quote", "2020-01-01, \"foo\",5\n"},
      {"a record of one field", "2020-01-01,foo,5\njunk\n"},
      {"a lone carriage return", "2020-01-01,foo,5\r2020-01-02,bar,6\r"},
      {"no line end at the end", "2020-01-01,foo,5"},
      {"a line of blanks", "2020-01-01,foo,5\n   \n"},
      {"a quoted field over lines", "2020-01-01,\" foo \n\n  bar \",5\n2020-01-02,x,1\n"},
      {"doubled quotes", "2020-01-01,\"foo \"\"bar\"\"\",5\n"},
      {"text after a closing quote", "2020-01-01,\"foo\"x,5\n"},
      {"an unterminated quote", "2020-01-01,\"unterminated,5\n"},
      {"empty lines", "\n\n2020-01-01,foo,5\n\n\n2020-01-02,bar,6\n"},
      {"more fields than named", "2020-01-01,foo,5,,x\n"},
      {"unicode case", "2020-01-01,CAFÉ,5\n"},
      {"newest first by its dates",
       "2020-01-03,c,1\n2020-01-02,b1,1\n2020-01-02,b2,1\n2020-01-01,a,1\n"},
      {"one day only", "2020-01-02,b1,1\n2020-01-02,b2,1\n"},
      {"unsorted, first date later than last",
       "2020-01-02,b1,1\n2020-01-03,c,1\n2020-01-01,a1,1\n2020-01-02,b2,1\n2020-01-01,a2,1\n"},
  };
  std::vector<RulesCase> cases;
  for (const auto& [title, text] : files) {
    cases.push_back({std::string(title), kFields + "if ^caf.$\n code C\n", text});
  }
  // Two header lines with an empty line between them. If skip counted the empty line, the second
  // "h" would be left over as a record of one field.
  cases.push_back(
      {"header lines and empty lines", "skip 2\n" + kFields, "h\n\nh\n2020-01-01,foo,5\n"});
  // There are fewer lines in the file than skip asks to pass over.
  cases.push_back(
      {"more header lines than records", "skip 5\n" + kFields, "h\n2020-01-01,foo,5\n"});
  // The record "junk" has a single field, which is an error in other cases. This one shows whether
  // a skip rule drops the record before its fields are counted.
  cases.push_back({"a skipped record of one field", kFields + "if junk\n skip\n",
                   "2020-01-01,foo,5\njunk\n2020-01-02,bar,6\n"});
  // The pattern is four commas in a row, which the record of five empty fields has and the others
  // do not. The last record tells whether reading stopped there.
  cases.push_back({"ending at an empty record", kFields + "if ,,,,\n end\n",
                   "2020-01-01,foo,5\n,,,,\n2020-01-02,bar,6\n"});
  // Written in capitals, since the name of the separator is compared in lower case.
  cases.push_back({"a tab separator", "separator TAB\n" + kFields, "2020-01-01\tfoo\t5\n"});
  cases.push_back({"a semicolon separator", "separator ;\n" + kFields, "2020-01-01;foo;\"5,5\"\n"});
  return cases;
}

// Writes each case to a directory of its own test and compares the reader with hledger on the same
// two files.
class CsvRulesAgreementTest : public ::testing::Test {
 protected:
  void check(const std::vector<RulesCase>& cases) {
    for (const RulesCase& c : cases) {
      // The same two file names serve every case, so the title is what tells one failure from
      // another.
      dir.write("d.csv", c.csv);
      dir.write("r.rules", c.rules);
      expectAsHledger((dir.path() / "d.csv").string(), (dir.path() / "r.rules").string(), c.title);
    }
  }

  // The test framework builds a new fixture for each test, so files left by one test are not seen
  // by the next.
  TempDirectory dir;
};

TEST_F(CsvRulesAgreementTest, Amounts) {
  check(amountCases());
}

TEST_F(CsvRulesAgreementTest, Dates) {
  check(dateCases());
}

TEST_F(CsvRulesAgreementTest, Rules) {
  check(ruleCases());
}

TEST_F(CsvRulesAgreementTest, CsvText) {
  check(csvCases());
}

// Includes are read relative to the including file, before the rules.
TEST_F(CsvRulesAgreementTest, Includes) {
  std::filesystem::create_directories(dir.path() / "rules" / "more");
  // The include is relative to rules/, while the one in accounts.rules is relative to rules/more/,
  // so a wrong base directory at either level would miss its file.
  dir.write("rules/main.rules", kFields + "include more/accounts.rules\ncode %amount\n");
  // The include line has no line end after it, which must not keep it from being read.
  dir.write("rules/more/accounts.rules", "account1 assets:checking\ninclude payees.rules");
  dir.write("rules/more/payees.rules", "if\nfoo\nbaz\n description FOO\n");
  dir.write("d.csv", "2020-01-01,foo,5\n2020-01-02,baz,6\n2020-01-03,qux,7\n");
  const std::string csv = (dir.path() / "d.csv").string();
  const std::string rules = (dir.path() / "rules/main.rules").string();
  expectAsHledger(csv, rules, "includes");
  const Statement s = readCsvStatement(csv, rules);
  ASSERT_EQ(s.transactions.size(), 3u);
  // "baz" is matched by a block two includes down. "qux" below is matched by none, but gets its
  // code from the top-level rule that follows the include.
  EXPECT_EQ(s.transactions[1].payee, "FOO");
  EXPECT_EQ(s.transactions[2].payee, "qux");
  EXPECT_EQ(s.transactions[2].checkNumber, "7");

  // An included file ends with an empty line, which ends an if block.
  dir.write("rules/more/payees.rules", "if foo\n");
  dir.write("rules/main.rules", kFields + "include more/payees.rules\n description FOO\n");
  expectAsHledger(csv, rules, "an include inside an if block");
  try {
    readCsvStatement(csv, rules);
    ADD_FAILURE() << "read";
  } catch (const BadInput& e) {
    EXPECT_EQ(std::string(e.what()),
              (dir.path() / "rules/more/payees.rules").string() +
                  ":1: an if block without rules (they follow it, indented)");
  }
}

// The rules and every file they include are read against one bound, and
// no file is read while it is being read already.
TEST_F(CsvRulesAgreementTest, IncludesAreBoundedAndLoopFree) {
  const std::size_t bound = kRulesMaxBytes;
  // The text, then a comment that makes it size bytes long.
  const auto sized = [](std::string text, std::size_t size) {
    // Two bytes are set aside for the "#" and the line end, so a size of 10 with no text gives
    // "#", eight x and the line end. The text must be at least two bytes shorter than size, or the
    // unsigned subtraction wraps around, and must end its last line, or the "#" would not start a
    // comment.
    text += "#" + std::string(size - text.size() - 2, 'x') + "\n";
    return text;
  };
  const std::string rules = kFields + "account1 assets:bank\n";
  const std::string tooLarge = ": the rules and their includes are larger than 1 MiB in all";
  struct Case {
    std::string_view title;
    std::vector<std::pair<std::string, std::string>> files;  // r.rules first
    std::string message;  // DIR/ the directory; empty when the rules are read
  };
  // The parts bound / 2 and bound - bound / 2 add up to the bound exactly, even for an odd one,
  // and one more byte goes past it. In the case of a file included twice, each copy takes half,
  // and the few bytes of r.rules push the second copy over.
  const std::vector<Case> cases = {
      {"a rules file at the bound", {{"r.rules", sized(rules, bound)}}, ""},
      {"a rules file past the bound",
       {{"r.rules", sized(rules, bound + 1)}},
       "DIR/r.rules" + tooLarge},
      {"includes at the bound together",
       {{"r.rules", sized(rules + "include b.rules\n", bound / 2)},
        {"b.rules", sized("", bound - bound / 2)}},
       ""},
      {"includes past the bound together",
       {{"r.rules", sized(rules + "include b.rules\n", bound / 2)},
        {"b.rules", sized("", bound - bound / 2 + 1)}},
       "DIR/r.rules:3: cannot include DIR/b.rules" + tooLarge},
      {"a file included twice counts twice",
       {{"r.rules", rules + "include b.rules\ninclude b.rules\n"},
        {"b.rules", sized("", bound / 2)}},
       "DIR/r.rules:4: cannot include DIR/b.rules" + tooLarge},
      {"a file that includes itself",
       {{"r.rules", rules + "include r.rules\n"}},
       "DIR/r.rules:3: an include loop: DIR/r.rules includes itself"},
      {"a file that includes itself by another name",
       {{"r.rules", rules + "include ./r.rules\n"}},
       "DIR/r.rules:3: an include loop: DIR/r.rules includes itself"},
      {"two files that include each other",
       {{"r.rules", rules + "include b.rules\n"}, {"b.rules", "include r.rules\n"}},
       "DIR/b.rules:1: an include loop: DIR/r.rules includes DIR/b.rules, which includes "
       "DIR/r.rules"},
      {"a loop below the top",
       {{"r.rules", rules + "include b.rules\n"},
        {"b.rules", "include c.rules\n"},
        {"c.rules", "\ninclude b.rules\n"}},
       "DIR/c.rules:2: an include loop: DIR/b.rules includes DIR/c.rules, which includes "
       "DIR/b.rules"},
      {"one file included by two others is no loop",
       {{"r.rules", rules + "include b.rules\ninclude c.rules\n"},
        {"b.rules", "include d.rules\n"},
        {"c.rules", "include d.rules\n"},
        {"d.rules", "# shared\n"}},
       ""},
  };
  const std::string prefix = dir.path().string() + "/";
  dir.write("d.csv", "2020-01-01,foo,5\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.title));
    for (const auto& [name, text] : c.files) {
      dir.write(name, text);
    }
    const Outcome got = readWithRules(prefix + "d.csv", prefix + "r.rules");
    if (c.message.empty()) {
      ASSERT_TRUE(got.statement) << got.error;
      EXPECT_EQ(got.statement->transactions.size(), 1u);
    } else {
      std::string expected = c.message;
      // The search starts from the beginning each time, so the path of the temporary directory
      // must not contain "DIR/" itself, or this would not end.
      for (auto at = expected.find("DIR/"); at != std::string::npos; at = expected.find("DIR/")) {
        expected.replace(at, 4, prefix);
      }
      EXPECT_FALSE(got.statement);
      EXPECT_EQ(got.error, expected);
      // An error in the rules has no line in the statement; its own line number is part of the
      // text.
      EXPECT_EQ(got.line, 0);
    }
    // The files are removed so that a later case cannot pick up an include that an earlier one
    // wrote.
    for (const auto& file : c.files) {
      std::filesystem::remove(dir.path() / file.first);
    }
  }
}

// Where hledger reads something the register cannot take, or something
// hledger's own versions and manual disagree about, the reader refuses.
TEST_F(CsvRulesAgreementTest, RefusalsNameTheirLine) {
  struct Refusal {
    std::string_view title;
    std::string rules;
    std::string csv;
    std::string message;  // "d.csv:N: reason" for line N of the statement
  };
  const std::string twoLines = "2020-01-01,foo,5\n2020-01-02,bar,\n";
  std::string tenOfEighteenNines;
  for (int day = 1; day <= 10; ++day) {
    // Days below 10 get a leading zero, to keep the dates in the form YYYY-MM-DD.
    tenOfEighteenNines += "2020-01-" + std::string(day < 10 ? "0" : "") + std::to_string(day) +
                          ",foo,999999999999999999\n";
  }
  const std::vector<Refusal> cases = {
      {"a virtual account1", kFields + "account1 (assets:bank)\n", twoLines,
       "d.csv:1: account1 \"(assets:bank)\" is a virtual posting, which is not supported"},
      {"an amount1 in two commodities",
       "fields date,description,amount2,amount3\naccount1 a\naccount2 b\naccount3 c\n"
       "currency3 EUR\n",
       "2020-01-01,foo,5,3\n",
       "d.csv:1: the amount of posting 1 would be in several commodities: 5, EUR3"},
      {"a record with no posting", kFields, twoLines,
       "d.csv:2: the rules give no posting to account1 (no account1, amount or balance)"},
      {"a GNU class hledger takes as a letter", kFields + "\nif %amount \\d\n code 1\n", twoLines,
       "r.rules:3: \"\\d\": \\d is not supported"},
      {"a date-format it does not know", "date-format %s\n" + kFields, twoLines,
       "r.rules:1: date-format \"%s\": %s is not supported"},
      {"a directive given twice", "skip 1\n" + kFields + "skip 2\n", twoLines,
       "r.rules:3: skip is given a second time"},
      {"words after the fields list", "fields date, description amount\n", twoLines,
       "r.rules:1: unexpected \"amount\" in the fields list"},
      {"an unknown rule", kFields + "# note\nfrobnicate 3\n", twoLines,
       "r.rules:3: unknown rule \"frobnicate\""},
      {"a rule indented at the top", kFields + "\n code 1\n", twoLines,
       "r.rules:3: an indented rule outside an if block"},
      {"an if block without rules", kFields + "if foo\nbar\n\n code 1\n", twoLines,
       "r.rules:2: an if block without rules (they follow it, indented)"},
      {"a comment among the rules of a block", kFields + "if foo\n code 1\n # why\n", twoLines,
       "r.rules:4: not a field assignment: \"# why\" (an if block holds field assignments, "
       "skip and end)"},
      {"a bad regular expression", kFields + "if foo(\n code 1\n", twoLines,
       "r.rules:2: \"foo(\": this regular expression cannot be compiled (Unmatched ( or \\()"},
      {"an if table row short of values", kFields + "if,code,comment\nfoo,1\n", twoLines,
       "r.rules:3: a row of the if table with 1 values for 2 fields"},
      {"a missing include", kFields + "include nothere.rules\n", twoLines,
       "r.rules:2: cannot include DIR/nothere.rules: No such file or directory"},
      {"no date", "fields a,description,amount\n", twoLines,
       "r.rules: the rules give no date: name a field date, or assign date at the top level"},
      {"a bad date", kFields, "2020-01-01,foo,5\n\n2020-02-30,bar,6\n",
       "d.csv:3: cannot read \"2020-02-30\" as the date as YYYY-MM-DD, YYYY/MM/DD or YYYY.MM.DD "
       "(no date-format)"},
      {"a bad date with a format", kFields + "date-format %d/%m/%Y\n", "1/2/2020,foo,5\n",
       "d.csv:1: cannot read \"1/2/2020\" as the date with date-format %d/%m/%Y"},
      {"a bad amount", kFields, "2020-01-01,foo,5\n2020-01-02,bar,\"1.5 3\"\n",
       "d.csv:2: cannot read \"1.5 3\" (amount) as an amount: digits after the number"},
      {"an amount of 19 digits", kFields, "2020-01-01,foo,1234567890.123456789\n",
       "d.csv:1: cannot read \"1234567890.123456789\" (amount) as an amount: more than 18 "
       "digits"},
      {"19 places", kFields, "2020-01-01,foo,0.0000000000000000001\n",
       "d.csv:1: cannot read \"0.0000000000000000001\" (amount) as an amount: more than 18 "
       "digits"},
      {"an exponent past 18 digits", kFields, "2020-01-01,foo,5E18\n",
       "d.csv:1: cannot read \"5E18\" (amount) as an amount: more than 18 digits"},
      // 10 at 18 places is past 64 bits, though the sum is not.
      {"a posting past 64 bits at the places of the sum",
       "fields date,description,amount1,amount2\naccount1 a\naccount2 b\n",
       "2020-01-01,foo,10,-0.999999999999999999\n",
       "d.csv:1: amounts too large to add up exactly (18 digits)"},
      {"a running balance past 64 bits", kFields + "account1 assets:bank\n", tenOfEighteenNines,
       "d.csv:10: amounts too large to add up exactly (18 digits)"},
      {"a balance assignment past 64 bits",
       "fields date,description,amount,balance\naccount1 assets:bank\n",
       "2020-01-01,foo,999999999999999999,\n2020-01-02,bar,,0.5\n",
       "d.csv:2: amounts too large to add up exactly (18 digits)"},
      {"a price", kFields, "2020-01-01,foo,5 @ $2\n",
       "d.csv:1: cannot read \"5 @ $2\" (amount) as an amount: prices and lot annotations are not "
       "supported"},
      {"two amounts for one posting", kInOut, "2020-01-01,foo,1,2\n",
       "d.csv:1: more than one amount for posting 1 (amount-in, amount-out)"},
      {"postings that do not balance",
       "fields date,description,amount1,amount2\naccount1 a\naccount2 b\n",
       "2020-01-01,foo,5,-5\n2020-01-02,foo,5,-4\n",
       "d.csv:2: the postings do not balance: they add up to 1"},
      {"two postings without amounts", kFields + "account1 a\naccount2 b\n", "2020-01-01,foo,\n",
       "d.csv:1: more than one posting without an amount (postings 1 and 2)"},
      {"a quote inside a field", kFields, "2020-01-01,foo,5\n\n2020-01-01,fo\"o,5\n",
       "d.csv:3: a double quote inside a field that does not start with one"},
      {"a quoted field that never ends", kFields, "2020-01-01,\"foo\n\n,5\n",
       "d.csv:1: a quoted field without its closing quote"},
      {"a record of one field", kFields, "2020-01-01,\"a\nb\",5\njunk\n",
       "d.csv:3: a record of one field (is the separator right?)"},
      {"a CSV file that is not UTF-8", kFields, "2020-01-01,foo,5\n2020-01-02,caf\xE9,5\n",
       "d.csv:2: not UTF-8 text"},
  };
  const std::string prefix = dir.path().string() + "/";
  for (const Refusal& c : cases) {
    SCOPED_TRACE(std::string(c.title));
    dir.write("d.csv", c.csv);
    dir.write("r.rules", c.rules);
    const Outcome got = readWithRules(prefix + "d.csv", prefix + "r.rules");
    EXPECT_FALSE(got.statement);
    // A message that begins with "d.csv:" is about the statement, and its line is checked apart
    // from its text. The others are about the rules and are compared whole, path included.
    if (c.message.rfind("d.csv:", 0) == 0) {
      // The statement's own lines come apart from the reason, which the
      // command prints after the statement's name.
      const auto colon = c.message.find(": ");
      // The number starts after the six characters of "d.csv:" and runs up to the first colon
      // followed by a blank: "d.csv:10: amounts" has that colon at 8, which leaves "10".
      EXPECT_EQ(got.line, std::stoi(c.message.substr(6, colon - 6)));
      EXPECT_EQ(got.error, c.message.substr(colon + 2));
    } else {
      std::string expected = prefix + c.message;
      // One replacement is enough here, because no message in this table holds "DIR/" more than
      // once.
      if (const auto at = expected.find("DIR/"); at != std::string::npos) {
        expected.replace(at, 4, prefix);
      }
      EXPECT_EQ(got.line, 0);
      EXPECT_EQ(got.error, expected);
    }
  }
}

// What a statement keeps besides the oracle's columns.
TEST_F(CsvRulesAgreementTest, LinesMemosAndBalances) {
  dir.write("d.csv",
            "Date,Text,Amount,Balance\n"
            "2020-01-02,\"two\nlines\",-1.50,98.50\n"
            "\n"
            "2020-01-01,first,100,100.00\n");
  // The bare skip drops the header. The backslash and n in the comment rule are two characters in
  // the file, and the memo expected below has a line end in their place.
  dir.write("r.rules",
            "skip\nfields date,description,amount,balance\naccount1 assets:checking\n"
            "comment one\\ntwo %amount\ncode %2\n");
  const Statement s =
      readCsvStatement((dir.path() / "d.csv").string(), (dir.path() / "r.rules").string());
  ASSERT_EQ(s.transactions.size(), 2u);
  // Newest first by its dates: the last record comes first.
  EXPECT_EQ(s.transactions[0].sourceLine, 5);
  EXPECT_EQ(s.transactions[0].checkNumber, "first");
  // The source line of a record spread over several lines is the one it starts on.
  EXPECT_EQ(s.transactions[1].sourceLine, 2);
  // The line end inside the quoted field has become a blank, both in the payee and in the code
  // taken from %2.
  EXPECT_EQ(s.transactions[1].payee, "two lines");
  EXPECT_EQ(s.transactions[1].checkNumber, "two lines");
  // %amount is filled in as the record has it, with its sign and both decimal places.
  EXPECT_EQ(s.transactions[1].memo, "one\ntwo -1.50");
  EXPECT_EQ(s.transactions[1].amount, "-1.50");
  // The balance comes from the latest record by date, which stands first in the file: 100.00 less
  // 1.50 is 98.50, on 2020-01-02.
  EXPECT_EQ(s.ledgerBalance, "98.50");
  EXPECT_EQ(s.balanceDate, "2020-01-02");
}

}  // namespace
}  // namespace meridux::statement::csv
