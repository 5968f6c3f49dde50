// What the import writes when something else is going on: another import or
// the program on the same register, a failing disk, a file-size limit, a
// stop signal, a full standard output, a register that is a link.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "books/statement/testing/statement_files.h"
#include "datafile/data_file.h"
#include "datafile/register_lock.h"
#include "datafile/testing/faulty_disk.h"
#include "register/register.h"
#include "reports/report_test_fixture.h"
#include "tools/companion/testing/file_size_limit.h"
#include "tools/import/import_program.h"

// Handed to posix_spawn so that each child gets the environment the tests themselves run in.
extern char** environ;

namespace meridux::importer {
namespace {

using meridux::testing::Call;
using meridux::testing::FaultyDisk;
using testing::readWhole;
using testing::sampleBytes;
using testing::TempDir;
using testing::writeWhole;

// The other command-line tools are looked for beside the import's binary, so they have to be built
// into the same directory.
const std::filesystem::path kToolDir = std::filesystem::path(MERIDUX_IMPORT_BINARY).parent_path();

// A QIF statement of deposits, each of its own amount (from `first` cents on),
// so that no two statements made with other `first`s match each other.
std::string deposits(int count, int first) {
  // Amounts are counted in whole cents and written out with two decimals: `first` 101 gives T1.01,
  // T1.02 and so on, and cent 205 needs the added zero to become 2.05 rather than 2.5. Every
  // transaction has the same date, so the amount is what keeps two deposits apart when the import
  // matches by date and amount.
  std::string qif = "!Type:Bank\n";
  for (int i = 0; i < count; ++i) {
    const int cents = first + i;
    qif += "D01/02/2003\nT" + std::to_string(cents / 100) + "." + (cents % 100 < 10 ? "0" : "") +
           std::to_string(cents % 100) + "\nPPayer " + std::to_string(cents) + "\n^\n";
  }
  return qif;
}

std::string registerOf(int entries) {
  // Entries are numbered from 1, and the count is set by hand after the records are in. The
  // account is A, which the matching takes for money going out, so a deposit can't match one of
  // these entries and each imported deposit adds an entry. The tests rely on that in their sums,
  // such as 800 + 90 = 890.
  Register reg;
  for (int i = 1; i <= entries; ++i) {
    reg.setRecord(i, buildRecord("01-01", "", "OLD " + std::to_string(i), "A", "*", "1.00"));
  }
  reg.count = entries;
  return dataFileBytes("01-15-2003", 12.5f, reg);
}

int entriesIn(const std::string& bytes) {
  // Counts through the same reader as the programs use, so a test checks what a later load would
  // find and not merely that the bytes changed.
  Register reg;
  readDataFile(bytes, reg);
  return reg.count;
}

// A run of the command as a process, its output and errors in files.
struct Spawned {
  // Stays -1 until posix_spawn fills it in. The two strings below are paths of the output files,
  // not their contents.
  pid_t pid = -1;
  std::string out;
  std::string err;
};

// Starts the import and returns without waiting, so that a test can have two running at once or
// signal one midway. The caller has to pass the result to waitFor, and `tag` has to differ between
// runs that overlap, as it names their output files.
Spawned spawnImport(const TempDir& dir,
                    const std::vector<std::string>& args,
                    const std::string& tag,
                    const std::string& stdoutPath = {}) {
  std::vector<std::string> argv = {MERIDUX_IMPORT_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  // posix_spawn wants an array of char pointers ended by a null. They point into the strings of
  // argv, so they are collected only after argv is complete: another insert could move the strings
  // and leave the pointers dangling.
  std::vector<char*> raw;
  for (std::string& a : argv) {
    raw.push_back(a.data());
  }
  raw.push_back(nullptr);
  Spawned s;
  // The output files go beside the temporary directory and not into it, because the tests compare
  // the full list of names inside it.
  s.out = stdoutPath.empty() ? dir.path() + "/../" + tag + ".out" : stdoutPath;
  s.err = dir.path() + "/../" + tag + ".err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The file actions run in the child in the order they are added, so the child is already in the
  // test's directory when it opens its files and resolves names such as MAINACCT.HOM there.
  posix_spawn_file_actions_addchdir_np(&actions, dir.path().c_str());
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, s.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, s.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // posix_spawn returns the error number itself instead of setting errno, so 0 is the one good
  // result.
  EXPECT_EQ(posix_spawn(&s.pid, raw[0], &actions, nullptr, raw.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  return s;
}

// Blocks until the child ends and reaps it, so it is called once for each Spawned. A child ended
// by a signal gives 128 plus the signal's number, as shells do: SIGTERM, 15, gives 143. That keeps
// it apart from the exit statuses 0 and 1 the tests expect.
int waitFor(const Spawned& s) {
  int status = 0;
  ::waitpid(s.pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Reads a file and removes it, so that the output files outside the temporary directory don't pile
// up and no run reads what an earlier one left.
std::string takeFile(const std::string& path) {
  std::string bytes = readWhole(path);
  std::filesystem::remove(path);
  return bytes;
}

TEST(ImportLockTest, TwoImportsStartedTogetherKeepEveryLineOfBoth) {
  // The overlap of the two processes depends on timing, so one run proves little; twenty give the
  // race more chances to show.
  for (int run = 0; run < 20; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    TempDir dir;
    // The amounts run from 1.01 to 2.20 in one statement and from 50.01 to 51.20 in the other.
    // With no amount in common, neither import can take the other's entries for its own, and
    // "matched 0" holds whichever comes first.
    writeWhole(dir.file("a.qif"), deposits(120, 101));
    writeWhole(dir.file("b.qif"), deposits(120, 5001));
    const std::vector<std::string> common = {"--date-format", "%m/%d/%Y", "MAINACCT.HOM"};
    auto args = [&](const char* statement) {
      std::vector<std::string> a = common;
      a.push_back(statement);
      return a;
    };
    // Both are started before either is waited for. There is no register yet, so the two also
    // compete to create it.
    const Spawned first = spawnImport(dir, args("a.qif"), "first");
    const Spawned second = spawnImport(dir, args("b.qif"), "second");
    EXPECT_EQ(waitFor(first), 0) << readWhole(first.err);
    EXPECT_EQ(waitFor(second), 0) << readWhole(second.err);
    EXPECT_NE(takeFile(first.out).find("new 120, skipped 0, matched 0"), std::string::npos);
    EXPECT_NE(takeFile(second.out).find("new 120, skipped 0, matched 0"), std::string::npos);
    takeFile(first.err);
    takeFile(second.err);
    // 120 + 120. If one import had read the register before the other saved and then written its
    // own version over it, 120 would be left.
    EXPECT_EQ(entriesIn(readWhole(dir.file("MAINACCT.HOM"))), 240);
  }
}

TEST(ImportLockTest, ARegisterLoadedInTheProgramIsRefusedAndLeftAsItWas) {
  TempDir dir;
  writeWhole(dir.file("MAINACCT.HOM"), registerOf(3));
  writeWhole(dir.file("a.qif"), deposits(2, 101));
  const std::string before = readWhole(dir.file("MAINACCT.HOM"));
  // The program's hold: shared, in its name.
  const auto loaded = takeRegisterLock(dir.file("MAINACCT.HOM"),
                                       {LockMode::Shared, "meridux", std::chrono::seconds(0), {}});
  std::ostringstream out;
  std::ostringstream err;
  const auto start = std::chrono::steady_clock::now();
  const int status =
      runImport({"--date-format", "%m/%d/%Y", "MAINACCT.HOM", "a.qif"}, out, err, dir.path());
  // A register loaded elsewhere may stay loaded for hours, so the import has to refuse at once
  // instead of waiting for the hold to end.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(status, 1);
  EXPECT_EQ(out.str(), "");
  // The process number is the test's own, since the hold was taken in this process.
  EXPECT_EQ(err.str(), "meridux-import: MAINACCT.HOM is loaded in meridux (process " +
                           std::to_string(::getpid()) +
                           "): save and load another register, or leave, first\n");
  EXPECT_EQ(readWhole(dir.file("MAINACCT.HOM")), before);
  // The statement and the register are still the only files: the refusal came before a backup or
  // side file was made.
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"MAINACCT.HOM", "a.qif"}));
  // A dry run writes nothing, and is not refused.
  EXPECT_EQ(
      runImport({"-n", "--date-format", "%m/%d/%Y", "MAINACCT.HOM", "a.qif"}, out, err, dir.path()),
      0);
}

// Every system call of the save fails in its turn: each failure leaves the
// register, its backup and its side file as they were, and no other file.
TEST(ImportFaultTest, AFailureAtAnyWriteOrRenameLeavesEveryFileAsItWas) {
  TempDir dir;
  writeWhole(dir.file("MAINACCT.HOM"), registerOf(40));
  writeWhole(dir.file("MAINACCT.BAK"), "an older backup");
  writeWhole(dir.file("MAINACCT.IMP"), "# an older side file\n");
  writeWhole(dir.file("s.ofx"), sampleBytes("fake1.ofx"));
  // The order matters below: before[0] is the old backup, before[1] the old register and before[2]
  // the old side file.
  const std::vector<std::string> files = {"MAINACCT.BAK", "MAINACCT.HOM", "MAINACCT.IMP"};
  std::vector<std::string> before;
  for (const std::string& f : files) {
    before.push_back(readWhole(dir.file(f)));
  }
  const std::vector<std::string> names = dir.names();
  const std::vector<std::string> args = {"--debit-account", "A", "MAINACCT.HOM", "s.ofx"};
  int failures = 0;
  for (const Call call :
       {Call::Open, Call::Write, Call::Fsync, Call::Close, Call::Rename, Call::Fchmod}) {
    // Fails the first call of a kind, then the second, and so on, with a fresh disk each time.
    // There is no fixed upper bound: the loop ends when the run makes fewer than n such calls.
    // With three renames in a run, n = 1 to 3 each hit one and n = 4 hits none.
    for (int n = 1;; ++n) {
      FaultyDisk disk(dir.path());
      disk.failAt(call, n, EIO);
      std::ostringstream out;
      std::ostringstream err;
      const int status = runImport(args, out, err, disk, dir.path());
      // The planned failure was never reached, so this was an undisturbed run and it must succeed.
      // It has changed the files, which is why they are put back before the loop is left.
      if (disk.calls(call) < n) {
        ASSERT_EQ(status, 0) << err.str();
        // Put the files back for the next kind of call.
        for (std::size_t i = 0; i < files.size(); ++i) {
          writeWhole(dir.file(files[i]), before[i]);
        }
        break;
      }
      SCOPED_TRACE("call " + std::to_string(static_cast<int>(call)) + " #" + std::to_string(n));
      EXPECT_EQ(dir.names(), names);
      if (status == 0) {
        // A failure that costs nothing (closing a directory once it is
        // flushed): the whole set is written, and said so.
        EXPECT_EQ(readWhole(dir.file("MAINACCT.BAK")), before[1]);
        // The 40 entries from before and 107 added from the sample statement.
        EXPECT_EQ(entriesIn(readWhole(dir.file("MAINACCT.HOM"))), 147);
        EXPECT_GT(readWhole(dir.file("MAINACCT.IMP")).size(), before[2].size());
        for (std::size_t i = 0; i < files.size(); ++i) {
          writeWhole(dir.file(files[i]), before[i]);
        }
        continue;
      }
      // Nothing is put back on this path: the checks below require the files to be unchanged, so
      // the next n starts from the same state.
      ++failures;
      EXPECT_EQ(status, 1);
      EXPECT_NE(err.str().find("Device I/O error"), std::string::npos) << err.str();
      for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(readWhole(dir.file(files[i])), before[i]) << files[i];
      }
    }
  }
  // Three renames at least, every write of three files, and their flushes.
  EXPECT_GT(failures, 20);
}

TEST(ImportFaultTest, AFileSizeLimitIsADiskFullAndLeavesEveryFileAsItWas) {
  TempDir dir;
  // The register has to be large enough for its copy to exceed the limit, while the statement
  // stays small.
  writeWhole(dir.file("BIG.HOM"), registerOf(200));
  writeWhole(dir.file("BIG.BAK"), "an older backup");
  writeWhole(dir.file("a.qif"), deposits(5, 101));
  const std::string before = readWhole(dir.file("BIG.HOM"));
  const companion::testing::LimitedRun run = companion::testing::runUnderFileSizeLimit(
      MERIDUX_IMPORT_BINARY, {"--date-format", "%m/%d/%Y", "BIG.HOM", "a.qif"}, dir.path());
  // Going past the limit raises SIGXFSZ, which would end the process by default. The import's main
  // ignores it, so the write fails with an error that can be reported.
  ASSERT_EQ(run.signal, 0) << "ended by signal " << run.signal;
  EXPECT_EQ(run.status, 1);
  // The message names the backup because that is the first file whose writing hits the limit. Its
  // old text must still be there afterwards.
  EXPECT_EQ(run.errors, "meridux-import: cannot write BIG.BAK: Disk full\n");
  EXPECT_EQ(readWhole(dir.file("BIG.HOM")), before);
  EXPECT_EQ(readWhole(dir.file("BIG.BAK")), "an older backup");
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"BIG.BAK", "BIG.HOM", "a.qif"}));
}

// Stopped at any moment of its run, the import leaves its files either all
// as they were or all written, and no temporary file.
TEST(ImportSignalTest, AStopSignalLeavesNoTemporaryFileAndTheFilesWhole) {
  // A large register makes the run longer, which leaves more room for a signal to land inside it.
  const std::string oldRegister = registerOf(800);
  const std::string statement = deposits(90, 101);
  const std::vector<std::string> args = {"--date-format", "%m/%d/%Y", "MAINACCT.HOM", "a.qif"};
  auto prepare = [&](const TempDir& dir) {
    writeWhole(dir.file("MAINACCT.HOM"), oldRegister);
    writeWhole(dir.file("MAINACCT.BAK"), "an older backup");
    writeWhole(dir.file("a.qif"), statement);
  };
  // How long a whole run takes, to spread the signals over it.
  std::chrono::microseconds whole{0};
  {
    TempDir dir;
    prepare(dir);
    const auto start = std::chrono::steady_clock::now();
    const Spawned s = spawnImport(dir, args, "timing");
    ASSERT_EQ(waitFor(s), 0) << readWhole(s.err);
    whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                  start);
    takeFile(s.out);
    takeFile(s.err);
  }
  int ended = 0;
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
    for (int run = 0; run < 30; ++run) {
      SCOPED_TRACE("signal " + std::to_string(sig) + " run " + std::to_string(run));
      TempDir dir;
      prepare(dir);
      const Spawned s = spawnImport(dir, args, "signalled");
      // Spreads the signals from 5/40 to 34/40 of the measured time: run 0 waits an eighth of it,
      // run 29 waits 85 percent. A run that finishes sooner than its signal is fine, since the
      // child is not reaped until waitFor and its process number still belongs to it.
      std::this_thread::sleep_for(whole * (run + 5) / 40);
      ::kill(s.pid, sig);
      const int status = waitFor(s);
      takeFile(s.out);
      takeFile(s.err);
      // Counts the runs the signal really ended. The others completed before it came and exited
      // normally.
      ended += status == 128 + sig ? 1 : 0;
      const std::string reg = readWhole(dir.file("MAINACCT.HOM"));
      // Any difference from the old bytes counts as written, so a half-written register would be
      // caught by the demand for all 890 entries. The backup has to agree: the old register if the
      // new one is in place, otherwise the older backup.
      const bool written = reg != oldRegister;
      EXPECT_EQ(dir.names(), (std::vector<std::string>{"MAINACCT.BAK", "MAINACCT.HOM", "a.qif"}))
          << "status " << status;
      EXPECT_EQ(entriesIn(reg), written ? 890 : 800);
      EXPECT_EQ(readWhole(dir.file("MAINACCT.BAK")), written ? oldRegister : "an older backup");
    }
  }
  // Without this the test would pass even if every signal came too late to interrupt anything.
  EXPECT_GT(ended, 0) << "no run was stopped by its signal";
}

TEST(ImportOutputTest, AFullStandardOutputIsAFailureAndWritesNothing) {
  TempDir dir;
  writeWhole(dir.file("REG.HOM"), registerOf(3));
  writeWhole(dir.file("a.qif"), deposits(2, 101));
  const std::string before = readWhole(dir.file("REG.HOM"));
  const std::string import = MERIDUX_IMPORT_BINARY;
  const std::string reconcile = (kToolDir / "meridux-reconcile").string();
  const std::string exporter = (kToolDir / "meridux-export").string();
  const std::string report = (kToolDir / "meridux-report").string();
  // Covers runs that just print as well as runs that would change or create files. In the second
  // kind the failed output must also keep REG.HOM unchanged and NEW.HOM from appearing.
  const std::vector<std::vector<std::string>> cases = {
      {import, "--help"},
      {import, "--dry-run", "--date-format", "%m/%d/%Y", "REG.HOM", "a.qif"},
      {import, "--date-format", "%m/%d/%Y", "REG.HOM", "a.qif"},
      {reconcile, "--version"},
      {reconcile, "REG.HOM", "--balance", "0"},
      {reconcile, "REG.HOM", "--clear", "@1", "--balance", "0"},
      {exporter, "REG.HOM"},
      {report, "REG.HOM"},
      {(kToolDir / "meridux-assign").string(), "REG.HOM", "@1", "--account", "F"},
      {(kToolDir / "meridux-close").string(), "REG.HOM", "NEW.HOM"},
  };
  for (const auto& argv : cases) {
    SCOPED_TRACE(argv[0] + " " + argv[1]);
    std::vector<char*> raw;
    for (const std::string& a : argv) {
      // posix_spawn takes pointers to non-const char for historical reasons but does not modify
      // the strings, so the cast is harmless.
      raw.push_back(const_cast<char*>(a.c_str()));
    }
    raw.push_back(nullptr);
    const std::string errPath = dir.path() + "/../full.err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.path().c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // On Linux every write to /dev/full fails with ENOSPC, as on a full disk, while opening it
    // succeeds. The failure therefore shows only when the output is written or flushed.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    Spawned s;
    ASSERT_EQ(posix_spawn(&s.pid, raw[0], &actions, nullptr, raw.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(waitFor(s), 1);
    const std::string err = takeFile(errPath);
    EXPECT_NE(err.find(": cannot write to standard output\n"), std::string::npos) << err;
    // One line for the failure; the export and the report may warn first
    // that the years of the entries are guessed.
    int failureLines = 0;
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);) {
      // Each line that is not a warning counts as a failure, so a warning followed by the error
      // message gives 1, and an error reported twice gives 2.
      failureLines += line.find(": warning: ") == std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(failureLines, 1) << err;
    EXPECT_EQ(readWhole(dir.file("REG.HOM")), before);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"REG.HOM", "a.qif"}));
  }
}

TEST(ImportLinkTest, ARegisterThatIsALinkIsWrittenThroughItAndStaysALink) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("kept"));
  writeWhole(dir.file("kept/BOOKS.HOM"), registerOf(3));
  const std::string before = readWhole(dir.file("kept/BOOKS.HOM"));
  // A relative link target is resolved from the directory of the link, not from the current one.
  std::filesystem::create_symlink("kept/BOOKS.HOM", dir.file("MAINACCT.HOM"));
  writeWhole(dir.file("a.qif"), deposits(2, 101));
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(runImport({"--date-format", "%m/%d/%Y", "MAINACCT.HOM", "a.qif"}, out, err, dir.path()),
            0)
      << err.str();
  // A save that renamed its new file onto the link's own name would replace the link with a plain
  // file and leave BOOKS.HOM as it was.
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("MAINACCT.HOM")));
  EXPECT_EQ(std::filesystem::read_symlink(dir.file("MAINACCT.HOM")), "kept/BOOKS.HOM");
  EXPECT_EQ(entriesIn(readWhole(dir.file("kept/BOOKS.HOM"))), 5);
  // The side files stand beside the name the import was given.
  EXPECT_EQ(readWhole(dir.file("MAINACCT.BAK")), before);
  EXPECT_EQ(dir.names(),
            (std::vector<std::string>{"MAINACCT.BAK", "MAINACCT.HOM", "a.qif", "kept"}));
  EXPECT_EQ(std::filesystem::directory_iterator(dir.file("kept"))->path().filename(), "BOOKS.HOM");
}

}  // namespace
}  // namespace meridux::importer
