// A statement and its rules come from the disk the reader is given, within
// the statement's bound, and each failure keeps the message it has always
// had: the system's own reason for a file that cannot be read.
#include "books/statement/read_statement.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "books/bad_input.h"
#include "datafile/posix_disk.h"
#include "tests/support/temp_directory.h"

namespace meridux::importer {
namespace {

using meridux::testing::TempDirectory;

TEST(ReadStatementTest, FilesComeFromTheDiskItIsGiven) {
  TempDirectory dir;
  dir.write("s.qif", "!Type:Bank\nD01/13/2003\nT-1.50\nPShop\n^\n");
  dir.write("s.csv", "2003-01-02,Shop,-1.50\n");
  dir.write("s.rules", "fields date,description,amount\naccount1 assets:bank\n");
  // Names relative to the disk's directory, which is not the process's.
  PosixDisk disk(dir.path().string());
  ReadOptions csv;
  csv.rulesPath = "s.rules";
  for (const char* name : {"s.qif", "s.csv"}) {
    SCOPED_TRACE(name);
    const statement::Statement s = readStatement(disk, name, csv);
    ASSERT_EQ(s.transactions.size(), 1u);
    EXPECT_EQ(s.transactions[0].amount, "-1.50");
  }
}

TEST(ReadStatementTest, FilesThatCannotBeReadAreRefusedWithTheirReason) {
  TempDirectory dir;
  dir.write("PLAIN", "x");
  std::filesystem::create_directory(dir.path() / "SUB");
  ASSERT_EQ(::mkfifo((dir.path() / "PIPE").c_str(), 0600), 0);
  // Sparse: they take no room on the disk.
  dir.write("EXACT", "");
  std::filesystem::resize_file(dir.path() / "EXACT", kStatementMaxBytes);
  dir.write("LARGER", "");
  std::filesystem::resize_file(dir.path() / "LARGER", kStatementMaxBytes + 1);
  struct Case {
    std::string path;
    std::string rulesPath;  // read as CSV with these rules when not empty
    std::string message;
  };
  const std::vector<Case> cases = {
      {"missing.ofx", "", "cannot read missing.ofx: No such file or directory"},
      {"nodir/s.ofx", "", "cannot read nodir/s.ofx: No such file or directory"},
      {"PLAIN/s.ofx", "", "cannot read PLAIN/s.ofx: Not a directory"},
      {"SUB", "", "cannot read SUB: Is a directory"},
      {"", "", "cannot read : No such file or directory"},
      // A pipe could hold a statement without end.
      {"PIPE", "", "cannot read PIPE: Path/File access error"},
      {"LARGER", "", "the statement is larger than 64 MiB"},
      // Read whole, and on to its rules.
      {"EXACT", "none.rules", "none.rules: No such file or directory"},
      // A CSV statement without rules: no file was looked for.
      {"PLAIN", "",
       "a CSV statement is read with a rules file, and none was given: name it with --rules "
       "FILE.rules"},
  };
  PosixDisk disk(dir.path().string());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ReadOptions options;
    if (c.path == "PLAIN" || !c.rulesPath.empty()) {
      options.format = statement::Format::Csv;
      options.rulesPath = c.rulesPath;
    }
    try {
      readStatement(disk, c.path, options);
      ADD_FAILURE() << "read";
    } catch (const BadInput& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
      EXPECT_EQ(e.line(), 0);
    }
  }
}

}  // namespace
}  // namespace meridux::importer
