// The save of the program on a disk whose system calls fail one by one:
// the old file or the new one is there whole, and nothing else.
#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "console/testing/console_harness.h"
#include "datafile/commands/register_file.h"
#include "datafile/testing/faulty_disk.h"
#include "menus/clock.h"
#include "menus/session.h"
#include "register/entry_record.h"
#include "tests/support/temp_directory.h"

namespace meridux {
namespace {

using testing::Call;
using testing::FaultyDisk;
using testing::TempDirectory;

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

// A signal that interrupts any system call of the save (EINTR) does not fail
// it: the call is made again.
TEST(SaveFaultTest, EveryInterruptedCallIsMadeAgain) {
  std::string newBytes;
  std::map<Call, int> callsInASave;
  {
    FaultySave clean(true);
    ASSERT_FALSE(clean.save());
    newBytes = clean.dir.read("MAINACCT.HOM");
    for (Call c : {Call::Open, Call::Write, Call::Fsync, Call::Close, Call::Rename, Call::Fchmod}) {
      callsInASave[c] = clean.disk.calls(c);
    }
  }
  ASSERT_EQ(callsInASave[Call::Fchmod], 1);
  for (bool withOldFile : {true, false}) {
    for (const auto& [call, count] : callsInASave) {
      for (int n = 1; n <= count; ++n) {
        SCOPED_TRACE(::testing::Message() << "call " << static_cast<int>(call) << " #" << n
                                          << (withOldFile ? " over an old file" : " new file"));
        FaultySave run(withOldFile);
        run.disk.failAt(call, n, EINTR);
        EXPECT_EQ(run.save(), std::nullopt);
        EXPECT_EQ(run.dir.read("MAINACCT.HOM"), newBytes);
        EXPECT_EQ(run.dir.names(), std::vector<std::string>{"MAINACCT.HOM"});
        EXPECT_EQ(run.s.state.status, StatusText::FileSaved);
      }
    }
  }
}

// The new file takes the old one's permission bits before it is written; a
// save that cannot give them fails, and the old file stays as it was.
TEST(SaveFaultTest, ASaveThatCannotKeepThePermissionBitsFails) {
  for (const int err : {EPERM, EIO}) {
    SCOPED_TRACE(err);
    FaultySave run(true);
    const std::filesystem::path old = run.dir.path() / "MAINACCT.HOM";
    ASSERT_EQ(::chmod(old.c_str(), 0640), 0);
    run.disk.failAt(Call::Fchmod, 1, err);
    EXPECT_EQ(run.save(), errorForErrno(err, true));
    EXPECT_EQ(run.dir.read("MAINACCT.HOM"), FaultySave::kOld);
    EXPECT_EQ(run.dir.names(), std::vector<std::string>{"MAINACCT.HOM"});
    struct stat st {};
    ASSERT_EQ(::stat(old.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(run.s.state.status, StatusText::NewData);
    EXPECT_EQ(run.s.state.fileDate, "01-01-1990");
    EXPECT_FALSE(run.disk.renamed());
  }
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
