// Reconciling against real statements: the OFX standard's own example
// and the larger sample statements shipped with libofx.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

#include "books/statement/testing/statement_files.h"
#include "datafile/data_file.h"
#include "tests/support/temp_directory.h"
#include "tools/export/money_text.h"
#include "tools/import/import_program.h"
#include "tools/reconcile/reconcile_program.h"
#include "tools/reconcile/statement_marks.h"
#include "tools/reconcile/testing/october_register.h"

namespace meridux::reconcile {
namespace {

using importer::testing::kSampleDir;
using importer::testing::sampleBytes;
using meridux::testing::TempDirectory;

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

Outcome reconcileIn(const TempDirectory& dir, const std::vector<std::string>& args) {
  std::ostringstream out;
  std::ostringstream err;
  Environment env;
  env.workingDirectory = dir.path().string();
  const int status = runReconcile(args, out, err, env);
  return {status, out.str(), err.str()};
}

std::string lineStarting(const std::string& text, std::string_view start) {
  const auto at = ("\n" + text).find("\n" + std::string(start));
  if (at == std::string::npos) {
    return "";
  }
  return text.substr(at, text.find('\n', at) - at);
}

// The statement's transactions added up and its ledger balance, read from
// the file's own text.
struct StatementSums {
  Decimal transactions;
  Decimal ledger;
  int count = 0;
};

StatementSums sumsOf(const std::string& ofx) {
  StatementSums s;
  const std::regex amount("<TRNAMT>\\s*([-+]?[0-9.]+)");
  for (auto it = std::sregex_iterator(ofx.begin(), ofx.end(), amount); it != std::sregex_iterator();
       ++it) {
    Decimal d;
    EXPECT_TRUE(Decimal::parse((*it)[1].str(), d));
    s.transactions += d;
    ++s.count;
  }
  std::smatch ledger;
  EXPECT_TRUE(
      std::regex_search(ofx, ledger, std::regex("<LEDGERBAL>\\s*<BALAMT>\\s*([-+]?[0-9.]+)")));
  EXPECT_TRUE(Decimal::parse(ledger[1].str(), s.ledger));
  return s;
}

TEST(ReconcileStatementTest, TheOfxStandardsExampleBalancesAndOneCentOffDoesNot) {
  TempDirectory dir;
  dir.write("OCT.HOM", testing::octoberRegister());
  const std::string statement = kSampleDir + "/ofx_spec160_stmtrs_example.sgml";
  const Outcome balanced = reconcileIn(dir, {"OCT.HOM", "--statement", statement});
  EXPECT_EQ(balanced.status, kExitBalanced) << balanced.err;
  EXPECT_EQ(lineStarting(balanced.out, "statement balance:"), "statement balance: 200.29");
  EXPECT_EQ(lineStarting(balanced.out, "difference:"), "difference: 0.00");
  EXPECT_EQ(lineStarting(balanced.out, "entries the statement cleared:"),
            "entries the statement cleared: 2");
  EXPECT_EQ(lineStarting(balanced.out, "statement transactions missing"),
            "statement transactions missing from the register: 0");

  // Named as a QFX file's format, it reads the same.
  const Outcome qfx = reconcileIn(dir, {"OCT.HOM", "--statement", statement, "--format", "qfx"});
  EXPECT_EQ(qfx.status, kExitBalanced) << qfx.err;

  const Outcome off = reconcileIn(dir, {"OCT.HOM", "--balance", "200.30"});
  EXPECT_EQ(off.status, kExitNotBalanced);
  EXPECT_EQ(lineStarting(off.out, "difference:"), "difference: 0.01");
}

TEST(ReconcileStatementTest, TheStatementsDateBoundsTheListAndMissingTransactionsAreExplained) {
  TempDirectory dir;
  // The ATM withdrawal was never written down; a check of 10-30 comes after
  // the statement's date (1996-10-29).
  dir.write("OCT.HOM", testing::registerFile({testing::kOpening, testing::kCheck, testing::kGrocer,
                                              "10-30 1002 LATE CHECK                F* 9.00"}));
  const std::string statement = kSampleDir + "/ofx_spec160_stmtrs_example.sgml";
  const Outcome o = reconcileIn(dir, {"OCT.HOM", "--statement", statement, "--explain"});
  EXPECT_EQ(o.status, kExitNotBalanced) << o.err;
  EXPECT_EQ(lineStarting(o.out, "difference:"), "difference: -300.00");
  EXPECT_EQ(lineStarting(o.out, "outstanding entries"), "outstanding entries through 10-29: 1");
  EXPECT_EQ(lineStarting(o.out, "  statement transactions missing"),
            "  statement transactions missing from the register: 1, together -300.00 of the "
            "difference -300.00");
  EXPECT_NE(o.out.find("\n    1996-10-20 -300.00 "), std::string::npos) << o.out;
  // Neither the later check nor the grocer (42.00) makes the difference.
  EXPECT_EQ(o.out.find("@4 10-30"), std::string::npos) << o.out;
  // --through given wins over the statement's date.
  const Outcome later =
      reconcileIn(dir, {"OCT.HOM", "--statement", statement, "--through", "10-31"});
  EXPECT_EQ(lineStarting(later.out, "outstanding entries"), "outstanding entries through 10-31: 2");
}

TEST(ReconcileStatementTest, AStatementThatDoesNotAddUpShowsTheExactDifference) {
  TempDirectory dir;
  const std::string ofx = sampleBytes("fake1.ofx");
  ASSERT_FALSE(ofx.empty());
  dir.write("fake1.ofx", ofx);
  // An empty register of the statement's day: a new one would start at the
  // bank's balance.
  dir.write("FAKE.HOM", dataFileBytes("09-10-2021", 0.0f, Register{}));
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(importer::runImport({"--debit-account", "M", "FAKE.HOM", "fake1.ofx"}, out, err,
                                dir.path().string()),
            0)
      << err.str();
  const StatementSums sums = sumsOf(ofx);
  ASSERT_GT(sums.count, 100);

  // Every entry the import made is cleared; the register starts from nothing,
  // so the difference is the ledger balance less the transactions' sum.
  const Outcome o = reconcileIn(dir, {"FAKE.HOM", "--statement", "fake1.ofx"});
  EXPECT_EQ(o.status, kExitNotBalanced) << o.err;
  EXPECT_EQ(lineStarting(o.out, "entries the statement cleared:"),
            "entries the statement cleared: " + std::to_string(sums.count));
  // The statement's own date bounds the outstanding entries.
  std::smatch asOf;
  ASSERT_TRUE(std::regex_search(
      ofx, asOf, std::regex("<LEDGERBAL>\\s*<BALAMT>[^<]*<DTASOF>\\d{4}(\\d\\d)(\\d\\d)")));
  EXPECT_EQ(lineStarting(o.out, "outstanding entries"),
            "outstanding entries through " + asOf[1].str() + "-" + asOf[2].str() + ": 0");
  EXPECT_EQ(lineStarting(o.out, "difference:"),
            "difference: " + exporter::centsText(sums.ledger - sums.transactions));

  // With the opening balance that the statement implies, the month balances
  // to 0.00 and can be finished.
  const std::string register_ = dir.read("FAKE.HOM");
  const std::string opening =
      "01-01      OPENING BALANCE           $* " + (sums.ledger - sums.transactions).toString(2);
  std::istringstream lines(register_);
  std::vector<std::string> rows;
  for (std::string line; std::getline(lines, line);) {
    rows.push_back(line);
  }
  ASSERT_GE(rows.size(), 5u);
  std::string withOpening;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    withOpening += (i == 4 ? " " + std::to_string(sums.count + 1) + " \r" : rows[i]) + "\n";
    if (i == 4) {
      withOpening += opening + "\r\n";
    }
  }
  dir.write("FAKE.HOM", withOpening);
  const Outcome finished = reconcileIn(dir, {"FAKE.HOM", "--statement", "fake1.ofx", "--finish"});
  EXPECT_EQ(finished.status, kExitBalanced) << finished.err << finished.out;
  EXPECT_EQ(lineStarting(finished.out, "difference:"), "difference: 0.00");
  const std::string marks = dir.read("FAKE.CLR");
  // A mark for each entry, then the statement finished and its entries.
  const std::string statementLine = "\nR #statement 09-10 " + sums.ledger.toString(2) + "\n";
  const auto history = marks.find(statementLine);
  ASSERT_NE(history, std::string::npos) << marks.substr(marks.size() - 300);
  const std::string markLines = marks.substr(0, history + 1);
  EXPECT_EQ(std::count(markLines.begin(), markLines.end(), '\n'), sums.count);
  EXPECT_EQ(markLines.find("c "), std::string::npos);
  const std::string reconciled = marks.substr(history + statementLine.size());
  EXPECT_EQ(std::count(reconciled.begin(), reconciled.end(), '\n'), sums.count);
  EXPECT_EQ(reconciled.substr(0, 14), "R #reconciled ");
}

// A check and a card payment of one amount on one day clear their own
// entries whichever the statement lists first; an ATM withdrawal that two
// entries fit equally clears neither and is listed.
TEST(StatementMarksTest, TheOrderOfTheLinesClearsTheSameEntries) {
  const std::vector<std::string> records = {"10-04 1000 CHECK                     F* 50.00",
                                            "10-04      CARD PAYMENT              F* 50.00",
                                            "10-19      ATM                       M* 60.00",
                                            "10-21      ATM                       M* 60.00"};
  Register reg;
  for (std::size_t i = 0; i < records.size(); ++i) {
    reg.setRecord(static_cast<int>(i) + 1, records[i]);
  }
  reg.count = static_cast<int>(records.size());
  const auto line = [](const char* date, const char* number, const char* payee,
                       const char* amount) {
    statement::Transaction t;
    t.date = date;
    t.checkNumber = number;
    t.payee = payee;
    t.amount = amount;
    return t;
  };
  const statement::Transaction check = line("1996-10-04", "1000", "CHECK", "-50.00");
  const statement::Transaction card = line("1996-10-04", "", "CARD", "-50.00");
  const statement::Transaction atm = line("1996-10-20", "", "ATM", "-60.00");
  for (const auto& lines : {std::vector{check, card, atm}, std::vector{atm, card, check}}) {
    SCOPED_TRACE(lines.front().payee);
    statement::Statement s;
    s.transactions = lines;
    std::vector<Mark> marks(records.size(), Mark::None);
    StatementMarks m = clearFromStatement(s, reg, marks);
    std::sort(m.cleared.begin(), m.cleared.end());
    EXPECT_EQ(m.cleared, (std::vector<int>{1, 2}));
    EXPECT_EQ(marks, (std::vector<Mark>{Mark::Cleared, Mark::Cleared, Mark::None, Mark::None}));
    EXPECT_TRUE(m.missing.empty());
    ASSERT_EQ(m.unsure.size(), 1u);
    EXPECT_EQ(m.unsure[0].transaction.payee, "ATM");
    EXPECT_EQ(m.unsure[0].entries, (std::vector<int>{3, 4}));
  }
}

// Entries cleared by a first run are still the statement's on the second:
// nothing is missing, and nothing is cleared again.
TEST(ReconcileStatementTest, ASecondRunFindsNothingMissing) {
  TempDirectory dir;
  dir.write("OCT.HOM", testing::octoberRegister());
  const std::string statement = kSampleDir + "/ofx_spec160_stmtrs_example.sgml";
  const Outcome first = reconcileIn(dir, {"OCT.HOM", "--statement", statement});
  EXPECT_EQ(first.status, kExitBalanced) << first.err;
  EXPECT_EQ(lineStarting(first.out, "entries the statement cleared:"),
            "entries the statement cleared: 2");
  const Outcome second = reconcileIn(dir, {"OCT.HOM", "--statement", statement});
  EXPECT_EQ(second.status, kExitBalanced) << second.err;
  EXPECT_EQ(lineStarting(second.out, "entries the statement cleared:"),
            "entries the statement cleared: 0");
  EXPECT_EQ(lineStarting(second.out, "statement transactions missing"),
            "statement transactions missing from the register: 0");
  EXPECT_EQ(lineStarting(second.out, "difference:"), "difference: 0.00");
}

}  // namespace
}  // namespace meridux::reconcile
