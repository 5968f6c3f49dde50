// The marks as ledger and hledger see them in the exported journal: what
// the bank has cleared is what "--cleared" shows.
#include <gtest/gtest.h>

#include <sstream>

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
  ASSERT_FALSE(ledger.empty()) << "ledger is not installed";
  ASSERT_FALSE(hledger.empty()) << "hledger is not installed";
  TempDirectory dir;
  dir.write("OCT.HOM", testing::octoberRegister());
  std::ostringstream out;
  std::ostringstream err;
  Environment env;
  env.workingDirectory = dir.path().string();
  ASSERT_EQ(runReconcile({"OCT.HOM", "--clear", "1000", "@3", "--balance", "200.29", "--finish"},
                         out, err, env),
            kExitBalanced)
      << err.str();

  std::ostringstream journal;
  ASSERT_EQ(exporter::runExport({"OCT.HOM"}, journal, err, dir.path().string()), 0) << err.str();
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
  const ToolRun hl = runTool(
      {hledger, "-f", path, "bal", "--cleared", "assets:checking", "--no-total", "-O", "csv"});
  EXPECT_EQ(hl.status, 0) << hl.err;
  EXPECT_NE(hl.out.find("\"assets:checking\",\"$200.29\""), std::string::npos) << hl.out;
  const ToolRun all =
      runTool({hledger, "-f", path, "bal", "assets:checking", "--no-total", "-O", "csv"});
  EXPECT_NE(all.out.find("\"assets:checking\",\"$158.29\""), std::string::npos) << all.out;
}

}  // namespace
}  // namespace meridux::reconcile
