#include "console/backend/spooler_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "console/backend/stop_signals.h"
#include "console/error_code.h"

namespace meridux {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeScript(const fs::path& path, const std::string& body, fs::perms perms) {
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  fs::permissions(path, perms);
}

constexpr auto kExecutable = fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read;

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A process that has ended: gone, or a zombie nobody has collected yet.
bool processEnded(const std::string& pidText) {
  const std::string stat = readFile("/proc/" + pidText + "/stat");
  const auto close = stat.rfind(')');
  return stat.empty() || (close != std::string::npos && stat.substr(close + 2, 1) == "Z");
}

// Fields of /proc/PID/stat as written by a process about itself, from the
// state on (the third field).
std::vector<std::string> statFields(const std::string& stat) {
  std::vector<std::string> fields;
  std::istringstream in(stat.substr(stat.rfind(')') + 2));
  for (std::string field; in >> field;) {
    fields.push_back(field);
  }
  return fields;
}

// The stop signals' handlers for the length of a test; whatever stop came is
// forgotten at the end, as the terminal's end would take it.
class InstalledSignals {
 public:
  InstalledSignals() { installSignalHandlers(-1); }
  ~InstalledSignals() { removeSignalHandlers(); }
  InstalledSignals(const InstalledSignals&) = delete;
  InstalledSignals& operator=(const InstalledSignals&) = delete;
};

// A temporary directory with a fake lp in front of the real PATH. The fake
// keeps each job it is given as a file of its own in jobs/.
class SpoolerPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/meridux-spooler-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
    fs::create_directory(dir_ / "bin");
    fs::create_directory(dir_ / "jobs");
    const char* path = std::getenv("PATH");
    savedPath_ = path != nullptr ? path : "/usr/bin:/bin";
  }
  void TearDown() override {
    setenv("PATH", savedPath_.c_str(), 1);
    fs::current_path(savedDirectory_);
    fs::remove_all(dir_);
  }

  void useFakeLp(const std::string& body, fs::perms perms = kExecutable) {
    writeScript(dir_ / "bin" / "lp", body, perms);
    setenv("PATH", ((dir_ / "bin").string() + ":" + savedPath_).c_str(), 1);
  }
  void useCopyingLp() { useFakeLp("cat > '" + (dir_ / "jobs").string() + "/job.'$$"); }
  // An lp that never takes the job: it and the child it starts sleep for an
  // hour, after leaving their pids; `before` runs first.
  void useHangingLp(const std::string& before = "") {
    const std::string d = dir_.string();
    // Each pid is put in place whole, so that whoever waits for the file
    // never reads it half written.
    useFakeLp(before + "\necho $$ > '" + d + "/lp.pid.new' && mv '" + d + "/lp.pid.new' '" + d +
              "/lp.pid'\nsleep 3600 & echo $! > '" + d + "/sleep.pid.new' && mv '" + d +
              "/sleep.pid.new' '" + d + "/sleep.pid'\nwait");
  }
  void expectHangingLpEnded() const {
    for (const char* name : {"lp.pid", "sleep.pid"}) {
      SCOPED_TRACE(name);
      std::string pid = readFile(dir_ / name);
      ASSERT_FALSE(pid.empty());
      pid.pop_back();
      // A SIGKILL is delivered after kill() returns: the process may take a
      // moment to be gone.
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
      while (!processEnded(pid) && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      EXPECT_TRUE(processEnded(pid));
    }
  }

  std::vector<std::string> jobs() const {
    std::vector<std::string> result;
    for (const auto& entry : fs::directory_iterator(dir_ / "jobs")) {
      result.push_back(readFile(entry.path()));
    }
    return result;
  }

  static void expectDeviceFault(const std::function<void()>& action) {
    try {
      action();
      ADD_FAILURE() << "no error condition";
    } catch (const ErrorCondition& error) {
      EXPECT_EQ(error.code(), ErrorCode::DeviceFault);
    }
  }

  fs::path dir_;
  std::string savedPath_;
  fs::path savedDirectory_ = fs::current_path();
};

TEST_F(SpoolerPortTest, OneCopyIsOneJobWithExactlyItsBytes) {
  useCopyingLp();
  SpoolerPort port;
  const std::string rule(80, static_cast<char>(196));
  port.write("  MAIN ACCOUNT\r\n");
  port.write(rule + "\r\n");
  port.write("TOTAL     1,234.50\r\n");
  port.closeJob();
  EXPECT_EQ(jobs(),
            std::vector<std::string>{"  MAIN ACCOUNT\r\n" + rule + "\r\nTOTAL     1,234.50\r\n"});

  port.write("SECOND\r\n");
  port.closeJob();
  EXPECT_EQ(jobs().size(), 2u);
}

TEST_F(SpoolerPortTest, ClosingWithNothingWrittenSubmitsNothing) {
  useCopyingLp();
  SpoolerPort port;
  port.closeJob();
  port.write("");
  port.closeJob();
  EXPECT_TRUE(jobs().empty());
}

TEST_F(SpoolerPortTest, ALargeCopyIsNotCutShort) {
  useCopyingLp();
  SpoolerPort port;
  std::string line(78, 'x');
  line += "\r\n";
  std::string all;
  for (int i = 0; i < 5000; ++i) {
    port.write(line);
    all += line;
  }
  port.closeJob();
  const auto got = jobs();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].size(), all.size());
  EXPECT_TRUE(got[0] == all);
}

TEST_F(SpoolerPortTest, ACopyLeftOpenIsSubmittedAtTheEnd) {
  useCopyingLp();
  {
    SpoolerPort port;
    port.write("LAST LINE\r\n");
  }
  EXPECT_EQ(jobs(), std::vector<std::string>{"LAST LINE\r\n"});
}

TEST_F(SpoolerPortTest, RefusedJobIsADeviceFaultAndIsNotRetried) {
  const char* refusals[] = {
      "echo 'lp: Error - No default destination.' >&2; exit 1",
      "cat > /dev/null; exit 2",
      "kill -KILL $$",
  };
  for (const char* refusal : refusals) {
    SCOPED_TRACE(refusal);
    useFakeLp(std::string("echo tried >> '") + (dir_ / "tries").string() + "'; " + refusal);
    fs::remove(dir_ / "tries");
    SpoolerPort port;
    port.write("LINE\r\n");
    expectDeviceFault([&] { port.closeJob(); });
    // The refused copy is gone; closing again does not send it a second time.
    port.closeJob();
    EXPECT_EQ(readFile(dir_ / "tries"), "tried\n");
  }
}

TEST_F(SpoolerPortTest, NoLpOnPathFailsAtTheFirstWrite) {
  // An lp that cannot be run counts as none.
  writeScript(dir_ / "bin" / "lp", "exit 0", fs::perms::owner_read | fs::perms::owner_write);
  setenv("PATH", (dir_ / "bin").string().c_str(), 1);
  SpoolerPort port;
  expectDeviceFault([&] { port.write("LINE\r\n"); });
  // Nothing was collected, so closing has nothing to submit.
  EXPECT_NO_THROW(port.closeJob());
  // Each copy looks again: an lp installed in the meantime is used.
  useCopyingLp();
  port.write("NOW\r\n");
  port.closeJob();
  EXPECT_EQ(jobs(), std::vector<std::string>{"NOW\r\n"});
}

TEST_F(SpoolerPortTest, LpMessagesNeverReachTheTerminal) {
  useFakeLp("cat > /dev/null; echo 'request id is Meridux-1 (1 file(s))'; echo warning >&2");
  // Stand a file in for the terminal on standard output and error.
  const fs::path screen = dir_ / "screen";
  std::fflush(stdout);
  std::fflush(stderr);
  const int savedOut = dup(STDOUT_FILENO);
  const int savedErr = dup(STDERR_FILENO);
  { std::ofstream touch(screen); }
  const int fd = ::open(screen.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  dup2(fd, STDOUT_FILENO);
  dup2(fd, STDERR_FILENO);
  close(fd);
  {
    SpoolerPort port;
    port.write("LINE\r\n");
    port.closeJob();
  }
  dup2(savedOut, STDOUT_FILENO);
  dup2(savedErr, STDERR_FILENO);
  close(savedOut);
  close(savedErr);
  EXPECT_EQ(readFile(screen), "");
}

TEST_F(SpoolerPortTest, AJobNotTakenInTimeIsADeviceFaultAndLpIsEnded) {
  const struct {
    const char* label;
    std::string before;
  } cases[] = {
      {"lp sleeps", ""},
      // Ended all the same: it and its child are killed after a short grace.
      {"lp ignores SIGTERM", "trap '' TERM"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove(dir_ / "lp.pid");
    fs::remove(dir_ / "sleep.pid");
    useHangingLp(c.before);
    SpoolerPort port(300ms);
    port.write("LINE\r\n");
    const auto begun = Clock::now();
    expectDeviceFault([&] { port.closeJob(); });
    const auto took = Clock::now() - begun;
    EXPECT_GE(took, 300ms);
    EXPECT_LT(took, 1500ms);
    expectHangingLpEnded();
    // The copy is gone with it: nothing is sent again.
    EXPECT_NO_THROW(port.closeJob());
  }
}

TEST_F(SpoolerPortTest, AStopSignalWhileLpRunsEndsLpAndTheFlowAtOnce) {
  for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    SCOPED_TRACE(strsignal(signal));
    fs::remove(dir_ / "lp.pid");
    fs::remove(dir_ / "sleep.pid");
    // lp itself sends the signal to the program once it is under way.
    useHangingLp("(while [ ! -e '" + (dir_ / "sleep.pid").string() +
                 "' ]; do sleep 0.01; done; kill -" + std::to_string(signal) + " $PPID) &");
    InstalledSignals handlers;
    SpoolerPort port;
    port.write("LINE\r\n");
    const auto begun = Clock::now();
    EXPECT_THROW(port.closeJob(), TerminalGone);
    EXPECT_LT(Clock::now() - begun, 2s);
    EXPECT_EQ(stopSignal(), signal);
    expectHangingLpEnded();
  }
}

TEST_F(SpoolerPortTest, AStopThatCameBeforeTheCopyClosesRunsNoLp) {
  useFakeLp("echo ran > '" + (dir_ / "ran").string() + "'; cat > /dev/null");
  InstalledSignals handlers;
  SpoolerPort port;
  port.write("LINE\r\n");
  ASSERT_EQ(kill(getpid(), SIGTERM), 0);
  EXPECT_THROW(port.closeJob(), TerminalGone);
  EXPECT_FALSE(fs::exists(dir_ / "ran"));
}

TEST_F(SpoolerPortTest, TheTerminalsEndWhileLpRunsEndsLpAndTheFlow) {
  for (const bool beforeTheCopyCloses : {false, true}) {
    SCOPED_TRACE(beforeTheCopyCloses ? "gone before the copy closes" : "gone while lp runs");
    fs::remove(dir_ / "lp.pid");
    fs::remove(dir_ / "sleep.pid");
    useHangingLp();
    int controller = -1;
    int terminal = -1;
    ASSERT_EQ(openpty(&controller, &terminal, nullptr, nullptr, nullptr), 0);
    SpoolerPort port(SpoolerPort::kAcceptLimit, terminal);
    port.write("LINE\r\n");
    // The other side of the terminal closes, as when its window is closed.
    std::thread hangUp;
    if (beforeTheCopyCloses) {
      close(controller);
    } else {
      hangUp = std::thread([&] {
        // Both pids are written by then, for the check that lp has ended.
        while (!fs::exists(dir_ / "sleep.pid")) {
          std::this_thread::sleep_for(10ms);
        }
        close(controller);
      });
    }
    const auto begun = Clock::now();
    EXPECT_THROW(port.closeJob(), TerminalGone);
    EXPECT_LT(Clock::now() - begun, 2s);
    if (hangUp.joinable()) {
      hangUp.join();
      expectHangingLpEnded();
    } else {
      EXPECT_FALSE(fs::exists(dir_ / "lp.pid")) << "lp was started";
    }
    close(terminal);
  }
}

TEST_F(SpoolerPortTest, LpGetsTheTitleAndASessionWithoutATerminal) {
  const std::string d = dir_.string();
  useFakeLp("printf '%s\\n' \"$@\" > '" + d + "/args'; cat /proc/$$/stat > '" + d +
            "/stat'; cat > /dev/null");
  SpoolerPort port;
  port.setJobTitle("Meridux list by name");
  port.write("LINE\r\n");
  port.closeJob();
  EXPECT_EQ(readFile(dir_ / "args"), "-t\nMeridux list by name\n");
  const std::string stat = readFile(dir_ / "stat");
  const std::vector<std::string> fields = statFields(stat);
  ASSERT_GE(fields.size(), 5u) << stat;
  // The session (field 6) is lp's own, and it has no terminal (field 7).
  EXPECT_EQ(fields[3], stat.substr(0, stat.find(' ')));
  EXPECT_EQ(fields[4], "0");

  // A title holds for one copy; a copy nobody named still has one.
  port.write("LINE\r\n");
  port.closeJob();
  EXPECT_EQ(readFile(dir_ / "args"), "-t\nMeridux\n");
  port.setJobTitle("Meridux summary");
  port.closeJob();
  port.write("LINE\r\n");
  port.closeJob();
  EXPECT_EQ(readFile(dir_ / "args"), "-t\nMeridux\n");
}

TEST_F(SpoolerPortTest, OnlyAbsolutePathEntriesAreSearched) {
  // The data directory, the current one, holds an lp of its own.
  fs::create_directory(dir_ / "data");
  writeScript(dir_ / "data" / "lp", "echo ran > '" + (dir_ / "data-lp-ran").string() + "'",
              kExecutable);
  fs::current_path(dir_ / "data");
  // With no system directory on PATH, the fake names what it runs in full.
  useFakeLp("/bin/cat > '" + (dir_ / "jobs").string() + "/job.'$$");
  const std::string bin = (dir_ / "bin").string();
  const struct {
    std::string path;
    bool printed;
  } cases[] = {
      {":" + bin, true},  {bin + ":", true},   {"::" + bin, true},
      {".:" + bin, true}, {"./:" + bin, true}, {"data:" + bin, true},
      {"", false},        {":", false},        {".", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("PATH=" + c.path);
    fs::remove_all(dir_ / "jobs");
    fs::create_directory(dir_ / "jobs");
    setenv("PATH", c.path.c_str(), 1);
    SpoolerPort port;
    if (c.printed) {
      port.write("LINE\r\n");
      port.closeJob();
      EXPECT_EQ(jobs(), std::vector<std::string>{"LINE\r\n"});
    } else {
      expectDeviceFault([&] { port.write("LINE\r\n"); });
    }
    EXPECT_FALSE(fs::exists(dir_ / "data-lp-ran"));
  }
}

TEST_F(SpoolerPortTest, ATmpdirThatCannotHoldTheJobFallsBackToTmp) {
  useCopyingLp();
  std::ofstream(dir_ / "a-file") << "x";
  fs::create_directory(dir_ / "data");
  fs::current_path(dir_ / "data");
  fs::create_directory(dir_ / "data" / "relative");
  const char* saved = std::getenv("TMPDIR");
  const std::string savedTmpdir = saved != nullptr ? saved : "";
  const std::string cases[] = {(dir_ / "missing").string(), (dir_ / "a-file").string(), "relative",
                               ""};
  for (const std::string& tmpdir : cases) {
    SCOPED_TRACE("TMPDIR=" + tmpdir);
    fs::remove_all(dir_ / "jobs");
    fs::create_directory(dir_ / "jobs");
    setenv("TMPDIR", tmpdir.c_str(), 1);
    SpoolerPort port;
    port.write("LINE\r\n");
    EXPECT_NO_THROW(port.closeJob());
    EXPECT_EQ(jobs(), std::vector<std::string>{"LINE\r\n"});
    // Nothing was put in the data directory, even for a moment.
    EXPECT_TRUE(fs::is_empty(dir_ / "data" / "relative"));
  }
  if (saved != nullptr) {
    setenv("TMPDIR", savedTmpdir.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
}

TEST_F(SpoolerPortTest, FindOnPathTakesTheFirstExecutableFile) {
  fs::create_directories(dir_ / "a");
  fs::create_directories(dir_ / "b");
  fs::create_directories(dir_ / "c" / "lp");  // a directory is not a program
  writeScript(dir_ / "a" / "lp", "", fs::perms::owner_read);
  writeScript(dir_ / "b" / "lp", "", kExecutable);
  const std::string a = (dir_ / "a").string();
  const std::string b = (dir_ / "b").string();
  const std::string c = (dir_ / "c").string();

  EXPECT_EQ(findOnPath("lp", c + ":" + a + ":" + b), b + "/lp");
  EXPECT_EQ(findOnPath("lp", b), b + "/lp");
  EXPECT_EQ(findOnPath("lp", a + ":" + c), std::nullopt);
  EXPECT_EQ(findOnPath("lp", ""), std::nullopt);
  // Relative entries are not searched, even where they would find a program.
  fs::current_path(dir_);
  EXPECT_EQ(findOnPath("lp", "b:./b:" + c), std::nullopt);
  EXPECT_EQ(findOnPath("lp", "b:" + b), b + "/lp");
  EXPECT_EQ(findOnPath("nosuchprogram", b), std::nullopt);
}

}  // namespace
}  // namespace meridux
