#include "tools/report/report_program.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>

#include "books/cp437_utf8.h"
#include "datafile/data_file.h"
#include "register/entry_record.h"
#include "tests/support/temp_directory.h"

namespace meridux::report {
namespace {

using meridux::testing::TempDirectory;

// A small register file: the header and four entries of two months.
constexpr std::string_view kRegister =
    "03-31-2026\r\n 0 \r\n 102 \r\n 1 \r\n 4 \r\n"
    "01-02    1 PAYROLL                   D* 2150.00\r\n"
    "01-03  101 CORNER GROCERY            F* 84.37\r\n"
    "02-05  102 CITY POWER                AU 96.12\r\n"
    "02-09      FILLING STATION           B* 41.50\r\n";

struct ToolResult {
  int status;
  std::string out;
  std::string err;
};

class ReportProgramTest : public ::testing::Test {
 protected:
  void SetUp() override { dir.write("REG.HOM", kRegister); }

  ToolResult run(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = runReport(args, out, err, dir.path().string());
    return {status, out.str(), err.str()};
  }

  TempDirectory dir;
};

TEST_F(ReportProgramTest, UsageErrorsExitTwoWithAHint) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--months", "1-2"},
      {"--months", "0-3", "REG.HOM"},
      {"--months", "5-2", "REG.HOM"},
      {"--months=1-13", "REG.HOM"},
      {"--format", "pdf", "REG.HOM"},
      {"--budget"},
      {"--colour", "REG.HOM"},
  };
  for (const auto& args : cases) {
    const ToolResult r = run(args);
    EXPECT_EQ(r.status, kExitUsage) << (args.empty() ? "" : args[0]);
    EXPECT_NE(r.err.find("Try 'meridux-report --help'"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
  }
  const ToolResult help = run({"--help"});
  EXPECT_EQ(help.status, kExitDone);
  EXPECT_EQ(help.out.rfind("Usage: meridux-report", 0), 0u);
}

TEST_F(ReportProgramTest, BadInputExitsOneWithOneLine) {
  dir.write("BUDGET.TXT", "# ok\nF 100\nQ 5\n");
  dir.write("SHORT.HOM", "03-31-2026\r\n 0 \r\n");
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{"NONE.HOM"}, "meridux-report: cannot read NONE.HOM: File not found\n"},
      {{"SHORT.HOM"}, "meridux-report: cannot load SHORT.HOM: Input past end of file\n"},
      {{"--budget", "BUDGET.TXT", "REG.HOM"},
       "meridux-report: warning: the year of 4 entries is a guess from the file date "
       "\"03-31-2026\": no import record names them\n"
       "meridux-report: BUDGET.TXT:3: \"Q\" is neither an account code A-N nor an account name\n"},
      {{"--budget", "NOBUDGET", "REG.HOM"},
       "meridux-report: warning: the year of 4 entries is a guess from the file date "
       "\"03-31-2026\": no import record names them\n"
       "meridux-report: cannot read the budget NOBUDGET: File not found\n"},
  };
  for (const Case& c : cases) {
    const ToolResult r = run(c.args);
    EXPECT_EQ(r.status, kExitBadInput) << c.message;
    EXPECT_EQ(r.err, c.message);
    EXPECT_TRUE(r.out.empty());
  }
}

TEST_F(ReportProgramTest, NeverWritesOverItsInputByAnyPath) {
  ASSERT_EQ(::symlink((dir.path() / "REG.HOM").c_str(), (dir.path() / "LINK.HOM").c_str()), 0);
  for (const char* output : {"REG.HOM", "./REG.HOM", "LINK.HOM"}) {
    const ToolResult r = run({"-o", output, "REG.HOM"});
    EXPECT_EQ(r.status, kExitBadInput) << output;
    EXPECT_EQ(r.err, "meridux-report: will not write over the input file REG.HOM\n");
    EXPECT_EQ(dir.read("REG.HOM"), kRegister);
  }
}

// Every file the report reads, the configuration it reads by default among
// them, through a hard link as through a symbolic one; a copy may be replaced.
TEST_F(ReportProgramTest, NeverWritesOverAnyOfItsInputs) {
  std::string config = "Heading\r\n7\r\n0\r\n15\r\n";
  for (char code = 'A'; code <= 'N'; ++code) {
    config += std::string("Name ") + code + "\r\n";
  }
  dir.write("MERIDUX.CFG", config);
  dir.write("B.TXT", "F 100\n");
  ASSERT_EQ(::link((dir.path() / "REG.HOM").c_str(), (dir.path() / "HARD.HOM").c_str()), 0);
  ASSERT_EQ(::link((dir.path() / "B.TXT").c_str(), (dir.path() / "B2.TXT").c_str()), 0);
  ASSERT_EQ(::symlink("MERIDUX.CFG", (dir.path() / "CFG.LNK").c_str()), 0);
  const struct {
    std::vector<std::string> args;
    const char* input;
  } cases[] = {
      {{"-o", "HARD.HOM", "REG.HOM"}, "REG.HOM"},
      {{"--output=REG.HOM", "HARD.HOM"}, "HARD.HOM"},
      {{"-o", "MERIDUX.CFG", "REG.HOM"}, "MERIDUX.CFG"},
      {{"-o", "CFG.LNK", "REG.HOM"}, "MERIDUX.CFG"},
      {{"--config", "CFG.LNK", "-o", "MERIDUX.CFG", "REG.HOM"}, "CFG.LNK"},
      {{"--budget", "B.TXT", "-o", "B2.TXT", "REG.HOM"}, "B.TXT"},
      {{"--budget", "B2.TXT", "--format=html", "-o", "./B.TXT", "REG.HOM"}, "B2.TXT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const ToolResult r = run(c.args);
    EXPECT_EQ(r.status, kExitBadInput);
    EXPECT_EQ(r.err,
              "meridux-report: will not write over the input file " + std::string(c.input) + "\n");
    EXPECT_TRUE(r.out.empty());
    EXPECT_EQ(dir.read("REG.HOM"), kRegister);
    EXPECT_EQ(dir.read("MERIDUX.CFG"), config);
    EXPECT_EQ(dir.read("B.TXT"), "F 100\n");
  }
  dir.write("COPY.HOM", kRegister);
  const ToolResult copy = run({"-o", "COPY.HOM", "REG.HOM"});
  EXPECT_EQ(copy.status, kExitDone) << copy.err;
  EXPECT_EQ(dir.read("COPY.HOM").rfind("Meridux report: REG.HOM", 0), 0u) << dir.read("COPY.HOM");
}

TEST_F(ReportProgramTest, TextPagesHoldSixMonthsInEightyColumns) {
  const ToolResult r = run({"--months", "1-7", "REG.HOM"});
  ASSERT_EQ(r.status, kExitDone) << r.err;
  std::istringstream lines(r.out);
  std::string line;
  std::vector<std::string> headings;
  while (std::getline(lines, line)) {
    // A form feed starts every page after the first.
    if (!line.empty() && line[0] == '\f') {
      line.erase(0, 1);
    }
    EXPECT_LE(line.size(), 80u) << line;
    if (line.find("Jan") != std::string::npos || line.find("Jul") != std::string::npos) {
      headings.push_back(line);
    }
  }
  ASSERT_EQ(headings.size(), 2u);
  // Every month heading has its year: the file date 03-31-2026 puts them
  // all in 2026.
  EXPECT_EQ(headings[0],
            "                 Jan 2026   Feb 2026   Mar 2026   Apr 2026   May 2026   Jun 2026");
  EXPECT_EQ(headings[1], "                 Jul 2026");
  EXPECT_NE(r.out.find("\fMeridux report: REG.HOM"), std::string::npos);
  EXPECT_NE(r.out.find("page 2 of 2"), std::string::npos);
  // Without a configuration file the accounts take their default names.
  EXPECT_NE(r.out.find("Account F           84.37       0.00       0.00"), std::string::npos)
      << r.out;
}

TEST_F(ReportProgramTest, CsvHasARowPerAccountAndMonthWithTheBudget) {
  dir.write("B.TXT", "F 100\nb 40.00\n");
  const ToolResult r = run({"--format", "csv", "--budget", "B.TXT", "-o", "OUT.CSV", "REG.HOM"});
  ASSERT_EQ(r.status, kExitDone) << r.err;
  EXPECT_TRUE(r.out.empty());
  const std::string csv = dir.read("OUT.CSV");
  EXPECT_EQ(csv.rfind("account,name,month,actual,budget,over_under\r\n", 0), 0u);
  EXPECT_NE(csv.find("\r\nB,Account B,2026-02,41.50,40.00,1.50\r\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\r\nF,Account F,2026-01,84.37,100.00,-15.63\r\n"), std::string::npos);
  EXPECT_NE(csv.find("\r\nA,Account A,2026-02,96.12,,\r\n"), std::string::npos);
  EXPECT_NE(csv.find("\r\nD,Account D,2026-01,2150.00,,\r\n"), std::string::npos);
  // Fourteen accounts for two months and the header.
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 14 * 2 + 1);
  struct stat st {};
  ASSERT_EQ(::stat((dir.path() / "OUT.CSV").c_str(), &st), 0);
}

// The largest figures a register can hold: 900 entries of 99999.99, the
// spending of one month near 30 million and the deposits of the next near
// 60 million, the book of two such registers a balance near 60 million, a
// budget of 100 million. Every line of every page, the notes of the summary
// screen's rounding included, stays within 80 columns.
TEST_F(ReportProgramTest, TheLargestFiguresStayWithinEightyColumns) {
  auto full = [](char spent, std::string_view fileDate) {
    auto reg = std::make_unique<Register>();
    for (int i = 1; i <= 900; ++i) {
      const bool deposit = i % 3 != 0;
      reg->count = i;
      reg->setRecord(i, buildRecord(deposit ? "07-01" : "06-30", "", "A VERY LONG PAYEE NAME XY",
                                    std::string(1, deposit ? 'D' : spent), "*", "99999.99"));
    }
    return dataFileBytes(fileDate, 0.0f, *reg);
  };
  dir.write("BIG.HOM", full('A', "12-31-2021"));
  dir.write("BIGGER.HOM", full('N', "12-31-2022"));
  dir.write("B.TXT", "A 99999999.99\nN 1\n");
  const struct {
    std::vector<std::string> args;
    std::string lastBalance;  // the last cell of the last balance row
  } cases[] = {
      {{"--budget", "B.TXT", "BIG.HOM"}, " 29,999,997"},
      {{"--budget", "B.TXT", "BIG.HOM", "BIGGER.HOM"}, " 59,999,994"},
      // REG.HOM's balance of 2026 on top.
      {{"--months", "1-12", "BIG.HOM", "BIGGER.HOM", "REG.HOM"}, " 60,001,922"},
  };
  for (const auto& [args, lastBalance] : cases) {
    const ToolResult r = run(args);
    ASSERT_EQ(r.status, kExitDone) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    int headings = 0;
    std::string balance;
    while (std::getline(lines, line)) {
      if (line.rfind("Balance", 0) == 0) {
        balance = line;
      }
      if (!line.empty() && line[0] == '\f') {
        line.erase(0, 1);
      }
      EXPECT_LE(utf8Length(line), 80u) << line;
      headings +=
          line.rfind("              ", 0) == 0 && line.find("Jun 2021") != std::string::npos;
    }
    EXPECT_EQ(headings, 1) << r.out;
    // 300 checks of 99999.99 in June: 29,999,997.00, which a cell holds
    // only in whole dollars, and says so.
    EXPECT_NE(r.out.find(" 29,999,997"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("* figures too wide for their column are rounded"), std::string::npos);
    // The summary screen is held against a book of one register.
    EXPECT_EQ(
        r.out.find("* Jun 2021 Account A: the month summary screen shows") != std::string::npos,
        args.size() == 3)
        << r.out;
    // The balance runs on across the join: at the end of July 2022 the
    // 600 deposits less 300 checks of each year.
    EXPECT_EQ(balance.substr(balance.size() - 11), lastBalance) << balance;
  }
}

}  // namespace
}  // namespace meridux::report
