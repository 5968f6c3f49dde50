// The register's lock between processes: who holds it, how long a second
// comer waits, and that a holder killed outright frees it.
#include "datafile/register_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "datafile/posix_disk.h"
#include "tests/support/temp_directory.h"

namespace meridux {
namespace {

using std::chrono::milliseconds;
using testing::TempDirectory;

// Another process that holds the lock of a path until it is killed.
class Holder {
 public:
  // Returns only once the child has the lock: the child writes one byte after taking it, and the
  // read below waits for that byte.
  Holder(const std::string& path, LockMode mode, const std::string& program) {
    int ready[2];
    EXPECT_EQ(::pipe(ready), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      // Nothing may escape from the child, or it would go on running the tests as a second copy of
      // the program.
      try {
        const auto lock = takeRegisterLock(path, {mode, program, milliseconds(0), {}});
        [[maybe_unused]] const ssize_t n = ::write(ready[1], "x", 1);
        // pause returns after a handled signal, hence the loop. The lock's destructor never runs
        // in the child, so a killed holder leaves its lock file behind.
        for (;;) {
          ::pause();
        }
      } catch (...) {
      }
      ::_exit(1);
    }
    ::close(ready[1]);
    char c = 0;
    // If the child fails, its exit closes the last write end and read returns 0, so the
    // expectation fails instead of hanging. That needs the parent's own write end closed first.
    EXPECT_EQ(::read(ready[0], &c, 1), 1) << "the holder never took the lock";
    ::close(ready[0]);
  }
  // A copy would kill and reap the same process twice.
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;
  ~Holder() { kill(); }

  pid_t pid() const { return pid_; }
  // Waits for the child to be gone, so its descriptors are closed and the lock is free when this
  // returns.
  void kill() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      // Makes the destructor's call after an explicit kill do nothing; the id may belong to
      // another process by then.
      pid_ = -1;
    }
  }

 private:
  pid_t pid_ = -1;
};

class RegisterLockTest : public ::testing::Test {
 protected:
  // The lock directory is looked up anew for every lock, and forked holders inherit the variable,
  // so all lock files of a test land in runtime.
  RegisterLockTest() {
    ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    dir.write("REG.HOM", "register");
  }
  ~RegisterLockTest() override { ::unsetenv("XDG_RUNTIME_DIR"); }

  std::string reg() const { return (dir.path() / "REG.HOM").string(); }

  // The time a request took, and the holder it was refused for.
  struct Refusal {
    milliseconds took{0};
    LockHolder holder;
    bool refused = false;
  };
  Refusal request(const LockRequest& r, const std::string& path = {}) {
    Refusal out;
    const auto start = std::chrono::steady_clock::now();
    try {
      // The lock is a temporary and is released at the end of this statement, so a granted request
      // leaves nothing held. Errors other than RegisterBusy pass through to the test.
      takeRegisterLock(path.empty() ? reg() : path, r);
    } catch (const RegisterBusy& busy) {
      out.refused = true;
      out.holder = busy.holder;
    }
    out.took = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start);
    return out;
  }

  TempDirectory runtime;
  TempDirectory dir;
};

TEST_F(RegisterLockTest, TheRefusalNamesTheHolderAndTheProgramEndsTheWaitAtOnce) {
  const Holder program(reg(), LockMode::Shared, "meridux");
  // The living holder's name equals the last field, so the first failed attempt ends the 2000 ms
  // wait.
  const Refusal r = request({LockMode::Exclusive, "meridux-import", milliseconds(2000), "meridux"});
  EXPECT_TRUE(r.refused);
  EXPECT_EQ(r.holder.program, "meridux");
  EXPECT_EQ(r.holder.pid, program.pid());
  EXPECT_LT(r.took.count(), 500);
  // Another sharer is no hindrance.
  EXPECT_FALSE(request({LockMode::Shared, "meridux", milliseconds(0), {}}).refused);
}

TEST_F(RegisterLockTest, AToolWaitsForAnotherUpToItsBound) {
  const Holder tool(reg(), LockMode::Exclusive, "meridux-import");
  // The holder's whole name is compared, and meridux-import is not meridux, so the request retries
  // until its 300 ms are over.
  const Refusal r = request({LockMode::Exclusive, "meridux-import", milliseconds(300), "meridux"});
  EXPECT_TRUE(r.refused);
  EXPECT_EQ(r.holder.program, "meridux-import");
  EXPECT_EQ(r.holder.pid, tool.pid());
  EXPECT_GE(r.took.count(), 300);
  EXPECT_LT(r.took.count(), 2000);
}

TEST_F(RegisterLockTest, AHolderKilledOutrightFreesTheLockAtOnce) {
  Holder tool(reg(), LockMode::Exclusive, "meridux-import");
  tool.kill();
  // No wait means a single attempt. The file still names the dead holder, but the flock decides,
  // not the text.
  const Refusal r = request({LockMode::Exclusive, "meridux-import", milliseconds(0), {}});
  EXPECT_FALSE(r.refused);
  EXPECT_LT(r.took.count(), 100);
}

TEST_F(RegisterLockTest, OneLockForEveryPathToTheRegisterAndNoneLeftBehind) {
  std::filesystem::create_symlink(reg(), dir.path() / "LINK.HOM");
  std::filesystem::create_directory(dir.path() / "sub");
  const std::string viaLink = (dir.path() / "LINK.HOM").string();
  const std::string viaDots = (dir.path() / "sub" / ".." / "REG.HOM").string();
  EXPECT_EQ(registerLockPath(viaLink), registerLockPath(reg()));
  EXPECT_EQ(registerLockPath(viaDots), registerLockPath(reg()));
  // OTHER.HOM does not exist, so its name is joined to the real path of its directory.
  EXPECT_NE(registerLockPath((dir.path() / "OTHER.HOM").string()), registerLockPath(reg()));
  // In the runtime directory, never beside the register.
  EXPECT_EQ(std::filesystem::path(registerLockPath(reg())).parent_path(), runtime.path());
  {
    const Holder tool(viaLink, LockMode::Exclusive, "meridux-import");
    EXPECT_TRUE(request({LockMode::Shared, "meridux", milliseconds(0), {}}, viaDots).refused);
  }
  {
    const auto lock = takeRegisterLock(reg(), {LockMode::Shared, "meridux", milliseconds(0), {}});
    EXPECT_EQ(runtime.names().size(), 1u);
  }
  // This also covers the file left by the killed holder above: the lock just released had the same
  // path, so it took over that file and removed it.
  EXPECT_TRUE(runtime.names().empty());
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"LINK.HOM", "REG.HOM", "sub"}));
}

TEST_F(RegisterLockTest, ASharedLockBecomesExclusiveOnlyWhenItIsTheOnlyOne) {
  const auto lock = takeRegisterLock(reg(), {LockMode::Shared, "meridux", milliseconds(0), {}});
  EXPECT_TRUE(lock->tryExclusive());
  // Refused even within one process, because each request opens the lock file anew and flock
  // conflicts between separate opens.
  EXPECT_TRUE(request({LockMode::Shared, "meridux", milliseconds(0), {}}).refused);
  lock->makeShared();
  {
    const Holder other(reg(), LockMode::Shared, "meridux");
    EXPECT_FALSE(lock->tryExclusive());
  }
  // Still shared after the refusal: a tool is kept out.
  const Refusal r = request({LockMode::Exclusive, "meridux-import", milliseconds(0), "meridux"});
  EXPECT_TRUE(r.refused);
  // The other holder wrote its id when it took its share; the failed tryExclusive then wrote this
  // process's id over it.
  EXPECT_EQ(r.holder.pid, ::getpid());
}

}  // namespace
}  // namespace meridux
