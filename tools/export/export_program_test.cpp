/*
 * Runs the export command as a user would, with argument lists and real files in a temporary
 * directory, and checks the exit status, both output streams and the files left behind. Most tests
 * call runExport in this process through the fixture, which captures the streams. Two may need
 * another process: the unreadable file when the tests run as root, and the failed write, which
 * starts the built program under a file-size limit. The helpers build registers and configurations
 * byte by byte, so that a test can also make them too short or give them a wrong count.
 */
#include "tools/export/export_program.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tools/companion/testing/file_size_limit.h"
#include "tools/export/testing/journal_fixture.h"

namespace meridux::exporter::testing {
namespace {

// A data file as the program saves it: file date, balance, the two
// counters, the count and the records, each line ending in CR LF.
std::string dataFile(std::string_view fileDate, const std::vector<std::string>& lines, int count) {
  // The count is passed apart from the lines so that the two can disagree: SHORT.HOM below
  // announces 3 records and holds one.
  std::string bytes =
      std::string(fileDate) + "\r\n 0 \r\n 101 \r\n 1 \r\n " + std::to_string(count) + " \r\n";
  for (const auto& line : lines) {
    bytes += line + "\r\n";
  }
  return bytes;
}

// The opening balance and the salary add, the rent subtracts: 600.00 + 300.00 - 200.00 gives the
// $700.00 the journal tests look for.
const std::vector<std::string> kExample = {
    entry("01-01", "", "Opening balance", "$", "600.00"),
    entry("01-05", "1", "Salary", "D", "300.00"),
    entry("02-01", "101", "Rent", "A", "200.00"),
};

// What standard error says of kExample's years, which no import record gives.
const std::string kGuessOfThree =
    "meridux-export: warning: the year of 3 entries is a guess from the file date "
    "\"01-15-1990\": no import record names them\n";

// Four lines come before the account names. The name for A is the caller's and the loop adds those
// for B to N, 14 names in all, so a test can tell by A's name which file was read.
std::string config(std::string_view accountA) {
  std::string cfg = "Heading\r\n7\r\n0\r\n15\r\n" + std::string(accountA) + "\r\n";
  for (char code = 'B'; code <= 'N'; ++code) {
    cfg += std::string("Name ") + code + "\r\n";
  }
  return cfg;
}

// Gives a test its own directory, which is also the working directory of the run, so that file
// names in the arguments can be relative.
class ExportProgramTest : public ::testing::Test {
 protected:
  // Both streams are emptied first, so after a run they hold the text of that run alone. A test
  // that needs earlier output must check it before running again.
  int run(const std::vector<std::string>& args) {
    out.str("");
    err.str("");
    return runExport(args, out, err, dir.path().string());
  }

  TempDirectory dir;
  std::ostringstream out;
  std::ostringstream err;
};

TEST_F(ExportProgramTest, HelpAndVersion) {
  EXPECT_EQ(run({"--help"}), 0);
  // Searching backwards from position 0 can match only at the start, so rfind(text, 0) == 0 means
  // "begins with". The same form is used in the tests below.
  EXPECT_EQ(out.str().rfind("Usage: meridux-export [--format journal|csv] [--year YYYY]", 0), 0u)
      << out.str();
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(run({"--version"}), 0);
  EXPECT_EQ(out.str().rfind("meridux-export ", 0), 0u) << out.str();
  EXPECT_EQ(out.str().back(), '\n');
}

// A usage error ends with status 2, while files that cannot be read or written end with 1. The
// named register files do not exist here, so the status also shows that the arguments are judged
// before any file is opened.
TEST_F(ExportProgramTest, UsageErrors) {
  const struct {
    std::vector<std::string> args;
    std::string_view message;
  } cases[] = {
      {{}, "no register file given"},
      {{"--year", "2024", "A.HOM", "B.HOM"},
       "--year dates every entry in one year: give it with one register file"},
      {{"--frobnicate", "A.HOM"}, "unknown option '--frobnicate'"},
      {{"--format", "xml", "A.HOM"}, "unknown format 'xml' (journal or csv)"},
      {{"--format=", "A.HOM"}, "unknown format '' (journal or csv)"},
      {{"A.HOM", "--format"}, "option '--format' needs a value"},
      {{"--year", "90", "A.HOM"}, "--year needs a year of four digits from 1400 to 9999, not '90'"},
      {{"--year=1399", "A.HOM"},
       "--year needs a year of four digits from 1400 to 9999, not '1399'"},
      {{"A.HOM", "-o"}, "option '-o' needs a value"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.args), 2) << c.message;
    EXPECT_EQ(err.str(), "meridux-export: " + std::string(c.message) +
                             "\nTry 'meridux-export --help' for more information.\n");
    EXPECT_EQ(out.str(), "");
  }
}

TEST_F(ExportProgramTest, FilesThatCannotBeLoaded) {
  // One record more than the 900 that a later test loads successfully. The count and the lines
  // agree here, so the size alone is the cause of the error.
  dir.write("COUNT.HOM", dataFile("01-15-1990", std::vector<std::string>(901, kExample[2]), 901));
  dir.write("SHORT.HOM", dataFile("01-15-1990", {kExample[0]}, 3));
  // Ends after the balance, before the counters and the count, so the loading fails in the header
  // rather than in the records.
  dir.write("HALF.HOM", "01-15-1990\r\n 0 \r\n");
  dir.write("EMPTY.HOM", "");
  std::filesystem::create_directory(dir.path() / "FOLDER.HOM");
  const struct {
    std::string file;
    std::string_view error;
  } cases[] = {
      {"NOPE.HOM", "File not found"},           {"nodir/NOPE.HOM", "Path not found"},
      {"FOLDER.HOM", "Path/File access error"}, {"COUNT.HOM", "Subscript out of range"},
      {"SHORT.HOM", "Input past end of file"},  {"HALF.HOM", "Input past end of file"},
      {"EMPTY.HOM", "Input past end of file"},
  };
  for (const auto& c : cases) {
    // Loading comes before the choice of format has any effect on the text, so both formats must
    // fail with the same message and leave standard output empty.
    for (const std::string_view format : {"journal", "csv"}) {
      EXPECT_EQ(run({"--format", std::string(format), c.file}), 1) << c.file;
      EXPECT_EQ(err.str(),
                "meridux-export: cannot load " + c.file + ": " + std::string(c.error) + "\n");
      EXPECT_EQ(out.str(), "");
    }
  }
}

TEST_F(ExportProgramTest, NamedPipeIsNotAFile) {
  // Opening a pipe for reading normally waits for a writer, and none ever comes here. A program
  // that simply opened it would hang instead of reporting an error.
  ASSERT_EQ(::mkfifo((dir.path() / "PIPE.HOM").c_str(), 0600), 0);
  EXPECT_EQ(run({"PIPE.HOM"}), 1);
  EXPECT_EQ(err.str(), "meridux-export: cannot load PIPE.HOM: Path/File access error\n");
}

TEST_F(ExportProgramTest, UnreadableFile) {
  dir.write("LOCKED.HOM", dataFile("01-15-1990", kExample, 3));
  ::chmod((dir.path() / "LOCKED.HOM").c_str(), 0);
  // Permission bits bind an ordinary user, so the check can run directly in this process.
  if (::geteuid() != 0) {
    EXPECT_EQ(run({"LOCKED.HOM"}), 1);
    EXPECT_EQ(err.str(), "meridux-export: cannot load LOCKED.HOM: Permission denied\n");
    return;
  }
  // Root reads any file, so the export runs in a child as nobody; the child
  // sends back its exit status and what it wrote on standard error.
  int pipeFds[2];
  // Must be made before the fork, so that parent and child share the two ends.
  ASSERT_EQ(::pipe(pipeFds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child leaves through _exit, which skips destructors and exit handlers. Returning instead
  // would run the rest of the tests a second time and destroy the child's copy of the fixture.
  if (child == 0) {
    ::close(pipeFds[0]);
    // Stays 99 when the change of user fails, which the comparison at the end then shows as a
    // wrong report instead of passing by mistake.
    int status = 99;
    // The group goes first: once the user is no longer root, the process may not change its group
    // any more.
    if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
      status = run({"LOCKED.HOM"});
    }
    const std::string report = std::to_string(status) + " " + err.str();
    (void)!::write(pipeFds[1], report.data(), report.size());
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  std::string report;
  char buffer[256];
  // Reads until end of file, which arrives only when no write end is open. The parent therefore
  // has to close its own copy before this loop, or it would wait forever.
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
    report.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipeFds[0]);
  ::waitpid(child, nullptr, 0);
  // The leading 1 is the exit status the child put in front of its standard error.
  EXPECT_EQ(report, "1 meridux-export: cannot load LOCKED.HOM: Permission denied\n");
}

TEST_F(ExportProgramTest, JournalOnStandardOutput) {
  dir.write("MAINACCT.HOM", dataFile("01-15-1990", kExample, 3));
  EXPECT_EQ(run({"MAINACCT.HOM"}), 0) << err.str();
  // No import record gives the years: the entries come before the file
  // date, so 02-01 is of the year before 01-15-1990.
  EXPECT_EQ(err.str(), kGuessOfThree);
  const std::string text = out.str();
  // The range begins in 1989 because of the rent: 02-01 lies after 01-15 and goes to the year
  // before, while 01-01 and 01-05 stay in 1990.
  EXPECT_EQ(text.rfind("; Register MAINACCT.HOM, file date \"01-15-1990\", 3 entries, dated in "
                       "1989 to 1990.\n",
                       0),
            0u);
  EXPECT_NE(text.find("\n1989-02-01 (101) RENT\n    expenses:Account A "), std::string::npos);
  EXPECT_NE(text.find("\n    assets:checking  0 = $700.00\n"), std::string::npos);
}

TEST_F(ExportProgramTest, TheYear) {
  // This file date ends in two digits, which do not count as a year, so a journal needs --year.
  dir.write("NOYEAR.HOM", dataFile("1/15/90", kExample, 3));
  EXPECT_EQ(run({"NOYEAR.HOM"}), 1);
  EXPECT_EQ(err.str(),
            "meridux-export: the file date \"1/15/90\" does not end in a year; give one with "
            "--year\n");
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(run({"--year", "2024", "NOYEAR.HOM"}), 0);
  EXPECT_NE(out.str().find("\n2024-02-01 (101) RENT\n"), std::string::npos);
  // A CSV has no need of a year, but without one it has no ISO dates.
  EXPECT_EQ(run({"--format", "csv", "NOYEAR.HOM"}), 0);
  // The signed amount is -200.00 because the rent is spent, and the record ends right after the
  // comma: the last field, iso_date, is empty.
  EXPECT_NE(out.str().find("\r\n3,02-01,101,RENT,A,*,200.00,200,-200.00,\r\n"), std::string::npos);
  EXPECT_EQ(err.str(),
            "meridux-export: warning: no year known (give one with --year): iso_date left empty\n");
  // With a year given, the last field is filled and the warning is gone.
  EXPECT_EQ(run({"--format", "csv", "--year", "2024", "NOYEAR.HOM"}), 0);
  EXPECT_NE(out.str().find("\r\n3,02-01,101,RENT,A,*,200.00,200,-200.00,2024-02-01\r\n"),
            std::string::npos);
  EXPECT_EQ(err.str(), "");
  dir.write("MAINACCT.HOM", dataFile("01-15-1990", kExample, 3));
  EXPECT_EQ(run({"--format", "csv", "MAINACCT.HOM"}), 0);
  // No --year here: the file date supplies 1990, and 01-01 comes before 01-15, so it stays in that
  // year.
  EXPECT_NE(out.str().find("\r\n1,01-01,,OPENING BALANCE,$,*,600.00,600,600.00,1990-01-01\r\n"),
            std::string::npos);
}

TEST_F(ExportProgramTest, AccountNamesFromTheConfiguration) {
  dir.write("MAINACCT.HOM", dataFile("01-15-1990", kExample, 3));
  // None in the directory: the names of the codes.
  EXPECT_EQ(run({"MAINACCT.HOM"}), 0);
  // Code A is listed under expenses and code D, further down, under income. The configuration
  // changes the last part of the account name, not the group.
  EXPECT_NE(out.str().find("    expenses:Account A "), std::string::npos);
  // MERIDUX.CFG in the current directory.
  dir.write("MERIDUX.CFG", config("Household"));
  EXPECT_EQ(run({"MAINACCT.HOM"}), 0);
  EXPECT_NE(out.str().find("    expenses:Household "), std::string::npos);
  EXPECT_NE(out.str().find("    income:Name D "), std::string::npos);
  // --config wins over it.
  dir.write("OTHER.CFG", config("Rent and such"));
  EXPECT_EQ(run({"--config", "OTHER.CFG", "MAINACCT.HOM"}), 0);
  EXPECT_NE(out.str().find("    expenses:Rent and such "), std::string::npos);
  // A given file must be there and whole; so must one found in the directory.
  EXPECT_EQ(run({"--config", "MISSING.CFG", "MAINACCT.HOM"}), 1);
  EXPECT_EQ(err.str(), "meridux-export: cannot read MISSING.CFG: File not found\n");
  // Has the four leading lines but one name instead of 14, so the reading runs out of input among
  // the names.
  dir.write("SHORT.CFG", "Heading\r\n7\r\n0\r\n15\r\nOnly one\r\n");
  EXPECT_EQ(run({"--config=SHORT.CFG", "MAINACCT.HOM"}), 1);
  EXPECT_EQ(err.str(), "meridux-export: cannot read SHORT.CFG: Input past end of file\n");
  // Replaces the good file written above. A broken MERIDUX.CFG stops the export, whereas a missing
  // one merely leaves the names of the codes.
  dir.write("MERIDUX.CFG", "Heading\r\n");
  EXPECT_EQ(run({"MAINACCT.HOM"}), 1);
  EXPECT_EQ(err.str(), "meridux-export: cannot read MERIDUX.CFG: Input past end of file\n");
  EXPECT_EQ(out.str(), "");
}

TEST_F(ExportProgramTest, OutputFileIsReplacedWhole) {
  dir.write("MAINACCT.HOM", dataFile("01-15-1990", kExample, 3));
  dir.write("out.csv", "old contents");
  EXPECT_EQ(run({"--format", "csv", "-o", "out.csv", "MAINACCT.HOM"}), 0) << err.str();
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(dir.read("out.csv").rfind("entry,date,item_number,", 0), 0u);
  // The exact list of names also shows that the write left no temporary file behind.
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"MAINACCT.HOM", "out.csv"}));
  EXPECT_EQ(run({"--output=out.journal", "MAINACCT.HOM"}), 0);
  EXPECT_NE(dir.read("out.journal").find("assets:checking  0 = $700.00"), std::string::npos);
  // "-o -" is standard output.
  EXPECT_EQ(run({"-o", "-", "MAINACCT.HOM"}), 0);
  EXPECT_NE(out.str().find("assets:checking  0 = $700.00"), std::string::npos);
  // Nothing is written where the directory is missing, and the file is left
  // alone when the register cannot be loaded.
  EXPECT_EQ(run({"-o", "nodir/out.journal", "MAINACCT.HOM"}), 1);
  // The guess warning stands before the error because the register was loaded and converted before
  // the write was tried.
  EXPECT_EQ(err.str(),
            kGuessOfThree + "meridux-export: cannot write nodir/out.journal: Path not found\n");
  EXPECT_EQ(run({"-o", "out.csv", "NOPE.HOM"}), 1);
  // The start of the CSV from the first run is still there, although the last command named this
  // file as its output.
  EXPECT_EQ(dir.read("out.csv").rfind("entry,date,item_number,", 0), 0u);
}

// The output by any path to the register file (or to the configuration file
// read for the names) is refused before anything is written.
TEST_F(ExportProgramTest, NeverWritesOverItsInput) {
  // Kept in memory to compare with the file after each refused run.
  const std::string reg = dataFile("01-15-1990", kExample, 3);
  dir.write("REG.HOM", reg);
  dir.write("OTHER.CFG", config("Household"));
  std::filesystem::create_directory(dir.path() / "sub");
  // Two further names for the register. The symbolic link can be resolved to REG.HOM, but the hard
  // link has a path of its own, so comparing paths, even resolved ones, would miss it.
  std::filesystem::create_symlink("REG.HOM", dir.path() / "LINK.HOM");
  std::filesystem::create_hard_link(dir.path() / "REG.HOM", dir.path() / "HARD.HOM");
  const std::string absolute = (dir.path() / "REG.HOM").string();
  // The message names the output as the user typed it and the input as it was given, so the two
  // may differ although they are one file.
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"-o", "REG.HOM", "REG.HOM"}, "cannot write REG.HOM: it is the register file REG.HOM"},
      {{"--format=csv", "-o", "./REG.HOM", "REG.HOM"},
       "cannot write ./REG.HOM: it is the register file REG.HOM"},
      {{"-o", "sub/../REG.HOM", "REG.HOM"},
       "cannot write sub/../REG.HOM: it is the register file REG.HOM"},
      {{"--output=" + absolute, "REG.HOM"},
       "cannot write " + absolute + ": it is the register file REG.HOM"},
      {{"-o", "LINK.HOM", "REG.HOM"}, "cannot write LINK.HOM: it is the register file REG.HOM"},
      {{"-o", "REG.HOM", "LINK.HOM"}, "cannot write REG.HOM: it is the register file LINK.HOM"},
      {{"-o", "HARD.HOM", "REG.HOM"}, "cannot write HARD.HOM: it is the register file REG.HOM"},
      {{"--config", "OTHER.CFG", "-o", "OTHER.CFG", "REG.HOM"},
       "cannot write OTHER.CFG: it is the configuration file OTHER.CFG"},
  };
  // Taken after the files and links are made and before the first run, so the comparison in the
  // loop catches both a lost file and a new one.
  const auto names = dir.names();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(run(c.args), 1);
    EXPECT_EQ(err.str(), "meridux-export: " + c.message + "\n");
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(dir.read("REG.HOM"), reg);
    EXPECT_EQ(dir.read("OTHER.CFG"), config("Household"));
    // Replacing the output by renaming a new file over it would turn the link into a plain file
    // while REG.HOM kept its contents, so the link is checked separately.
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "LINK.HOM"));
    EXPECT_EQ(dir.names(), names);
  }
  // A copy of the register is another file, and may be replaced.
  dir.write("COPY.HOM", reg);
  // The contents are equal to the register's at this point, so the refusal must go by the identity
  // of the file and not by what is in it.
  EXPECT_EQ(run({"-o", "COPY.HOM", "REG.HOM"}), 0) << err.str();
  EXPECT_NE(dir.read("COPY.HOM"), reg);
}

// The program itself under a file-size limit smaller than its output: the
// write fails instead of killing it, and the older output stays whole.
TEST_F(ExportProgramTest, AFailedWriteLeavesTheOlderOutputWhole) {
  // The link in /proc leads to the running test binary, and the program is expected in the same
  // directory. The test is skipped where it has not been built there.
  const std::filesystem::path binary =
      std::filesystem::read_symlink("/proc/self/exe").parent_path() / "meridux-export";
  if (!std::filesystem::exists(binary)) {
    GTEST_SKIP() << "no " << binary << " beside the tests";
  }
  // 900 records make the CSV large enough to pass the size limit, and it is still a count that
  // loads.
  dir.write("BIG.HOM", dataFile("01-15-1990", std::vector<std::string>(900, kExample[2]), 900));
  dir.write("out.csv", "older output");
  const companion::testing::LimitedRun run = companion::testing::runUnderFileSizeLimit(
      binary.string(), {"--format=csv", "-o", "out.csv", "BIG.HOM"}, dir.path().string());
  // Going over a file-size limit raises a signal that ends a process by default. Zero here means
  // the program outlived it and could report the failure itself.
  ASSERT_EQ(run.signal, 0) << "ended by signal " << run.signal;
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors,
            "meridux-export: warning: the year of 900 entries is a guess from the file date "
            "\"01-15-1990\": no import record names them\n"
            "meridux-export: cannot write out.csv: Disk full\n");
  EXPECT_EQ(dir.read("out.csv"), "older output");
  // The partly written data must not remain under another name either.
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"BIG.HOM", "out.csv"}));
}

TEST_F(ExportProgramTest, WarningsGoToStandardError) {
  // One entry for each case: a December date before a January one, a month that does not exist and
  // an account code Z that has no account.
  dir.write("ODD.HOM", dataFile("01-15-1990",
                                {entry("12-24", "101", "Gifts", "A", "20.00"),
                                 entry("01-02", "102", "January", "A", "1.00"),
                                 entry("13-01", "103", "No month", "A", "1.00"),
                                 entry("01-03", "104", "Zed", "Z", "1.00")},
                                4));
  // By the file date, 12-24 is of 1989 and 01-02 of 1990: no crossing.
  EXPECT_EQ(run({"ODD.HOM"}), 0);
  EXPECT_EQ(err.str(),
            "meridux-export: warning: the year of 4 entries is a guess from the file date "
            "\"01-15-1990\": no import record names them\n"
            "meridux-export: warning: dates that are not real dates: 1 entry, each marked with a "
            "comment\n"
            "meridux-export: warning: kept as comments, not as transactions: 1 entry\n");
  EXPECT_NE(out.str().find("\n1989-12-24 (101) GIFTS\n"), std::string::npos);
  // The three entries under A are counted, the one with the impossible date included: 20.00 + 1.00
  // + 1.00 = 22.00 spent. The Z entry is the one kept as a comment and adds nothing.
  EXPECT_NE(out.str().find("assets:checking  0 = $-22.00"), std::string::npos);
  // A year given for all of them takes them back from December to January.
  EXPECT_EQ(run({"--year", "1990", "ODD.HOM"}), 0);
  // The guess warning is gone because the year was given. In its place comes the one for 12-24
  // followed by 01-02, both now in 1990, which is noticed at entry 2.
  EXPECT_EQ(err.str(),
            "meridux-export: warning: the entries go from December back to January at entry 2, "
            "but every date is in 1990\n"
            "meridux-export: warning: dates that are not real dates: 1 entry, each marked with a "
            "comment\n"
            "meridux-export: warning: kept as comments, not as transactions: 1 entry\n");
  EXPECT_NE(out.str().find("assets:checking  0 = $-22.00"), std::string::npos);
}

}  // namespace
}  // namespace meridux::exporter::testing
