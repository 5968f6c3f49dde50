#include "console/backend/spooler_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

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
    fs::remove_all(dir_);
  }

  void useFakeLp(const std::string& body, fs::perms perms = kExecutable) {
    writeScript(dir_ / "bin" / "lp", body, perms);
    setenv("PATH", ((dir_ / "bin").string() + ":" + savedPath_).c_str(), 1);
  }
  void useCopyingLp() { useFakeLp("cat > '" + (dir_ / "jobs").string() + "/job.'$$"); }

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
  EXPECT_EQ(findOnPath("nosuchprogram", b), std::nullopt);
}

}  // namespace
}  // namespace meridux
