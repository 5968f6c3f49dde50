#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace meridux::companion::testing {

// What a tool run under a file-size limit gave: its exit status (-1 when a
// signal ended it, with the signal in signal) and its standard error.
struct LimitedRun {
  int status = -1;
  int signal = 0;
  std::string errors;
};

// Runs the tool in the folder with a file-size limit of limitBytes, its
// standard output on /dev/null: without SIGXFSZ ignored, the kernel's
// signal would end it mid-write.
inline LimitedRun runUnderFileSizeLimit(const std::string& binary,
                                        const std::vector<std::string>& args,
                                        const std::string& folder,
                                        rlim_t limitBytes = 4096) {
  LimitedRun run;
  int errFds[2];
  if (::pipe(errFds) != 0) {
    run.errors = "no pipe";
    return run;
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(errFds[1], STDERR_FILENO);
    ::close(errFds[0]);
    const int devNull = ::open("/dev/null", O_WRONLY);
    ::dup2(devNull, STDOUT_FILENO);
    std::vector<char*> argv{const_cast<char*>(binary.c_str())};
    for (const std::string& a : args) {
      argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    const rlimit limit{limitBytes, limitBytes};
    if (::chdir(folder.c_str()) == 0 && ::setrlimit(RLIMIT_FSIZE, &limit) == 0) {
      ::execv(binary.c_str(), argv.data());
    }
    ::_exit(99);
  }
  ::close(errFds[1]);
  char buffer[256];
  for (ssize_t n; (n = ::read(errFds[0], buffer, sizeof buffer)) > 0;) {
    run.errors.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(errFds[0]);
  int status = 0;
  if (child > 0 && ::waitpid(child, &status, 0) == child) {
    if (WIFEXITED(status)) {
      run.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
      run.signal = WTERMSIG(status);
    }
  }
  return run;
}

}  // namespace meridux::companion::testing
