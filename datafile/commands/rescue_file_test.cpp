/*
 * Checks how rescue files are named, created and reported, using real files in temporary
 * directories wherever bytes are written. The tests enter at three depths: rescueUnsavedData with
 * a whole session, createRescueFile with bare bytes, and the disk's createNewFile by itself. Small
 * disk classes override the listing or a system call, so that races and full or read-only
 * directories can be had on demand. Table cases that touch files build their own directory and
 * disk on each turn, so nothing one case leaves can sway the next.
 */
#include "datafile/commands/rescue_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string>
#include <vector>

#include "console/error_code.h"
#include "datafile/data_file.h"
#include "datafile/posix_disk.h"
#include "tests/support/program_harness.h"

namespace meridux {
namespace {

using testing::ProgramHarness;
using testing::TempDirectory;

TEST(RescueFileTest, NamesKeepEightCharactersAndLoadAsTyped) {
  const struct {
    int n;
    const char* name;
  } cases[] = {
      {1, "RESCUE01.HOM"},   {9, "RESCUE09.HOM"},   {10, "RESCUE10.HOM"},   {99, "RESCUE99.HOM"},
      {100, "RESCU100.HOM"}, {999, "RESCU999.HOM"}, {1000, "RESC1000.HOM"}, {9999, "RESC9999.HOM"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(rescueFileName(c.n), c.name);
    // Typed at "Special filename" without the extension, it names this file.
    const std::string typed = std::string(c.name).substr(0, std::string(c.name).size() - 4);
    // diskPathFor raises for more than eight characters before the extension, so this also proves
    // the cut: "RESC1000" is exactly eight, where "RESCUE1000" would be ten and refused.
    EXPECT_EQ(diskPathFor(typed + ".HOM"), c.name);
  }
}

// The disk in a temporary directory, whose listing can be made to miss the
// files in it, as when another program makes one meanwhile.
class BlindDisk : public PosixDisk {
 public:
  using PosixDisk::PosixDisk;
  // Affects the listing alone: createNewFile still meets the real files and returns false for a
  // name in use.
  bool blind = false;
  std::vector<DirectoryEntry> findEntries(std::string_view pattern) override {
    return blind ? std::vector<DirectoryEntry>{} : PosixDisk::findEntries(pattern);
  }
};

TEST(RescueFileTest, TakesTheFirstFreeNameAndNeverReplacesAFile) {
  const struct {
    const char* label;
    int existing;  // RESCUE01 up to this one exist
    bool blind;
    const char* created;
  } cases[] = {
      {"none exist", 0, false, "RESCUE01.HOM"},
      {"01 to 03 exist", 3, false, "RESCUE04.HOM"},
      {"all 99 two-digit names exist", 99, false, "RESCU100.HOM"},
      {"01 to 03 exist, unseen by the listing", 3, true, "RESCUE04.HOM"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempDirectory dir;
    std::set<std::string> expectedNames;
    for (int n = 1; n <= c.existing; ++n) {
      // Each old file gets its own text, so that one replaced, or swapped with another, shows up
      // when they are read back.
      dir.write(rescueFileName(n), "old " + std::to_string(n));
      expectedNames.insert(rescueFileName(n));
    }
    BlindDisk disk(dir.path().string());
    // With an empty listing, the taken names 01 to 03 come to light only when the disk itself is
    // asked, so the blind case reaches 04 through refusals instead of through the listing.
    disk.blind = c.blind;

    EXPECT_EQ(createRescueFile(disk, "new bytes"), c.created);
    EXPECT_EQ(dir.read(c.created), "new bytes");
    for (int n = 1; n <= c.existing; ++n) {
      EXPECT_EQ(dir.read(rescueFileName(n)), "old " + std::to_string(n));
    }
    // Nothing else, not even a hidden temporary file, is left.
    expectedNames.insert(c.created);
    const auto names = dir.names();
    // Compared as sets, since the order in which a directory gives its names means nothing here.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expectedNames);
  }
}

// A disk on which every rescue name is in use.
class FullDirectory : public Disk {
 public:
  std::string readFile(const std::string&, std::size_t) override { raise(ErrorCode::FileNotFound); }
  void replaceFile(const std::string&, std::string_view) override { ++writes; }
  bool createNewFile(const std::string&, std::string_view) override {
    // Counted before the refusal, so an attempt that changes nothing still shows.
    ++writes;
    return false;
  }
  std::string currentDirectory() override { return "/"; }
  std::vector<DirectoryEntry> findEntries(std::string_view) override {
    std::vector<DirectoryEntry> all;
    for (int n = 1; n <= kRescueFileCount; ++n) {
      all.push_back({rescueFileName(n), false});
    }
    return all;
  }
  std::uint64_t freeBytes() override { return 0; }
  // Calls to replaceFile and createNewFile, refused ones included. The test expects 0: the listing
  // of all 9999 names must be enough to give up without trying any.
  int writes = 0;
};

TEST(RescueFileTest, WithEveryNameTakenNothingIsWritten) {
  FullDirectory disk;
  EXPECT_EQ(createRescueFile(disk, "bytes"), std::nullopt);
  EXPECT_EQ(disk.writes, 0);
}

TEST(RescueFileTest, OnlyUnsavedEntriesAreRescuedAsASaveWritesThem) {
  const struct {
    StatusText status;
    bool rescued;
  } cases[] = {
      {StatusText::FileEmpty, false}, {StatusText::FileLoaded, false}, {StatusText::NewData, true},
      {StatusText::FileSaved, false}, {StatusText::ItemChanged, true}, {StatusText::SaveFile, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(statusLabel(c.status));
    ProgramHarness h;
    h.prepareSession();
    h.addEntries({"01-05    1 GROCERY MART              A* 25.00",
                  "01-07    1 PAYCHECK                  D* 1200"});
    h.session.reg.lastCheckNumber = 1.0f;
    h.session.reg.lastDepositNumber = 1.0f;
    // Becomes the second line of the file. A negative number puts its minus sign where the
    // counters have a leading blank: "-20.75 " beside " 1 ".
    h.session.state.balance = -20.75f;
    h.session.state.fileDate = "12-31-1989";
    h.session.state.status = c.status;

    const RescueReport report =
        rescueUnsavedData(h.session, {{h.session.disk, h.dir.path().string()}});
    EXPECT_EQ(report.needed, c.rescued);
    // Holds for both outcomes: when nothing needs rescuing, no place is tried, and otherwise the
    // first one succeeds.
    EXPECT_TRUE(report.failed.empty());
    if (!c.rescued) {
      EXPECT_EQ(report.written, std::nullopt);
      EXPECT_EQ(rescueMessage(report), "");
      EXPECT_EQ(h.dir.names(), std::vector<std::string>{});
      continue;
    }
    const std::string path = (h.dir.path() / "RESCUE01.HOM").string();
    // ASSERT returns from the test, so a mismatch here skips the remaining cases too, unlike the
    // EXPECT checks around it.
    ASSERT_EQ(report.written, path);
    EXPECT_EQ(rescueMessage(report), "unsaved entries written to " + path);
    // The system date, not the file date, heads the file.
    EXPECT_EQ(h.dir.read("RESCUE01.HOM"),
              "01-15-1990\r\n-20.75 \r\n 1 \r\n 1 \r\n 2 \r\n"
              "01-05    1 GROCERY MART              A* 25.00\r\n"
              "01-07    1 PAYCHECK                  D* 1200\r\n");
  }
}

// A directory in which no new file can be made, unless err is 0: every
// create fails with err.
class RefusingDisk : public PosixDisk {
 public:
  RefusingDisk(std::string base, int e) : PosixDisk(std::move(base)), err(e) {}
  // Must not be EINTR, on which retryInterrupted would repeat the open for ever; EEXIST would send
  // openTemporary through 100 names and end in a different error.
  int err;

 protected:
  int sysOpen(const char* path, int flags, mode_t mode) override {
    // Opens without O_CREAT go through, so the directory can still be opened for its flush. In
    // createNewFile the refused open is that of the hidden temporary file, before a byte is
    // written.
    if (err != 0 && (flags & O_CREAT) != 0) {
      errno = err;
      return -1;
    }
    return PosixDisk::sysOpen(path, flags, mode);
  }
};

TEST(RescueFileTest, AFullOrReadOnlyDirectoryGivesWayToTheNext) {
  // The system date, then balance, last check and last deposit number, all zero in this session,
  // then the count of 1 and its one record.
  const std::string expected = "01-15-1990\r\n 0 \r\n 0 \r\n 0 \r\n 1 \r\nTYPED\r\n";
  const struct {
    const char* label;
    int hereErr;  // 0: the current directory takes the file
    int homeErr;
    bool withHome;
    // EROFS and EACCES both read as Permission denied, ENOSPC as Disk full. Failures appear in the
    // order the places were tried.
    const char* message;  // with HERE and HOME for the directories
  } cases[] = {
      {"written here", 0, 0, true, "unsaved entries written to HERE/RESCUE01.HOM"},
      {"read-only here", EROFS, 0, true, "unsaved entries written to HOME/RESCUE01.HOM"},
      {"full here", ENOSPC, 0, true, "unsaved entries written to HOME/RESCUE01.HOM"},
      {"nowhere", EACCES, ENOSPC, true,
       "unsaved entries could not be written: HERE: Permission denied; HOME: Disk full"},
      {"no home to try", EROFS, 0, false,
       "unsaved entries could not be written: HERE: Permission denied"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ProgramHarness h;
    h.prepareSession();
    h.addEntries({"TYPED"});
    h.session.state.status = StatusText::NewData;
    TempDirectory homeDir;
    RefusingDisk here(h.dir.path().string(), c.hereErr);
    RefusingDisk home(homeDir.path().string(), c.homeErr);
    // The string serves only for messages; the bytes go to the disk's own base directory. Fixed
    // names thus keep the expected text the same although the temporary paths vary.
    std::vector<RescuePlace> places = {{here, "HERE"}};
    if (c.withHome) {
      places.push_back({home, "HOME"});
    }
    const RescueReport report = rescueUnsavedData(h.session, places);
    EXPECT_EQ(rescueMessage(report), c.message);
    const bool inHere = c.hereErr == 0;
    // HOME gets the file only after HERE has refused it: with both errors 0, inHere is true and
    // inHome false, so a second copy would fail the test.
    const bool inHome = !inHere && c.withHome && c.homeErr == 0;
    EXPECT_EQ(h.dir.names(),
              inHere ? std::vector<std::string>{"RESCUE01.HOM"} : std::vector<std::string>{});
    EXPECT_EQ(homeDir.names(),
              inHome ? std::vector<std::string>{"RESCUE01.HOM"} : std::vector<std::string>{});
    if (inHere) {
      EXPECT_EQ(h.dir.read("RESCUE01.HOM"), expected);
    }
    if (inHome) {
      EXPECT_EQ(homeDir.read("RESCUE01.HOM"), expected);
    }
  }
}

TEST(RescueFileTest, TheMessageShowsNoControlCharacters) {
  RescueReport report;
  report.needed = true;
  // Byte 27 followed by "[2J" clears the screen on many terminals. Only the control byte turns
  // into a question mark; the printable rest stays.
  report.written = "/tmp/a\x1b[2Jb/RESCUE01.HOM";
  EXPECT_EQ(rescueMessage(report), "unsaved entries written to /tmp/a?[2Jb/RESCUE01.HOM");
}

// The system calls of a new file, one of which fails.
class FailingDisk : public PosixDisk {
 public:
  using PosixDisk::PosixDisk;
  enum class Call { None, Write, Fsync, Rename };
  Call failing = Call::None;
  int err = EIO;

 protected:
  ssize_t sysWrite(int fd, const void* data, std::size_t size) override {
    return fail(Call::Write) ? -1 : PosixDisk::sysWrite(fd, data, size);
  }
  // createNewFile flushes the temporary file before naming it, so this failure strikes there and
  // the later flush of the directory is not reached.
  int sysFsync(int fd) override { return fail(Call::Fsync) ? -1 : PosixDisk::sysFsync(fd); }
  int sysRenameNoReplace(const char* from, const char* to) override {
    // Failing here also bypasses the hard-link fallback inside PosixDisk::sysRenameNoReplace,
    // whatever err is.
    return fail(Call::Rename) ? -1 : PosixDisk::sysRenameNoReplace(from, to);
  }

 private:
  // Sets errno just for the chosen call, as a real failure would, because the caller reads it
  // right after the -1.
  bool fail(Call call) {
    if (call != failing) {
      return false;
    }
    errno = err;
    return true;
  }
};

TEST(RescueFileTest, CreatingANewFileFailsWholeOrNotAtAll) {
  const struct {
    const char* label;
    FailingDisk::Call failing;
    int err;
    ErrorCode raised;
  } cases[] = {
      {"disk full while writing", FailingDisk::Call::Write, ENOSPC, ErrorCode::DiskFull},
      {"flush fails", FailingDisk::Call::Fsync, EIO, ErrorCode::DeviceIOError},
      {"naming fails", FailingDisk::Call::Rename, EROFS, ErrorCode::PermissionDenied},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempDirectory dir;
    FailingDisk disk(dir.path().string());
    disk.failing = c.failing;
    disk.err = c.err;
    try {
      disk.createNewFile("NEW.HOM", "bytes");
      // Reached only when createNewFile returns, with either result; without it a missing error
      // would pass unnoticed.
      ADD_FAILURE() << "no error raised";
    } catch (const ErrorCondition& e) {
      EXPECT_EQ(e.code(), c.raised);
    }
    // The hidden file must be gone as well. In the naming case it is already complete and closed,
    // and TemporaryFile still removes it because named was not set.
    EXPECT_EQ(dir.names(), std::vector<std::string>{});
  }
}

TEST(RescueFileTest, CreatingOverAnExistingFileChangesNothing) {
  TempDirectory dir;
  dir.write("OLD.HOM", "old bytes");
  PosixDisk disk(dir.path().string());
  // A name in use is an answer, not an error: the rename reports EEXIST after the new bytes are
  // already in the hidden file, which is then removed.
  EXPECT_FALSE(disk.createNewFile("OLD.HOM", "new bytes"));
  EXPECT_EQ(dir.read("OLD.HOM"), "old bytes");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"OLD.HOM"});
  EXPECT_TRUE(disk.createNewFile("NEW.HOM", "new bytes"));
  EXPECT_EQ(dir.read("NEW.HOM"), "new bytes");
}

}  // namespace
}  // namespace meridux
