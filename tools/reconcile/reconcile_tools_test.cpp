// The marks as ledger and hledger see them in the exported journal: what
// the bank has cleared is what "--cleared" shows.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <tuple>

#include "tests/support/temp_directory.h"
#include "tools/export/export_program.h"
#include "tools/export/testing/tools.h"
#include "tools/reconcile/reconcile_program.h"
#include "tools/reconcile/testing/october_register.h"

namespace meridux::reconcile {
namespace {

using exporter::testing::findTool;
using exporter::testing::runTool;
using exporter::testing::ToolRun;
using meridux::testing::TempDirectory;

TEST(ReconcileToolsTest, TheExportMarksClearedEntriesForLedgerAndHledger) {
  const std::string ledger = findTool("ledger");
  const std::string hledger = findTool("hledger");
  // A missing tool fails the test instead of skipping it, so the comparison cannot drop out
  // unnoticed.
  ASSERT_FALSE(ledger.empty()) << "ledger is not installed";
  ASSERT_FALSE(hledger.empty()) << "hledger is not installed";
  TempDirectory dir;
  dir.write("OCT.HOM", testing::octoberRegister());
  std::ostringstream out;
  std::ostringstream err;
  Environment env;
  env.workingDirectory = dir.path().string();
  // Finishing leaves both entries marked "R", not "c", so what follows shows that the export
  // treats a reconciled entry as cleared.
  ASSERT_EQ(runReconcile({"OCT.HOM", "--clear", "1000", "@3", "--balance", "200.29", "--finish"},
                         out, err, env),
            kExitBalanced)
      << err.str();

  std::ostringstream journal;
  ASSERT_EQ(exporter::runExport({"OCT.HOM"}, journal, err, dir.path().string()), 0) << err.str();
  // The star after the date is the journal's sign for a cleared transaction. The check has it; the
  // grocer, which was never marked, must come out without it.
  EXPECT_NE(journal.str().find("\n1996-10-04 * (1000) CHECK\n"), std::string::npos)
      << journal.str();
  EXPECT_NE(journal.str().find("\n1996-10-25 (1001) GROCER\n"), std::string::npos);
  dir.write("oct.journal", journal.str());
  const std::string path = (dir.path() / "oct.journal").string();

  // The statement's balance, from the cleared entries alone; all of them
  // together give the register's.
  const ToolRun cleared = runTool({ledger, "-f", path, "--cleared", "bal", "assets:checking",
                                   "--balance-format", "%(quantity(scrub(display_total)))\n"});
  EXPECT_EQ(cleared.status, 0) << cleared.err;
  EXPECT_EQ(cleared.out, "200.29\n");
  // Leaving out the total row and asking for CSV gives one quoted row for the account, which can
  // be searched for exactly.
  const ToolRun hl = runTool(
      {hledger, "-f", path, "bal", "--cleared", "assets:checking", "--no-total", "-O", "csv"});
  EXPECT_EQ(hl.status, 0) << hl.err;
  EXPECT_NE(hl.out.find("\"assets:checking\",\"$200.29\""), std::string::npos) << hl.out;
  // Without --cleared the grocer's 42.00 counts as well: 200.29 - 42.00 = 158.29.
  const ToolRun all =
      runTool({hledger, "-f", path, "bal", "assets:checking", "--no-total", "-O", "csv"});
  EXPECT_NE(all.out.find("\"assets:checking\",\"$158.29\""), std::string::npos) << all.out;
}

// ledger's cleared balance of the journal that the export makes now.
std::string ledgerCleared(const TempDirectory& dir, const std::string& ledger) {
  // Exports afresh on each call and overwrites oct.journal, so the answer reflects the register
  // and marks as they are now. The checks are EXPECT and not ASSERT because ASSERT returns without
  // a value, which a function returning a string does not allow.
  std::ostringstream journal;
  std::ostringstream err;
  EXPECT_EQ(exporter::runExport({"OCT.HOM"}, journal, err, dir.path().string()), 0) << err.str();
  const std::string path = (dir.path() / "oct.journal").string();
  // The stream is a temporary, destroyed at the end of this statement. That flushes and closes the
  // file before ledger opens it.
  std::ofstream(path) << journal.str();
  const ToolRun run = runTool({ledger, "-f", path, "--cleared", "bal", "assets:checking",
                               "--balance-format", "%(quantity(scrub(display_total)))\n"});
  EXPECT_EQ(run.status, 0) << run.err;
  return run.out;
}

TEST(ReconcileToolsTest, FinishedStatementsAreKeptAChangeIsReportedAndTheLastCanBeUndone) {
  const std::string ledger = findTool("ledger");
  ASSERT_FALSE(ledger.empty()) << "ledger is not installed";
  TempDirectory dir;
  dir.write("OCT.HOM", testing::octoberRegister());
  // Returns status, output and error text in that order, for the structured bindings below.
  // Successive calls share the directory, and so the marks file.
  const auto run = [&](const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    Environment env;
    env.workingDirectory = dir.path().string();
    const int status = runReconcile(args, out, err, env);
    return std::make_tuple(status, out.str(), err.str());
  };
  const auto [finished, finishOut, finishErr] =
      run({"OCT.HOM", "--clear", "1000", "@3", "--balance", "200.29", "--through", "10-29",
           "--finish"});
  ASSERT_EQ(finished, kExitBalanced) << finishErr;
  // The statement is dated 10-29 as --through gave it, not 10-20 after its latest entry. The
  // numbers 2 and 3 in the history are the entries' positions at the time of finishing.
  EXPECT_EQ(dir.read("OCT.CLR"), "R " + std::string(testing::kCheck) + "\nR " +
                                     std::string(testing::kAtm) +
                                     "\nR #statement 10-29 200.29\nR "
                                     "#reconciled 2 " +
                                     std::string(testing::kCheck) + "\nR #reconciled 3 " +
                                     std::string(testing::kAtm) + "\n");
  // The export reads the file with its history as before.
  EXPECT_EQ(ledgerCleared(dir, ledger), "200.29\n");

  const auto [listed, history, historyErr] = run({"OCT.HOM", "--history"});
  EXPECT_EQ(listed, kExitBalanced) << historyErr;
  EXPECT_NE(history.find("finished statements: 1\n"
                         "  statement of 10-29: ending balance 200.29, 2 entries reconciled\n"
                         "    @2\t" +
                         std::string(testing::kCheck) + "\n"),
            std::string::npos)
      << history;

  // The ATM entry corrected afterwards, and the register sorted otherwise.
  dir.write("OCT.HOM", testing::registerFile({testing::kOpening, testing::kGrocer, testing::kCheck,
                                              "10-20      ATM                       M* 30.00"}));
  const auto [changed, changedOut, changedErr] = run({"OCT.HOM"});
  // The report uses the number kept in the history: the ATM entry was @3 when the statement was
  // finished, though it now stands fourth. The check has moved as well, but its text is the same.
  // The "was" line quotes the record as it was reconciled.
  EXPECT_NE(changedOut.find("statement of 10-29 no longer balances: entry @3 changed\n  was " +
                            std::string(testing::kAtm) + "\n"),
            std::string::npos)
      << changedOut;
  // With the original records back, the kept marks fit their entries again, and the undo below
  // finds both of them.
  dir.write("OCT.HOM", testing::octoberRegister());

  const auto [refused, refusedOut, refusedErr] = run({"OCT.HOM", "--undo-last"});
  EXPECT_EQ(refused, kExitBadInput);
  EXPECT_EQ(refusedErr,
            "meridux-reconcile: --undo-last turns the 2 entries of the statement of 10-29 back to "
            "cleared; add --yes to do it\n");
  const auto [undone, undoneOut, undoneErr] = run({"OCT.HOM", "--undo-last", "--yes"});
  EXPECT_EQ(undone, kExitBalanced) << undoneErr;
  EXPECT_NE(undoneOut.find("statement of 10-29 undone: 2 entries cleared again\n"),
            std::string::npos);
  // Undoing turns "R" back to "c" and takes the statement's history lines away, while the entries
  // stay cleared. That is why ledger's cleared balance is unchanged afterwards.
  EXPECT_EQ(dir.read("OCT.CLR"),
            "c " + std::string(testing::kCheck) + "\nc " + std::string(testing::kAtm) + "\n");
  EXPECT_EQ(ledgerCleared(dir, ledger), "200.29\n");
  // The history is empty now, so --yes does not help: there is nothing to undo, and that counts as
  // bad input.
  const auto [none, noneOut, noneErr] = run({"OCT.HOM", "--undo-last", "--yes"});
  EXPECT_EQ(none, kExitBadInput);
  EXPECT_EQ(noneErr, "meridux-reconcile: no finished statement to undo\n");
}

}  // namespace
}  // namespace meridux::reconcile
