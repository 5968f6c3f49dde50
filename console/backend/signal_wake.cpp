#include "console/backend/signal_wake.h"

#include <fcntl.h>
#include <unistd.h>

namespace meridux {

void SignalWake::open() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    readEnd = fds[0];
    writeEnd = fds[1];
  }
}

void SignalWake::close() {
  // The write end goes first, so that no handler writes to it once closed.
  const int write = writeEnd;
  writeEnd = -1;
  if (write >= 0) {
    ::close(write);
  }
  if (readEnd >= 0) {
    ::close(readEnd);
  }
  readEnd = -1;
}

void SignalWake::wake() const {
  const int fd = writeEnd;
  if (fd >= 0) {
    const char byte = 0;
    // A full pipe makes this fail at once, which loses nothing: the bytes already there wake the
    // wait.
    const ssize_t ignored = ::write(fd, &byte, 1);
    (void)ignored;
  }
}

void SignalWake::drain() const {
  char buffer[64];
  while (readEnd >= 0 && ::read(readEnd, buffer, sizeof buffer) > 0) {
  }
}

}  // namespace meridux
