#include "datafile/posix_disk.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "console/testing/console_harness.h"
#include "datafile/commands/register_file.h"
#include "menus/clock.h"
#include "register/entry_record.h"
#include "tests/support/program_harness.h"
#include "tests/support/raised_by.h"

namespace meridux {
namespace {

using testing::raisedBy;
using testing::TempDirectory;

static_assert(errorForErrno(ENOSPC, true) == ErrorCode::DiskFull);

TEST(ErrnoTableTest, PlatformFailuresReadAsTheirConditions) {
  struct Case {
    int err;
    ErrorCode reading;
    ErrorCode writing;
  };
  const Case cases[] = {
      {ENOENT, ErrorCode::FileNotFound, ErrorCode::PathNotFound},
      {ENOTDIR, ErrorCode::PathNotFound, ErrorCode::PathNotFound},
      {ENOSPC, ErrorCode::DiskFull, ErrorCode::DiskFull},
      {EDQUOT, ErrorCode::DiskFull, ErrorCode::DiskFull},
      {EFBIG, ErrorCode::DiskFull, ErrorCode::DiskFull},
      {EACCES, ErrorCode::PermissionDenied, ErrorCode::PermissionDenied},
      {EROFS, ErrorCode::PermissionDenied, ErrorCode::PermissionDenied},
      {EAGAIN, ErrorCode::PermissionDenied, ErrorCode::PermissionDenied},
      {EISDIR, ErrorCode::PathFileAccessError, ErrorCode::PathFileAccessError},
      {ENAMETOOLONG, ErrorCode::BadFileName, ErrorCode::BadFileName},
      {EMFILE, ErrorCode::TooManyFiles, ErrorCode::TooManyFiles},
      {EMLINK, ErrorCode::TooManyFiles, ErrorCode::TooManyFiles},
      {ENXIO, ErrorCode::DeviceUnavailable, ErrorCode::DeviceUnavailable},
      {ENOMEDIUM, ErrorCode::DiskNotReady, ErrorCode::DiskNotReady},
      {EUCLEAN, ErrorCode::DiskMediaError, ErrorCode::DiskMediaError},
      {EIO, ErrorCode::DeviceIOError, ErrorCode::DeviceIOError},
      {EPIPE, ErrorCode::DeviceIOError, ErrorCode::DeviceIOError},  // not in the table
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    EXPECT_EQ(errorForErrno(c.err, false), c.reading);
    EXPECT_EQ(errorForErrno(c.err, true), c.writing);
  }
}

TEST(ErrnoTableTest, EachErrnoHasOneRow) {
  // A second row for an errno would never be reached.
  std::set<int> seen;
  for (const ErrnoMapping& m : kErrnoMappings) {
    EXPECT_TRUE(seen.insert(m.err).second) << "errno " << m.err << " twice";
  }
}

class PosixDiskTest : public ::testing::Test {
 protected:
  std::filesystem::path at(const std::string& name) const { return dir.path() / name; }

  TempDirectory dir;
  PosixDisk disk{dir.path().string()};
};

TEST_F(PosixDiskTest, ReadsEveryByte) {
  const std::string bytes("A\r\n\0\x1a\xff", 6);
  dir.write("X.HOM", bytes);
  EXPECT_EQ(disk.readFile("X.HOM"), bytes);
  EXPECT_EQ(disk.readFile(at("X.HOM").string()), bytes);  // an absolute path as given
}

TEST_F(PosixDiskTest, ReadFailures) {
  dir.write("PLAIN", "x");
  std::filesystem::create_directory(at("SUB.HOM"));
  EXPECT_EQ(raisedBy([&] { disk.readFile("MISSING.HOM"); }), ErrorCode::FileNotFound);
  EXPECT_EQ(raisedBy([&] { disk.readFile("nodir/X.HOM"); }), ErrorCode::PathNotFound);
  EXPECT_EQ(raisedBy([&] { disk.readFile("PLAIN/X.HOM"); }), ErrorCode::PathNotFound);
  EXPECT_EQ(raisedBy([&] { disk.readFile("SUB.HOM"); }), ErrorCode::PathFileAccessError);
}

TEST_F(PosixDiskTest, ReplaceCreatesAndReplacesLeavingNothingElse) {
  disk.replaceFile("A.HOM", "first\r\n");
  EXPECT_EQ(dir.read("A.HOM"), "first\r\n");
  disk.replaceFile("A.HOM", "second\r\n");
  EXPECT_EQ(dir.read("A.HOM"), "second\r\n");
  disk.replaceFile("A.HOM", "");
  EXPECT_EQ(dir.read("A.HOM"), "");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"A.HOM"});
}

TEST_F(PosixDiskTest, ReplaceKeepsTheOldFilesPermissions) {
  dir.write("A.HOM", "old");
  std::filesystem::permissions(
      at("A.HOM"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  disk.replaceFile("A.HOM", "new");
  EXPECT_EQ(std::filesystem::status(at("A.HOM")).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(PosixDiskTest, ReplaceRefusals) {
  std::filesystem::create_directory(at("D.HOM"));
  dir.write("RO.HOM", "keep");
  std::filesystem::permissions(at("RO.HOM"), std::filesystem::perms::owner_read);
  // As root a read-only file is still writable; it is refused all the same.
  EXPECT_EQ(raisedBy([&] { disk.replaceFile("D.HOM", "x"); }), ErrorCode::PathFileAccessError);
  EXPECT_EQ(raisedBy([&] { disk.replaceFile("RO.HOM", "x"); }), ErrorCode::PathFileAccessError);
  EXPECT_EQ(raisedBy([&] { disk.replaceFile("nodir/X.HOM", "x"); }), ErrorCode::PathNotFound);
  EXPECT_EQ(dir.read("RO.HOM"), "keep");
  EXPECT_TRUE(std::filesystem::is_empty(at("D.HOM")));
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"D.HOM", "RO.HOM"}));
}

TEST_F(PosixDiskTest, AStaleNewFileFromACrashDoesNotBlockTheSave) {
  const std::string stale = ".A.HOM.new" + std::to_string(::getpid());
  dir.write(stale, "left by a crash");
  disk.replaceFile("A.HOM", "saved");
  EXPECT_EQ(dir.read("A.HOM"), "saved");
  EXPECT_EQ(dir.read(stale), "left by a crash");
}

TEST_F(PosixDiskTest, ListingSkipsHiddenEntriesAndMarksDirectories) {
  dir.write("A.HOM", "");
  dir.write(".HIDDEN.HOM", "");
  dir.write("b.hom", "");
  dir.write("C.TXT", "");
  std::filesystem::create_directory(at("X.HOM"));
  auto found = disk.findEntries("*.HOM");
  std::map<std::string, bool> byName;
  for (const auto& e : found) {
    byName[e.name] = e.isDirectory;
  }
  EXPECT_EQ(byName, (std::map<std::string, bool>{{"A.HOM", false}, {"X.HOM", true}}));
  EXPECT_EQ(disk.currentDirectory(), std::filesystem::canonical(dir.path()).string());
  EXPECT_GT(disk.freeBytes(), 0u);
}

TEST(PosixDiskMissingDirectoryTest, ListingAnUnreadableDirectoryIsDeviceUnavailable) {
  PosixDisk disk("/nonexistent-meridux-directory");
  EXPECT_EQ(raisedBy([&] { disk.findEntries("*.HOM"); }), ErrorCode::DeviceUnavailable);
  EXPECT_EQ(raisedBy([&] { disk.currentDirectory(); }), ErrorCode::DeviceUnavailable);
  EXPECT_EQ(raisedBy([&] { disk.freeBytes(); }), ErrorCode::DeviceUnavailable);
}

// A disk whose system calls can fail: the n-th call of one kind fails with
// an errno. Writes are cut to a few bytes each so that a save takes many.
enum class Call { Open, Write, Fsync, Close, Rename };

class FaultyDisk : public PosixDisk {
 public:
  using PosixDisk::PosixDisk;

  void failAt(Call call, int n, int err) {
    failCall_ = call;
    failAt_ = n;
    failErrno_ = err;
  }
  int calls(Call call) const {
    const auto it = calls_.find(call);
    return it == calls_.end() ? 0 : it->second;
  }
  bool renamed() const { return renamed_; }

 protected:
  int sysOpen(const char* path, int flags, mode_t mode) override {
    return fails(Call::Open) ? -1 : PosixDisk::sysOpen(path, flags, mode);
  }
  ssize_t sysWrite(int fd, const void* data, std::size_t size) override {
    return fails(Call::Write) ? -1 : PosixDisk::sysWrite(fd, data, std::min<std::size_t>(size, 64));
  }
  int sysFsync(int fd) override { return fails(Call::Fsync) ? -1 : PosixDisk::sysFsync(fd); }
  int sysClose(int fd) override {
    // A failing close still closes, as on Linux.
    const int result = PosixDisk::sysClose(fd);
    return fails(Call::Close) ? -1 : result;
  }
  int sysRename(const char* from, const char* to) override {
    if (fails(Call::Rename)) {
      return -1;
    }
    const int result = PosixDisk::sysRename(from, to);
    renamed_ = result == 0;
    return result;
  }

 private:
  bool fails(Call call) {
    const int n = ++calls_[call];
    if (call == failCall_ && n == failAt_) {
      errno = failErrno_;
      return true;
    }
    return false;
  }

  std::map<Call, int> calls_;
  Call failCall_ = Call::Open;
  int failAt_ = 0;
  int failErrno_ = 0;
  bool renamed_ = false;
};

// A session with ten entries to save over an older MAINACCT.HOM.
struct FaultySave {
  static constexpr std::string_view kOld = "01-01-1990\r\n 5 \r\n 0 \r\n 0 \r\n 0 \r\n";

  explicit FaultySave(bool withOldFile) {
    if (withOldFile) {
      dir.write("MAINACCT.HOM", kOld);
    }
    s.state.systemDate = "01-15-1990";
    s.state.fileDate = "01-01-1990";
    s.state.status = StatusText::NewData;
    for (int i = 1; i <= 10; ++i) {
      s.reg.setRecord(
          i, buildRecord("01-05", std::to_string(100 + i), "Grocery, Mart", "a", "*", "25.00"));
    }
    s.reg.count = 10;
    s.reg.nextIndex = 11;
  }

  // Saves with the keys Y and 1; the condition raised, if any.
  std::optional<ErrorCode> save() {
    io.keys.type("Y1");
    try {
      saveDataFile(s);
    } catch (const ErrorCondition& e) {
      return e.code();
    }
    return std::nullopt;
  }

  testing::ConsoleHarness io;
  TempDirectory dir;
  FaultyDisk disk{dir.path().string()};
  FixedClock clock{{1990, 1, 15}};
  Session s{io.console, io.printer, disk, clock};
};

TEST(SaveFaultTest, EveryFailingCallLeavesTheOldFileOrTheNewOneAndNoOther) {
  std::string newBytes;
  std::map<Call, int> callsInASave;
  {
    FaultySave clean(true);
    ASSERT_FALSE(clean.save());
    newBytes = clean.dir.read("MAINACCT.HOM");
    for (Call c : {Call::Open, Call::Write, Call::Fsync, Call::Close, Call::Rename}) {
      callsInASave[c] = clean.disk.calls(c);
    }
  }
  ASSERT_NE(newBytes, FaultySave::kOld);
  ASSERT_GT(callsInASave[Call::Write], 5);  // the cut writes make many
  ASSERT_EQ(callsInASave[Call::Rename], 1);

  const std::map<Call, int> errnoFor = {{Call::Open, EMFILE},
                                        {Call::Write, ENOSPC},
                                        {Call::Fsync, EIO},
                                        {Call::Close, EIO},
                                        {Call::Rename, EACCES}};
  int faults = 0;
  for (bool withOldFile : {true, false}) {
    for (const auto& [call, count] : callsInASave) {
      for (int n = 1; n <= count; ++n) {
        SCOPED_TRACE(::testing::Message() << "call " << static_cast<int>(call) << " #" << n
                                          << (withOldFile ? " over an old file" : " new file"));
        FaultySave run(withOldFile);
        run.disk.failAt(call, n, errnoFor.at(call));
        const std::optional<ErrorCode> raised = run.save();
        ++faults;
        // The sequence: open the new file, write, fsync, close, rename; then
        // open, fsync and close the directory. Nothing before the rename may
        // fail and still put the new file in place.
        const bool afterRename =
            n == 2 && (call == Call::Open || call == Call::Fsync || call == Call::Close);
        EXPECT_EQ(run.disk.renamed(), afterRename);
        EXPECT_EQ(raised.has_value(), !(call == Call::Close && n == 2));
        const std::vector<std::string> expectedNames =
            run.disk.renamed() || withOldFile ? std::vector<std::string>{"MAINACCT.HOM"}
                                              : std::vector<std::string>{};
        EXPECT_EQ(run.dir.names(), expectedNames);
        if (run.disk.renamed()) {
          EXPECT_EQ(run.dir.read("MAINACCT.HOM"), newBytes);
        } else if (withOldFile) {
          EXPECT_EQ(run.dir.read("MAINACCT.HOM"), FaultySave::kOld);
        }
        if (raised) {
          EXPECT_EQ(*raised, errorForErrno(errnoFor.at(call), true));
          EXPECT_EQ(run.s.state.status, StatusText::NewData);
          EXPECT_EQ(run.s.state.fileDate, "01-01-1990");
        } else {
          // Only a failed close of the directory, after the file is in place, is no failure.
          EXPECT_TRUE(run.disk.renamed());
          EXPECT_EQ(run.s.state.status, StatusText::FileSaved);
        }
      }
    }
  }
  EXPECT_GT(faults, 20);
}

TEST(SaveFaultTest, ADiskFullWhileWritingIsDiskFullAndKeepsTheOldFile) {
  FaultySave run(true);
  run.disk.failAt(Call::Write, 3, ENOSPC);
  EXPECT_EQ(run.save(), ErrorCode::DiskFull);
  EXPECT_EQ(run.dir.read("MAINACCT.HOM"), FaultySave::kOld);
  EXPECT_EQ(run.dir.names(), std::vector<std::string>{"MAINACCT.HOM"});
  EXPECT_EQ(run.s.state.status, StatusText::NewData);
}

}  // namespace
}  // namespace meridux
