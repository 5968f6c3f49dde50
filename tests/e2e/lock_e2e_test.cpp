// The program holds the register it has loaded: an import into it is
// refused, says who holds it and leaves it as it was, and the program's own
// save goes on as before.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/e2e/program_e2e.h"

extern char** environ;

namespace meridux::e2e {
namespace {

constexpr std::string_view kRegister =
    "10-31-1996\r\n 0 \r\n 1001 \r\n 0 \r\n 2 \r\n"
    "10-01      OPENING BALANCE           $* 700.29\r\n"
    "10-04 1000 CHECK                     F* 200.00\r\n";

class LockE2E : public ProgramE2E {
 protected:
  // The import of a one-line statement into REG.HOM: its status and errors.
  std::pair<int, std::string> importIntoRegister() {
    const char* binary = std::getenv("MERIDUX_IMPORT");
    EXPECT_NE(binary, nullptr) << "MERIDUX_IMPORT is not set";
    if (binary == nullptr) {
      return {-1, ""};
    }
    std::ofstream(dir_ / "s.qif", std::ios::binary)
        << "!Type:Bank\nD11/02/1996\nT25.00\nPGift\n^\n";
    const std::string errPath = (dir_ / "import.err").string();
    std::vector<std::string> argv = {binary, "--date-format", "%m/%d/%Y", "REG.HOM", "s.qif"};
    std::vector<char*> raw;
    for (std::string& a : argv) {
      raw.push_back(a.data());
    }
    raw.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir_.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, raw[0], &actions, nullptr, raw.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(pid, &status, 0);
    std::string err = file("import.err");
    fs::remove(dir_ / "import.err");
    fs::remove(dir_ / "s.qif");
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, err};
  }
};

TEST_F(LockE2E, AnImportIntoTheLoadedRegisterIsRefusedAndTheSaveStillWorks) {
  std::ofstream(dir_ / "REG.HOM", std::ios::binary) << kRegister;
  start();
  typeSlowly(startSteps() + loadSteps("REG"));
  waitForMenu("FILE LOADED", 2);

  const auto [status, err] = importIntoRegister();
  EXPECT_EQ(status, 1);
  EXPECT_EQ(err, "meridux-import: REG.HOM is loaded in meridux (process " +
                     std::to_string(tmux_->pid()) +
                     "): save and load another register, or leave, first\n");
  EXPECT_EQ(file("REG.HOM"), kRegister);

  typeSlowly(saveSteps("REG"));
  waitForMenu("FILE SAVED", 2);
  EXPECT_EQ(file("REG.HOM").substr(0, 10), kSystemDate);
  EXPECT_NE(file("REG.HOM").find("10-04 1000 CHECK"), std::string::npos);

  // Once the program has gone, the register is free.
  tmux_->sendText("x");
  ASSERT_TRUE(tmux_->waitFor([&] { return tmux_->dead(); })) << tmux_->capture();
  const auto [after, afterErr] = importIntoRegister();
  EXPECT_EQ(after, 0) << afterErr;
  EXPECT_NE(file("REG.HOM").find("GIFT"), std::string::npos);
}

}  // namespace
}  // namespace meridux::e2e
