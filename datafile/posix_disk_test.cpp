/*
 * Runs PosixDisk against real files in a temporary directory and checks contents, error
 * conditions, file modes and leftovers. Tests set up and inspect files directly through
 * TempDirectory or the filesystem library, so the disk is not its own witness. Where the real
 * system cannot be made to misbehave on demand, subclasses override sysRead or sysFsync, and
 * FaultyDisk makes a chosen call fail. The replaceFileWhile tests tie the flushing thread to the
 * progress callback with promises, and every such wait has a limit, so a missed meeting shows up
 * as a failed expectation instead of a hang.
 */
#include "datafile/posix_disk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <future>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "datafile/testing/faulty_disk.h"
#include "tests/support/raised_by.h"
#include "tests/support/temp_directory.h"

namespace meridux {
namespace {

using testing::Call;
using testing::FaultyDisk;
using testing::raisedBy;
using testing::TempDirectory;

// Evaluated while compiling, so errorForErrno has to stay usable in constant expressions.
static_assert(errorForErrno(ENOSPC, true) == ErrorCode::DiskFull);

// Each errno is looked up once for reading and once for writing. Only ENOENT differs here: a read
// misses the file itself, while a write could have created the file, so what is missing must be
// its directory.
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
    // insert reports false in second when the value is already there. On Linux EAGAIN and
    // EWOULDBLOCK are the same number, so a row for each would fail here.
    EXPECT_TRUE(seen.insert(m.err).second) << "errno " << m.err << " twice";
  }
}

class PosixDiskTest : public ::testing::Test {
 protected:
  // The full path, for calls that bypass the disk; the disk itself is given names relative to its
  // directory.
  std::filesystem::path at(const std::string& name) const { return dir.path() / name; }

  // Declared before disk, whose initializer uses its path.
  TempDirectory dir;
  PosixDisk disk{dir.path().string()};
};

TEST_F(PosixDiskTest, ReadsEveryByte) {
  // The length is given because the literal holds a zero byte: built from the pointer alone, the
  // string would end after three bytes. The read bound below is also 6, so a file exactly as long
  // as its bound must be accepted.
  const std::string bytes("A\r\n\0\x1a\xff", 6);
  dir.write("X.HOM", bytes);
  EXPECT_EQ(disk.readFile("X.HOM", 6), bytes);
  EXPECT_EQ(disk.readFile(at("X.HOM").string(), 6), bytes);  // an absolute path as given
}

TEST_F(PosixDiskTest, ReadFailures) {
  dir.write("PLAIN", "x");
  std::filesystem::create_directory(at("SUB.HOM"));
  EXPECT_EQ(raisedBy([&] { disk.readFile("MISSING.HOM", 100); }), ErrorCode::FileNotFound);
  // The system answers ENOENT both here and for MISSING.HOM, so the disk has to find out for
  // itself whether the file or its directory is missing.
  EXPECT_EQ(raisedBy([&] { disk.readFile("nodir/X.HOM", 100); }), ErrorCode::PathNotFound);
  // PLAIN is a file used as a directory, which gives ENOTDIR.
  EXPECT_EQ(raisedBy([&] { disk.readFile("PLAIN/X.HOM", 100); }), ErrorCode::PathNotFound);
  EXPECT_EQ(raisedBy([&] { disk.readFile("SUB.HOM", 100); }), ErrorCode::PathFileAccessError);
  // Sources without end are no files: a pipe, /dev/zero under a data file's name.
  ASSERT_EQ(::mkfifo(at("PIPE.HOM").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", at("ZERO.HOM"));
  // Nobody writes to this pipe, so a plain blocking open would hang the test here.
  EXPECT_EQ(raisedBy([&] { disk.readFile("PIPE.HOM", 100); }), ErrorCode::PathFileAccessError);
  EXPECT_EQ(raisedBy([&] { disk.readFile("ZERO.HOM", 100); }), ErrorCode::PathFileAccessError);
}

// A failed read keeps the system's own reason beside its condition; a pipe,
// which the disk refuses by itself, has none.
TEST_F(PosixDiskTest, ReadFailuresKeepTheSystemsErrno) {
  dir.write("PLAIN", "x");
  std::filesystem::create_directory(at("SUB.HOM"));
  ASSERT_EQ(::mkfifo(at("PIPE.HOM").c_str(), 0600), 0);
  struct Case {
    std::string path;
    ErrorCode code;
    int err;  // 0: no system call failed
  };
  // The first two rows share ENOENT under different codes: the errno is kept as the system gave it
  // and cannot be worked out from the code.
  const Case cases[] = {
      {"MISSING.HOM", ErrorCode::FileNotFound, ENOENT},
      {"nodir/X.HOM", ErrorCode::PathNotFound, ENOENT},
      {"PLAIN/X.HOM", ErrorCode::PathNotFound, ENOTDIR},
      {"SUB.HOM", ErrorCode::PathFileAccessError, EISDIR},
      {"PIPE.HOM", ErrorCode::PathFileAccessError, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Caught by hand because the exception object itself is examined, not just its code.
    try {
      disk.readFile(c.path, 100);
      ADD_FAILURE() << "read";
    } catch (const ErrorCondition& e) {
      EXPECT_EQ(e.code(), c.code);
      // The cast gives null for a condition that is no SystemError; that counts as 0 below and
      // matches the pipe's row.
      const auto* system = dynamic_cast<const SystemError*>(&e);
      EXPECT_EQ(system != nullptr ? system->err() : 0, c.err);
    }
  }
}

// A disk whose reads are counted, and whose file can be made endless: every
// read fills the buffer, as from a file that grows faster than it is read.
class CountingDisk : public PosixDisk {
 public:
  using PosixDisk::PosixDisk;
  bool endless = false;
  bool interruptEveryOtherRead = false;
  // Bytes handed to the reader, not bytes asked for; failed reads add nothing.
  std::size_t bytesRead = 0;

 protected:
  ssize_t sysRead(int fd, void* data, std::size_t size) override {
    // Calls 1, 3, 5 and so on fail and the even ones go through, so even a file read in one piece
    // meets an interruption. The counter moves only while the flag is set.
    if (interruptEveryOtherRead && (++reads_ % 2) == 1) {
      errno = EINTR;
      return -1;
    }
    ssize_t n = 0;
    // The descriptor is ignored in this mode, so the size the file system reports for the opened
    // file says nothing about how much arrives.
    if (endless) {
      // Stops at 64 MiB, so that a reader without a bound still returns.
      n = bytesRead < (std::size_t{64} << 20) ? static_cast<ssize_t>(size) : 0;
      std::memset(data, 'x', static_cast<std::size_t>(n));
    } else {
      n = PosixDisk::sysRead(fd, data, size);
    }
    // A failed read returns -1, which must not be added to the unsigned total.
    bytesRead += n > 0 ? static_cast<std::size_t>(n) : 0;
    return n;
  }

 private:
  int reads_ = 0;
};

// One byte past the bound is enough to know that a file is too long, so a reader never needs more
// than 100001 bytes here, however large the file is.
TEST_F(PosixDiskTest, ReadingStopsPastTheBound) {
  const std::size_t bound = 100000;
  dir.write("EXACT.HOM", std::string(bound, 'a'));
  dir.write("ONEMORE.HOM", std::string(bound + 1, 'a'));
  {
    // Sparse: a gibibyte that takes no room on the disk.
    const int fd = ::open(at("HUGE.HOM").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    // Extends the empty file to 1073741824 bytes without writing any of them.
    ASSERT_EQ(::ftruncate(fd, off_t{1} << 30), 0);
    ::close(fd);
  }
  // In the last row the file on disk is exactly 100000 bytes long, so a check of its size alone
  // would let it pass; only counting what is actually read catches the growth.
  const struct {
    const char* name;
    bool endless;
    bool fits;
  } cases[] = {
      {"EXACT.HOM", false, true},
      {"ONEMORE.HOM", false, false},
      {"HUGE.HOM", false, false},
      {"EXACT.HOM", true, false},  // the same name, growing without end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.name << (c.endless ? ", endless" : ""));
    // A new disk for each case, so that bytesRead starts from zero.
    CountingDisk counting(dir.path().string());
    counting.endless = c.endless;
    if (c.fits) {
      EXPECT_EQ(counting.readFile(c.name, bound), std::string(bound, 'a'));
    } else {
      EXPECT_EQ(raisedBy([&] { counting.readFile(c.name, bound); }), ErrorCode::OutOfMemory);
    }
    // Holds for the refused files too. One that is refused by its size before any read counts 0,
    // which also passes.
    EXPECT_LE(counting.bytesRead, bound + 1);
  }
}

// Every second call fails with EINTR, yet the 200000 bytes must arrive with nothing lost or
// repeated.
TEST_F(PosixDiskTest, AnInterruptedReadIsMadeAgain) {
  const std::string bytes(200000, 'b');
  dir.write("X.HOM", bytes);
  CountingDisk counting(dir.path().string());
  counting.interruptEveryOtherRead = true;
  EXPECT_EQ(counting.readFile("X.HOM", bytes.size()), bytes);
}

TEST_F(PosixDiskTest, ReplaceCreatesAndReplacesLeavingNothingElse) {
  disk.replaceFile("A.HOM", "first\r\n");
  EXPECT_EQ(dir.read("A.HOM"), "first\r\n");
  disk.replaceFile("A.HOM", "second\r\n");
  EXPECT_EQ(dir.read("A.HOM"), "second\r\n");
  // Empty contents leave an empty file; they do not remove it.
  disk.replaceFile("A.HOM", "");
  EXPECT_EQ(dir.read("A.HOM"), "");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"A.HOM"});
}

// A disk whose flush of the new file waits on the test, and which notes the
// thread it ran on and whether that thread would take a signal.
class HeldFlushDisk : public PosixDisk {
 public:
  using PosixDisk::PosixDisk;

  // Called on the flushing thread, before the real flush. It does nothing unless a test sets it.
  std::function<void()> atFlush = [] {};
  // The default id belongs to no thread and means that no flush has been seen yet.
  std::thread::id flushThread;
  // Written on the flushing thread and read by the test only after replaceFileWhile has returned,
  // which is why plain members are enough.
  bool signalsBlocked = false;
  bool faultsOpen = false;

 protected:
  int sysFsync(int fd) override {
    // Only the first flush is recorded and held. A later one goes straight through: running
    // atFlush again would set a promise a second time, which throws.
    if (flushThread == std::thread::id{}) {
      flushThread = std::this_thread::get_id();
      sigset_t mask;
      // With a null set the first argument is ignored and the call only reports the current mask.
      pthread_sigmask(SIG_BLOCK, nullptr, &mask);
      // Signals sent to the process have to be taken by another thread, so these must be blocked
      // here.
      signalsBlocked = sigismember(&mask, SIGTERM) == 1 && sigismember(&mask, SIGWINCH) == 1 &&
                       sigismember(&mask, SIGHUP) == 1 && sigismember(&mask, SIGINT) == 1;
      // Faults such as SIGSEGV are raised on the thread that caused them; blocked there, they
      // would end the process on Linux without reaching a handler.
      faultsOpen = sigismember(&mask, SIGSEGV) == 0 && sigismember(&mask, SIGBUS) == 0 &&
                   sigismember(&mask, SIGABRT) == 0;
      atFlush();
    }
    return PosixDisk::sysFsync(fd);
  }
};

// The limit for one thread waiting on the other, used up only when the other side never arrives.
constexpr auto kPatience = std::chrono::seconds(10);

TEST(ReplaceWhileTest, TheDiskWorksWhileTheProgressIsDrawn) {
  TempDirectory dir;
  HeldFlushDisk disk(dir.path().string());
  // Each side waits for the other to have begun: done one after the other,
  // the first to wait would wait in vain.
  std::promise<void> flushing;
  std::promise<void> drawing;
  // Each side announces itself before it waits, so it does not matter which of them begins first.
  disk.atFlush = [&] {
    flushing.set_value();
    EXPECT_EQ(drawing.get_future().wait_for(kPatience), std::future_status::ready);
  };
  std::future<void> flushBegun = flushing.get_future();
  bool met = false;
  disk.replaceFileWhile("A.HOM", "new\r\n", [&] {
    drawing.set_value();
    // Kept in a variable and checked after the call, once both sides are done.
    met = flushBegun.wait_for(kPatience) == std::future_status::ready;
  });
  EXPECT_TRUE(met);
  EXPECT_NE(disk.flushThread, std::this_thread::get_id());
  EXPECT_TRUE(disk.signalsBlocked);
  EXPECT_TRUE(disk.faultsOpen);
  EXPECT_EQ(dir.read("A.HOM"), "new\r\n");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"A.HOM"});

  // The caller's own signals are as they were.
  sigset_t mask;
  // A new thread inherits the mask of the thread that starts it, so signals blocked around the
  // start could stay blocked in the caller. The check assumes that the test process began with
  // SIGTERM open.
  pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  EXPECT_EQ(sigismember(&mask, SIGTERM), 0);
}

TEST(ReplaceWhileTest, WhatTheProgressThrowsWaitsForTheDiskToFinish) {
  TempDirectory dir;
  dir.write("A.HOM", "old\r\n");
  HeldFlushDisk disk(dir.path().string());
  // A type that nothing else throws, so catching it proves that the callback's own exception came
  // through unchanged.
  struct TerminalLost {};
  std::promise<void> thrown;
  std::shared_future<void> throwSeen = thrown.get_future().share();
  // The flush goes on only once the progress has thrown, and then slowly.
  disk.atFlush = [&] {
    EXPECT_EQ(throwSeen.wait_for(kPatience), std::future_status::ready);
    // Gives an early return time to show: if the exception left replaceFileWhile before the disk
    // was done, the file would still read as old below.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  };
  EXPECT_THROW(disk.replaceFileWhile("A.HOM", "new\r\n",
                                     [&] {
                                       thrown.set_value();
                                       throw TerminalLost{};
                                     }),
               TerminalLost);
  // Nothing is left half done behind the caller's back.
  EXPECT_EQ(dir.read("A.HOM"), "new\r\n");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"A.HOM"});
}

TEST_F(PosixDiskTest, ReplaceKeepsTheOldFilesPermissions) {
  dir.write("A.HOM", "old");
  // Set outright, so that the expected mode does not depend on the umask under which dir.write
  // made the file.
  std::filesystem::permissions(
      at("A.HOM"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  disk.replaceFile("A.HOM", "new");
  EXPECT_EQ(std::filesystem::status(at("A.HOM")).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(PosixDiskTest, NewFilesAreTheOwnersAloneAndOldFilesKeepTheirMode) {
  // Whatever the umask lets through, a new register is not readable by others.
  const mode_t umaskBefore = ::umask(022);
  auto modeOf = [&](const std::string& name) {
    struct stat st {};
    EXPECT_EQ(::stat(at(name).c_str(), &st), 0) << name;
    // Drops the file type bits: a regular file's 0100600 becomes 0600.
    return st.st_mode & 07777;
  };
  disk.replaceFile("NEW.HOM", "new");
  EXPECT_EQ(modeOf("NEW.HOM"), 0600u);
  EXPECT_TRUE(disk.createNewFile("RESCUE01.HOM", "rescued"));
  EXPECT_EQ(modeOf("RESCUE01.HOM"), 0600u);
  // 0640 and 0604 differ in group and others, so a mode that is kept only in part is noticed.
  for (const mode_t mode : {0644u, 0640u, 0604u, 0600u}) {
    // Printed in decimal: 0644 appears as 420.
    SCOPED_TRACE(mode);
    dir.write("OLD.HOM", "old");
    // chmod is not filtered by the umask, so the file gets exactly this mode.
    ASSERT_EQ(::chmod(at("OLD.HOM").c_str(), mode), 0);
    disk.replaceFile("OLD.HOM", "replaced");
    EXPECT_EQ(dir.read("OLD.HOM"), "replaced");
    EXPECT_EQ(modeOf("OLD.HOM"), mode);
  }
  ::umask(umaskBefore);
}

TEST_F(PosixDiskTest, ReplaceRefusals) {
  std::filesystem::create_directory(at("D.HOM"));
  dir.write("RO.HOM", "keep");
  // A rename needs write permission on the directory, not on the file it replaces, so a read-only
  // file is protected only if the disk looks at its mode.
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
  // Carries this process's own id, as a leftover can once the system has used the id again, so it
  // clashes with a temporary name formed this way.
  const std::string stale = ".A.HOM.new" + std::to_string(::getpid());
  dir.write(stale, "left by a crash");
  disk.replaceFile("A.HOM", "saved");
  EXPECT_EQ(dir.read("A.HOM"), "saved");
  // The save has to step around the leftover, neither reusing nor deleting it.
  EXPECT_EQ(dir.read(stale), "left by a crash");
}

TEST_F(PosixDiskTest, ListingSkipsHiddenEntriesAndMarksDirectories) {
  dir.write("A.HOM", "");
  dir.write(".HIDDEN.HOM", "");
  dir.write("b.hom", "");
  dir.write("C.TXT", "");
  std::filesystem::create_directory(at("X.HOM"));
  auto found = disk.findEntries("*.HOM");
  // Collected in a map so that the order of the listing does not matter. The pattern is
  // case-sensitive: b.hom does not match *.HOM.
  std::map<std::string, bool> byName;
  for (const auto& e : found) {
    byName[e.name] = e.isDirectory;
  }
  EXPECT_EQ(byName, (std::map<std::string, bool>{{"A.HOM", false}, {"X.HOM", true}}));
  // The path is reported with links resolved, which matters when the temporary directory itself
  // lies behind a link.
  EXPECT_EQ(disk.currentDirectory(), std::filesystem::canonical(dir.path()).string());
  EXPECT_GT(disk.freeBytes(), 0u);
}

TEST(PosixDiskMissingDirectoryTest, ListingAnUnreadableDirectoryIsDeviceUnavailable) {
  // Built outside raisedBy: construction must succeed, and the missing directory is noticed only
  // when it is used.
  PosixDisk disk("/nonexistent-meridux-directory");
  EXPECT_EQ(raisedBy([&] { disk.findEntries("*.HOM"); }), ErrorCode::DeviceUnavailable);
  EXPECT_EQ(raisedBy([&] { disk.currentDirectory(); }), ErrorCode::DeviceUnavailable);
  EXPECT_EQ(raisedBy([&] { disk.freeBytes(); }), ErrorCode::DeviceUnavailable);
}

TEST(ReplaceWhileTest, TheDisksFailureComesOnceTheProgressIsWhole) {
  TempDirectory dir;
  dir.write("A.HOM", "old\r\n");
  FaultyDisk disk(dir.path().string());
  // The first rename fails, at the step that would put the new contents in place, so the old file
  // must survive whole.
  disk.failAt(Call::Rename, 1, EACCES);
  int drawn = 0;
  EXPECT_EQ(raisedBy([&] {
              disk.replaceFileWhile("A.HOM", "new\r\n", [&] {
                // Counts to the end although the disk fails: the failure may not cut the callback
                // short and is raised only after it returns.
                for (int i = 0; i < 100; ++i) {
                  ++drawn;
                }
              });
            }),
            errorForErrno(EACCES, true));
  EXPECT_EQ(drawn, 100);
  EXPECT_EQ(dir.read("A.HOM"), "old\r\n");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"A.HOM"});
}

}  // namespace
}  // namespace meridux

namespace meridux {
namespace {

// The program's save and the tools' sets alike: a register that is a link
// is written where the link leads, and the link stays.
TEST(PosixDiskLinkTest, AFileThatIsALinkIsWrittenThroughIt) {
  testing::TempDirectory dir;
  PosixDisk disk{dir.path().string()};
  std::filesystem::create_directory(dir.path() / "kept");
  dir.write("kept/REAL.HOM", "old");
  // A relative target is resolved from the link's own directory, not from the process's working
  // directory.
  std::filesystem::create_symlink("kept/REAL.HOM", dir.path() / "LINK.HOM");
  std::filesystem::create_symlink("LINK.HOM", dir.path() / "TWICE.HOM");
  disk.replaceFile("LINK.HOM", "saved");
  EXPECT_EQ(dir.read("kept/REAL.HOM"), "saved");
  // One set that mixes a file reached through two links, TWICE.HOM to LINK.HOM to kept/REAL.HOM,
  // with a file that does not exist yet.
  ASSERT_TRUE(disk.replaceFiles({{"TWICE.HOM", "set"}, {"OTHER.IMP", "side"}}, {}));
  EXPECT_EQ(dir.read("kept/REAL.HOM"), "set");
  // A rename onto the link itself would have left a regular file here, and read_symlink would
  // throw.
  EXPECT_EQ(std::filesystem::read_symlink(dir.path() / "LINK.HOM"), "kept/REAL.HOM");
  EXPECT_EQ(std::filesystem::read_symlink(dir.path() / "TWICE.HOM"), "LINK.HOM");
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"LINK.HOM", "OTHER.IMP", "TWICE.HOM", "kept"}));
  EXPECT_EQ(dir.read("OTHER.IMP"), "side");
}

}  // namespace
}  // namespace meridux
