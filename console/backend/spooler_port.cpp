#include "console/backend/spooler_port.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "console/error_code.h"

extern char** environ;

namespace meridux {

namespace {

constexpr const char* kSpooler = "lp";

std::string searchPath() {
  if (const char* path = std::getenv("PATH")) {
    return path;
  }
  // What posix_spawnp searches when PATH is not set.
  const std::size_t size = confstr(_CS_PATH, nullptr, 0);
  std::string path(size, '\0');
  confstr(_CS_PATH, path.data(), size);
  path.resize(size > 0 ? size - 1 : 0);
  return path;
}

// Closes a descriptor when the submission ends, however it ends.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) {
      close(fd_);
    }
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// The job goes to lp through an unlinked temporary file: lp may fail before
// it reads anything, and a file cannot fill up or break like a pipe.
int jobFile(const std::string& job) {
  const char* dir = std::getenv("TMPDIR");
  std::string name =
      std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/meridux-lp-XXXXXX";
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    return -1;
  }
  unlink(name.c_str());
  std::size_t done = 0;
  while (done < job.size()) {
    const ssize_t n = ::write(fd, job.data() + done, job.size() - done);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      close(fd);
      return -1;
    }
    done += static_cast<std::size_t>(n);
  }
  if (lseek(fd, 0, SEEK_SET) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Runs lp with the job on its standard input and its messages discarded, so
// that nothing is written over the screen; true when lp queued the job.
bool runSpooler(int input) {
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) {
    return false;
  }
  posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 34)
  // The program's own files are none of lp's business.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif
  char program[] = "lp";
  char* argv[] = {program, nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, kSpooler, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    return false;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      return false;
    }
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::optional<std::string> findOnPath(std::string_view name, std::string_view path) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = path.find(':', start);
    std::string dir(path.substr(start, end == std::string_view::npos ? end : end - start));
    std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + std::string(name);
    struct stat info {};
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    if (end == std::string_view::npos) {
      return std::nullopt;
    }
    start = end + 1;
  }
}

SpoolerPort::~SpoolerPort() {
  try {
    closeJob();
  } catch (const ErrorCondition&) {
    // Nobody is left to tell.
  }
}

void SpoolerPort::write(std::string_view bytes) {
  if (!open_) {
    if (!findOnPath(kSpooler, searchPath())) {
      raise(ErrorCode::DeviceFault);
    }
    open_ = true;
  }
  job_.append(bytes);
}

void SpoolerPort::closeJob() {
  std::string job;
  job.swap(job_);
  open_ = false;
  if (!job.empty()) {
    submit(job);
  }
}

void SpoolerPort::submit(const std::string& job) {
  const Descriptor input(jobFile(job));
  if (input.get() < 0 || !runSpooler(input.get())) {
    // Never reported as printed: a refused copy is a printer fault.
    raise(ErrorCode::DeviceFault);
  }
}

}  // namespace meridux
