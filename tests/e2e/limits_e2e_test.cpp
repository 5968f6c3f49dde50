// The real program under the limits of its process and its file system: a
// file-size limit during a save, a memory limit during the load of a huge
// file, and a rescue file that cannot go into the current directory.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/e2e/program_e2e.h"

namespace meridux::e2e {
namespace {

constexpr uid_t kNobody = 65534;
const std::string kAsNobody = "setpriv --reuid=65534 --regid=65534 --clear-groups ";

// A register file of that many entries, about 47 bytes each.
std::string registerFile(int count) {
  std::string bytes = "01-10-1990\r\n 0 \r\n 0 \r\n 0 \r\n " + std::to_string(count) + " \r\n";
  for (int i = 1; i <= count; ++i) {
    const std::string name = "PAYEE " + std::to_string(i);
    bytes += "01-05      " + name + std::string(26 - name.size(), ' ') + "A* 1.00\r\n";
  }
  return bytes;
}

class LimitsE2E : public ProgramE2E {
 protected:
  // The pane of the ended program with its history, long lines joined: what
  // it wrote on standard error follows the restored screen, which the pane's
  // last line may have scrolled away.
  std::string screenAfterEnd() {
    EXPECT_TRUE(tmux_->waitFor([&] { return tmux_->dead(); })) << tmux_->capture();
    return tmux_->tmux({"capture-pane", "-p", "-J", "-S", "-", "-t", "app"});
  }

  // Exits through X; entries typed since the last save take a second X.
  void exitProgram(bool unsaved) {
    send("x");
    if (unsaved) {
      ASSERT_TRUE(tmux_->waitFor("UPDATES & CHANGES WILL BE LOST")) << tmux_->capture();
      send(" ");
      ASSERT_TRUE(tmux_->waitFor([&] { return beforeCursor() == kChoicePrompt; }));
      send("x");
    }
    ASSERT_TRUE(tmux_->waitFor([&] { return tmux_->dead(); })) << tmux_->capture();
    EXPECT_EQ(tmux_->deadStatus(), 0);
  }
};

// Over a file-size limit a write fails (EFBIG) instead of killing the
// program: the save fails as on a full disk and the old file stays whole.
TEST_F(LimitsE2E, ASaveOverTheFileSizeLimitFailsLikeAFullDisk) {
  const std::string old = registerFile(200);
  ASSERT_GT(old.size(), 8192u);
  std::ofstream(dir_ / "LIMIT.HOM", std::ios::binary) << old;
  Launch launch;
  // In blocks of 512 bytes (sh) or 1024 (bash): under the file either way.
  launch.before = "ulimit -f 4; ";
  start(launch);
  typeSlowly(startSteps() + loadSteps("LIMIT"));
  waitForMenu("FILE LOADED", 200);
  typeSlowly(entrySteps({{"01-06", "n", "Typed", "a", "", "2.50"}}));
  waitForMenu("NEW DATA", 201);
  typeSlowly(saveSteps("LIMIT"));
  waitForMenu("NEW DATA", 201);
  EXPECT_EQ(tmux_->capture().find("FILE SAVED"), std::string::npos);
  EXPECT_EQ(file("LIMIT.HOM"), old);
  // No hidden new file is left behind.
  EXPECT_EQ(names(), (std::vector<std::string>{"LIMIT.HOM", "MERIDUX.CFG"}));
  // A register that fits still saves.
  std::vector<Step> small = {after(std::string(kChoicePrompt), "b"),
                             below(" Are you sure? (Y/n)", "y"),
                             after(std::string(kChoicePrompt), "4"),
                             after("Special filename (8 char max) -->? ", "SMALL\r")};
  std::ofstream(dir_ / "SMALL.HOM", std::ios::binary) << registerFile(2);
  typeSlowly(small);
  waitForMenu("FILE LOADED", 2);
  typeSlowly(saveSteps("SMALLER"));
  waitForMenu("FILE SAVED", 2);
  EXPECT_EQ(file("SMALLER.HOM"), "01-15-1990" + registerFile(2).substr(10));
  exitProgram(false);
}

// A file far larger than any register file is refused after reading a few
// megabytes: under a memory limit smaller than the file the program stays
// at the main menu with the register it had, and goes on working.
TEST_F(LimitsE2E, TheLoadOfAHugeSparseFileUnderAMemoryLimitEndsAtTheMenu) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer does not run under a memory limit";
#endif
  {
    const int fd = ::open((dir_ / "HUGE.HOM").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t{1} << 30), 0);
    ::close(fd);
  }
  Launch launch;
  launch.before = "ulimit -v 524288; ";
  start(launch);
  typeSlowly(startSteps() + entrySteps({{"01-06", "n", "Kept", "a", "", "2.50"}}));
  waitForMenu("NEW DATA", 1);
  const auto begun = std::chrono::steady_clock::now();
  typeSlowly(loadSteps("HUGE"));
  waitForMenu("NEW DATA", 1);
  EXPECT_LT(std::chrono::steady_clock::now() - begun, 5s);
  EXPECT_NE(tmux_->capture().find("[HUGE.HOM]"), std::string::npos) << tmux_->capture();
  typeSlowly(saveSteps("AFTER"));
  waitForMenu("FILE SAVED", 1);
  EXPECT_EQ(file("AFTER.HOM"), "01-15-1990\r\n 0 \r\n 1 \r\n 0 \r\n 1 \r\n01-06    1 KEPT" +
                                   std::string(22, ' ') + "A* 2.50\r\n");
  exitProgram(false);
}

// Whether the user nobody can run the program where it was built.
bool nobodyCanRun(const std::string& binary) {
  const pid_t child = ::fork();
  if (child == 0) {
    const bool can =
        ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0 && ::access(binary.c_str(), X_OK) == 0;
    ::_exit(can ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The rescue file goes into the current directory, or else into the home
// directory; once the terminal is restored the program says where it went,
// or that it could not be written. As root every directory is writable, so
// the program runs as nobody.
TEST_F(LimitsE2E, TheRescueFileFallsBackToTheHomeDirectoryAndIsReported) {
  if (::geteuid() != 0 || !nobodyCanRun(program_)) {
    GTEST_SKIP() << "needs root to run the program as nobody";
  }
  const fs::path home = dir_ / "home";
  const struct {
    const char* label;
    bool writableDirectory;
    bool writableHome;
    std::string rescue;   // the file written, or empty
    std::string message;  // the line on standard error
  } cases[] = {
      {"a writable directory", true, true, (dir_ / "RESCUE01.HOM").string(),
       "meridux: unsaved entries written to " + (dir_ / "RESCUE01.HOM").string()},
      {"a read-only directory", false, true, (home / "RESCUE01.HOM").string(),
       "meridux: unsaved entries written to " + (home / "RESCUE01.HOM").string()},
      {"a read-only home as well", false, false, "",
       "meridux: unsaved entries could not be written: " + dir_.string() + ": Permission denied; " +
           home.string() + ": Permission denied"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove_all(home);
    fs::remove(dir_ / "RESCUE01.HOM");
    fs::create_directory(home);
    ASSERT_EQ(::chown(home.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chmod(home.c_str(), c.writableHome ? 0700 : 0500), 0);
    ASSERT_EQ(::chmod(dir_.c_str(), c.writableDirectory ? 0777 : 0755), 0);
    Launch launch;
    launch.runner = kAsNobody;
    launch.environment.push_back({"HOME", home.string()});
    start(launch);
    typeSlowly(startSteps() + entrySteps({{"01-06", "n", "Rescued", "a", "", "2.50"}}));
    waitForMenu("NEW DATA", 1);
    ASSERT_EQ(kill(tmux_->pid(), SIGTERM), 0);
    const std::string screen = screenAfterEnd();
    EXPECT_EQ(tmux_->deadSignal(), SIGTERM);
    EXPECT_EQ(tmux_->format("#{alternate_on}"), "0");
    EXPECT_NE(screen.find(c.message + "\n"), std::string::npos) << screen;
    if (!c.rescue.empty()) {
      EXPECT_EQ(readFileBytes(c.rescue),
                "01-15-1990\r\n 0 \r\n 1 \r\n 0 \r\n 1 \r\n01-06    1 RESCUED" +
                    std::string(19, ' ') + "A* 2.50\r\n");
      struct stat st {};
      ASSERT_EQ(::stat(c.rescue.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0600u);
    }
    if (!c.writableDirectory) {
      EXPECT_FALSE(exists("RESCUE01.HOM"));
    }
  }
  ::chmod(dir_.c_str(), 0700);
}

}  // namespace
}  // namespace meridux::e2e
