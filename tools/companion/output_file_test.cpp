/*
 * Exercises the choice of output, the check against the inputs and the messages of failed reads
 * and writes, on real files. SetUp() fills a new TempDirectory for each fixture test, and where()
 * gives its path as the working directory of inputAtOutput() or the directory of a PosixDisk, so
 * the relative names in the tables refer to the files made there. Failures are caught and compared
 * by status and full message.
 */
#include "tools/companion/output_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "datafile/posix_disk.h"
#include "tests/support/temp_directory.h"
#include "tools/companion/command_line.h"
#include "tools/companion/input_file.h"

namespace meridux::companion {
namespace {

using meridux::testing::TempDirectory;
namespace fs = std::filesystem;

// A register with a symbolic link, a hard link and a copy of it, and a
// directory to go into and back out of.
class OutputFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.write("REG.HOM", "register");
    // The same bytes as REG.HOM under another inode, which shows that files are told apart by
    // identity and not by content.
    dir.write("COPY.HOM", "register");
    dir.write("MERIDUX.CFG", "configuration");
    fs::create_directory(dir.path() / "sub");
    fs::create_symlink("REG.HOM", dir.path() / "LINK.HOM");
    fs::create_hard_link(dir.path() / "REG.HOM", dir.path() / "HARD.HOM");
  }

  std::string where() const { return dir.path().string(); }

  TempDirectory dir;
};

TEST_F(OutputFileTest, TheOutputIsFoundAmongTheInputsByAnyPath) {
  const std::vector<InputFile> inputs = {{"REG.HOM", "register file"},
                                         {"MERIDUX.CFG", "configuration file"}};
  const std::string absolute = (dir.path() / "REG.HOM").string();
  const struct {
    std::optional<std::string> output;
    std::optional<std::string> input;  // the one it is
  } cases[] = {
      {"REG.HOM", "REG.HOM"},
      {"./REG.HOM", "REG.HOM"},
      {"sub/../REG.HOM", "REG.HOM"},
      {absolute, "REG.HOM"},
      {"LINK.HOM", "REG.HOM"},
      {"HARD.HOM", "REG.HOM"},
      {"MERIDUX.CFG", "MERIDUX.CFG"},
      // Another file of the same bytes, one that is not there yet, standard output.
      {"COPY.HOM", {}},
      {"NEW.HOM", {}},
      {"sub", {}},
      {"-", {}},
      {std::nullopt, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output.value_or("(none)"));
    const std::optional<InputFile> found = inputAtOutput(c.output, inputs, where());
    ASSERT_EQ(found.has_value(), c.input.has_value());
    if (found) {
      // The path comes back as it was given, not joined to the working directory.
      EXPECT_EQ(found->path, *c.input);
    }
  }
  // An input named through a link is found as well, and so is one given by
  // its absolute path.
  const auto throughLink = inputAtOutput("REG.HOM", {{"LINK.HOM", "register file"}}, where());
  ASSERT_TRUE(throughLink);
  EXPECT_EQ(throughLink->path, "LINK.HOM");
  EXPECT_TRUE(inputAtOutput("HARD.HOM", {{absolute, "register file"}}, where()));
  // An absolute path ignores the working directory, so "/nowhere" does not matter here; in the
  // next line "REG.HOM" becomes "/nowhere/REG.HOM", which stat() cannot find.
  EXPECT_TRUE(inputAtOutput(absolute, {{absolute, "register file"}}, "/nowhere"));
  EXPECT_FALSE(inputAtOutput("REG.HOM", {{absolute, "register file"}}, "/nowhere"));
}

TEST_F(OutputFileTest, SameFileNeedsBothFilesThere) {
  EXPECT_TRUE(sameFile(where() + "/REG.HOM", where() + "/HARD.HOM"));
  EXPECT_FALSE(sameFile(where() + "/REG.HOM", where() + "/COPY.HOM"));
  // Even one and the same path does not count as the same file when nothing is there, as stat()
  // fails.
  EXPECT_FALSE(sameFile(where() + "/NONE", where() + "/NONE"));
  // The link itself exists, but stat() follows it to the missing NONE and fails.
  fs::create_symlink("NONE", dir.path() / "DANGLING");
  EXPECT_FALSE(sameFile(where() + "/DANGLING", where() + "/DANGLING"));
}

TEST(InDirectory, RelativePathsAreTakenFromTheWorkingDirectory) {
  const struct {
    std::string directory;
    std::string path;
    std::string expected;
  } cases[] = {
      {"/work", "A.HOM", "/work/A.HOM"},
      {"/work", "sub/A.HOM", "/work/sub/A.HOM"},
      {"/work", "/abs/A.HOM", "/abs/A.HOM"},
      {".", "A.HOM", "A.HOM"},
      {"/work", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(inDirectory(c.directory, c.path), c.expected) << c.directory << " " << c.path;
  }
}

TEST_F(OutputFileTest, WritesToStandardOutputOrReplacesTheFileWhole) {
  PosixDisk disk(where());
  std::ostringstream out;
  writeOutput(std::nullopt, "to the screen\n", out, disk);
  writeOutput(std::string("-"), "and again\n", out, disk);
  EXPECT_EQ(out.str(), "to the screen\nand again\n");

  std::ostringstream unused;
  writeOutput(std::string("COPY.HOM"), "new text", unused, disk);
  EXPECT_EQ(dir.read("COPY.HOM"), "new text");
  EXPECT_EQ(unused.str(), "");
  // A hard link to the file that was replaced is the old file still.
  writeOutput(std::string("HARD.HOM"), "replaced", unused, disk);
  EXPECT_EQ(dir.read("HARD.HOM"), "replaced");
  // The new text is under the name HARD.HOM alone: the save puts another file in place of that
  // name, where writing into the shared inode would have changed REG.HOM as well.
  EXPECT_EQ(dir.read("REG.HOM"), "register");
}

TEST_F(OutputFileTest, FailedWritesNameTheFile) {
  PosixDisk disk(where());
  std::ostringstream out;
  // Makes the standard output case fail. The other cases go to the disk, so the bad stream does
  // not affect them.
  out.setstate(std::ios::badbit);
  const struct {
    std::optional<std::string> output;
    std::string message;
  } cases[] = {
      {std::nullopt, "cannot write to standard output"},
      {"nodir/OUT.TXT", "cannot write nodir/OUT.TXT: Path not found"},
      {"sub", "cannot write sub: Path/File access error"},
      {"bad\nname/OUT.TXT", "cannot write bad?name/OUT.TXT: Path not found"},
  };
  for (const auto& c : cases) {
    try {
      writeOutput(c.output, "text", out, disk);
      // Reached when nothing was thrown; without it a write that succeeded would pass the test
      // unseen.
      ADD_FAILURE() << "written: " << c.message;
    } catch (const Failure& f) {
      EXPECT_EQ(f.status, kExitBadInput);
      EXPECT_EQ(f.message, c.message);
    }
  }
  EXPECT_TRUE(fs::is_directory(dir.path() / "sub"));
}

TEST_F(OutputFileTest, ReadsNameTheFileAndWhatItIsFor) {
  PosixDisk disk(where());
  // "configuration" has 13 bytes: a limit of 100 lets it through, and the limit of 4 in the table
  // fails as "Out of memory".
  EXPECT_EQ(readOrFail(disk, "MERIDUX.CFG", 100), "configuration");
  EXPECT_EQ(readIfPresent(disk, "MERIDUX.CFG", 100), "configuration");
  EXPECT_EQ(readIfPresent(disk, "NONE.CFG", 100), std::nullopt);
  const struct {
    std::function<void()> read;
    std::string message;
  } cases[] = {
      {[&] { readOrFail(disk, "NONE.CFG", 100); }, "cannot read NONE.CFG: File not found"},
      {[&] { readOrFail(disk, "NONE", 100, "the budget "); },
       "cannot read the budget NONE: File not found"},
      {[&] { readOrFail(disk, "MERIDUX.CFG", 4); }, "cannot read MERIDUX.CFG: Out of memory"},
      {[&] { readIfPresent(disk, "sub", 100); }, "cannot read sub: Path/File access error"},
      {[&] { readIfPresent(disk, "nodir/A", 100); }, "cannot read nodir/A: Path not found"},
      {[&] {
         // Each load gets a new Register, since loadRegister() expects an empty one.
         Register reg;
         loadRegister(disk, "NONE.HOM", reg);
       },
       "cannot load NONE.HOM: File not found"},
      {[&] {
         Register reg;
         // This file can be read but ends too early for a register file, so the parser's error
         // gets the same "cannot load" wording as a failed read.
         loadRegister(disk, "REG.HOM", reg);
       },
       "cannot load REG.HOM: Input past end of file"},
      {[&] {
         Register reg;
         // The bytes come from memory, so the path is used for the message alone. Its escape byte
         // is shown as '?', which keeps a terminal from acting on it.
         loadRegister(std::string("01-15-1990\r\n"), "\x1b[2J.HOM", reg);
       },
       "cannot load ?[2J.HOM: Input past end of file"},
  };
  for (const auto& c : cases) {
    try {
      c.read();
      ADD_FAILURE() << "read: " << c.message;
    } catch (const Failure& f) {
      EXPECT_EQ(f.status, kExitBadInput);
      EXPECT_EQ(f.message, c.message);
    }
  }
}

}  // namespace
}  // namespace meridux::companion
