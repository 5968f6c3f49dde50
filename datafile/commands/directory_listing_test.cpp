/*
 * Checks the layout of a single cell, then the whole listing command against a fixed directory,
 * and finally against a real temporary directory. Listing joins a console harness, the fixed disk
 * and a fixed clock into a session; its run queues one key and calls the command, after which the
 * tests compare rows of the screen. Since nothing is drawn, the screen's cells are the only output
 * examined.
 */
#include "datafile/commands/directory_listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "console/testing/console_harness.h"
#include "datafile/posix_disk.h"
#include "menus/clock.h"
#include "tests/support/program_harness.h"

namespace meridux {
namespace {

// Covers padding on both sides of the dot. ALTACCT has seven letters and so gets one blank before
// its dot, while LONGERNAME.HOM gives 10 + 4 + 6 = 20 characters instead of 18.
TEST(ListingCellTest, EighteenCharactersANameItsExtensionAndTheDirectoryMark) {
  const std::pair<DirectoryEntry, const char*> cases[] = {
      {{"MAINACCT.HOM", false}, "MAINACCT.HOM      "},
      {{"ALTACCT.HOM", false}, "ALTACCT .HOM      "},
      {{"X.HOM", true}, "X       .HOM<DIR> "},
      {{"A.B", false}, "A       .B        "},
      // Longer than an eight-and-three name: nothing is cut.
      {{"LONGERNAME.HOM", false}, "LONGERNAME.HOM      "},
  };
  for (const auto& [entry, cell] : cases) {
    EXPECT_EQ(listingCell(entry), cell) << entry.name;
  }
  // Without a dot the extension column is blank as well: 3 blanks fill the name, 4 the extension
  // and 6 the directory mark, 13 in all.
  EXPECT_EQ(listingCell({"NOEXT", false}), "NOEXT" + std::string(13, ' '));
}

// A disk that gives a fixed directory, in a fixed order.
class FixedDirectory : public Disk {
 public:
  std::string readFile(const std::string&, std::size_t) override { return {}; }
  // A listing has no reason to write, so a call here fails the test.
  void replaceFile(const std::string&, std::string_view) override {
    ADD_FAILURE() << "the listing wrote a file";
  }
  std::string currentDirectory() override { return "/home/owner/accounts"; }
  std::vector<DirectoryEntry> findEntries(std::string_view pattern) override {
    // The pattern is checked but not applied: the entries come back as given, whatever their
    // names.
    EXPECT_EQ(pattern, "*.HOM");
    return entries;
  }
  std::uint64_t freeBytes() override { return 9876543210ull; }

  std::vector<DirectoryEntry> entries;
};

struct Listing {
  explicit Listing(std::vector<DirectoryEntry> entries) { disk.entries = std::move(entries); }

  // Runs the command with one key to end it.
  void run() {
    // The key must be queued before the command runs, because a waiting read on an empty queue
    // throws KeysExhausted.
    io.keys.type("q");
    listDataFiles(s);
  }
  std::vector<std::string> rows(int last) const {
    std::vector<std::string> all;
    for (int r = 1; r <= last; ++r) {
      all.push_back(io.line(r));
    }
    return all;
  }

  // Members are initialised in the order they are declared, so the session has to stay last: it is
  // built from the other three.
  testing::ConsoleHarness io;
  FixedDirectory disk;
  FixedClock clock{{1990, 1, 15}};
  Session s{io.console, io.printer, disk, clock};
};

std::vector<DirectoryEntry> files(std::initializer_list<const char*> names) {
  std::vector<DirectoryEntry> all;
  for (const char* n : names) {
    all.push_back({n, false});
  }
  return all;
}

constexpr const char* kHeading = "Directory listing of data files available for this program:";

// Three cells leave the line open at column 55, so only the closing line end is written and the
// free space follows directly on row 4.
TEST(DirectoryListingTest, ThreeFilesOnOneLine) {
  Listing l(files({"MAINACCT.HOM", "ALTACCT.HOM", "JUNE.HOM"}));
  l.run();
  const std::string heading = std::string(kHeading) + "  ";
  // The heading ends in two blanks, which line() strips; text() keeps them, so they are compared
  // here.
  EXPECT_EQ(l.io.text(1, 1, static_cast<int>(heading.size())), heading);
  EXPECT_EQ(l.rows(5), (std::vector<std::string>{
                           kHeading,
                           "/home/owner/accounts",
                           "MAINACCT.HOM      ALTACCT .HOM      JUNE    .HOM",
                           " 9876543210 Bytes free",
                           "",
                       }));
  // The third cell starts at column 37, and its last six characters, blank for a plain file, are
  // columns 49 to 54.
  EXPECT_EQ(l.io.text(3, 49, 6), "      ");
  EXPECT_EQ(l.io.keys.pending(), 0u);  // the key ended it
}

// The fourth cell ends its own line, and the line end after the loop then leaves row 4 empty
// before the free space.
TEST(DirectoryListingTest, FourFilesFillALineAndLeaveAnEmptyOne) {
  Listing l(files({"A.HOM", "B.HOM", "C.HOM", "D.HOM"}));
  l.run();
  EXPECT_EQ(l.rows(6), (std::vector<std::string>{
                           kHeading,
                           "/home/owner/accounts",
                           "A       .HOM      B       .HOM      C       .HOM      D       .HOM",
                           "",
                           " 9876543210 Bytes free",
                           "",
                       }));
}

// The fifth cell opens row 4, which the line end after the loop closes, so no empty row appears
// before the free space.
TEST(DirectoryListingTest, FiveFilesTakeTwoLines) {
  Listing l(files({"A.HOM", "B.HOM", "C.HOM", "D.HOM", "E.HOM"}));
  l.run();
  EXPECT_EQ(l.rows(6), (std::vector<std::string>{
                           kHeading,
                           "/home/owner/accounts",
                           "A       .HOM      B       .HOM      C       .HOM      D       .HOM",
                           "E       .HOM",
                           " 9876543210 Bytes free",
                           "",
                       }));
}

// The mark takes up the cell's last six columns, so the next cell still starts at column 19.
TEST(DirectoryListingTest, ADirectoryIsMarked) {
  Listing l({{"X.HOM", true}, {"JUNE.HOM", false}});
  l.run();
  EXPECT_EQ(l.io.line(3), "X       .HOM<DIR> JUNE    .HOM");
}

TEST(DirectoryListingTest, NothingMatchingIsFileNotFoundAfterThePathLine) {
  Listing l({});
  // This key must stay unread, which the pending count at the end confirms.
  l.io.keys.type("q");
  try {
    listDataFiles(l.s);
    ADD_FAILURE() << "nothing was raised";
  } catch (const ErrorCondition& e) {
    EXPECT_EQ(e.code(), ErrorCode::FileNotFound);
  }
  EXPECT_EQ(l.rows(3), (std::vector<std::string>{kHeading, "/home/owner/accounts", ""}));
  // The path line was ended before the search, so the cursor rests at the start of row 3.
  EXPECT_EQ(l.io.cursorRow(), 3);
  EXPECT_EQ(l.io.cursorColumn(), 1);
  EXPECT_EQ(l.io.keys.pending(), 1u);  // no wait for a key
}

// 120 files make 30 lines, on rows 3 to 32 if nothing scrolled; an empty row and the free space
// follow on 33 and 34. The last line end moves the cursor to row 35, which takes 11 scrolls on 24
// lines, so the free space is found on row 23 and the last files on row 21.
TEST(DirectoryListingTest, ManyFilesScrollWithoutAPause) {
  std::vector<DirectoryEntry> many;
  for (int i = 0; i < 120; ++i) {
    many.push_back({"F" + std::to_string(i) + ".HOM", false});
  }
  Listing l(many);
  l.run();  // one key only: no page pause took one
  EXPECT_EQ(l.io.line(23), " 9876543210 Bytes free");
  EXPECT_EQ(l.io.line(21), "F116    .HOM      F117    .HOM      F118    .HOM      F119    .HOM");
}

// Of the names created, only the two upper-case .HOM files and the directory X.HOM are expected.
// This needs a file system that tells JUNE.HOM from june.hom.
TEST(DirectoryListingTest, TheRealDirectoryByTheFileSystemsOwnRules) {
  testing::TempDirectory dir;
  dir.write("MAINACCT.HOM", "");
  dir.write("JUNE.HOM", "");
  dir.write("june.hom", "");  // another name on this file system: not *.HOM
  dir.write(".JUNE.HOM.new1", "");
  dir.write("NOTES.TXT", "");
  std::filesystem::create_directory(dir.path() / "X.HOM");
  testing::ConsoleHarness io;
  PosixDisk disk(dir.path().string());
  FixedClock clock({1990, 1, 15});
  Session s(io.console, io.printer, disk, clock);
  io.keys.type("{Enter}");
  listDataFiles(s);

  // The temporary path may lead through a symbolic link, so the resolved path is compared. It has
  // to fit in one row.
  EXPECT_EQ(io.line(2), std::filesystem::canonical(dir.path()).string());
  std::vector<std::string> cells;
  for (int c = 0; c < 3; ++c) {
    // Cells start at columns 1, 19 and 37.
    cells.push_back(io.text(3, 1 + 18 * c, 18));
  }
  // The test does not depend on the order in which the disk returns entries, so the cells are
  // sorted before comparing.
  std::sort(cells.begin(), cells.end());
  EXPECT_EQ(cells, (std::vector<std::string>{"JUNE    .HOM      ", "MAINACCT.HOM      ",
                                             "X       .HOM<DIR> "}));
  // A fourth entry would appear from column 55, so blanks there show that no other name matched.
  EXPECT_EQ(io.text(3, 55, 18), std::string(18, ' '));
  // The amount of free space depends on the machine, so only the form of the line is checked.
  EXPECT_TRUE(std::regex_match(io.line(4), std::regex(" [0-9]+ Bytes free"))) << io.line(4);
}

}  // namespace
}  // namespace meridux
