// The reconciliation's marks beside a register that the program itself loads,
// sorts and saves: every mark stays with its entry.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/program_harness.h"
#include "tools/reconcile/reconcile_program.h"

namespace meridux::testing {
namespace {

constexpr std::string_view kOutOfOrder =
    "10-31-1996\r\n 0 \r\n 1001 \r\n 0 \r\n 4 \r\n"
    "10-25 1001 GROCER                    F* 42.00\r\n"
    "10-20      ATM                       M* 300.00\r\n"
    "10-04 1000 CHECK                     F* 200.00\r\n"
    "10-01      OPENING BALANCE           $* 700.29\r\n";

std::string reconcile(const TempDirectory& dir, const std::vector<std::string>& args, int& status) {
  std::ostringstream out;
  std::ostringstream err;
  reconcile::Environment env;
  env.workingDirectory = dir.path().string();
  status = reconcile::runReconcile(args, out, err, env);
  return out.str() + err.str();
}

TEST(ReconcileMarksProgramTest, MarksSurviveTheProgramsSortAndSave) {
  ProgramHarness h;
  h.prepareSession();
  h.dir.write("OCT.HOM", kOutOfOrder);
  int status = -1;
  reconcile(h.dir, {"OCT.HOM", "--clear", "1000", "@2", "--balance", "200.29"}, status);
  ASSERT_EQ(status, reconcile::kExitBalanced);
  const std::string marks = h.dir.read("OCT.CLR");

  // Load, sort by date, save under the same name.
  ASSERT_TRUE(h.runMenu("bY4OCT{Enter}f{Enter}cY4OCT{Enter}")) << h.io.dump();
  ASSERT_EQ(h.io.line(7), "Status of current data in memory:  FILE SAVED") << h.io.dump();
  const std::string sorted = h.dir.read("OCT.HOM");
  ASSERT_NE(sorted, kOutOfOrder);
  ASSERT_LT(sorted.find("10-01      OPENING"), sorted.find("10-25 1001 GROCER"));

  const std::string after = reconcile(h.dir, {"OCT.HOM", "--balance", "200.29"}, status);
  EXPECT_EQ(status, reconcile::kExitBalanced) << after;
  EXPECT_NE(after.find("4 entries, 2 cleared"), std::string::npos) << after;
  EXPECT_NE(after.find("\ndifference: 0.00\n"), std::string::npos) << after;
  EXPECT_EQ(after.find("changed"), std::string::npos) << after;
  // Written again in the register's new order, the same two marks.
  EXPECT_EQ(h.dir.read("OCT.CLR"),
            "c 10-04 1000 CHECK                     F* 200.00\n"
            "c 10-20      ATM                       M* 300.00\n");
  EXPECT_NE(marks, h.dir.read("OCT.CLR"));
}

}  // namespace
}  // namespace meridux::testing
