#include "app/program.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "app/system_clock.h"
#include "console/backend/ncurses_terminal.h"
#include "console/backend/spooler_port.h"
#include "console/console.h"
#include "console/printer.h"
#include "datafile/commands/rescue_file.h"
#include "datafile/posix_disk.h"
#include "menus/main/start_up.h"
#include "menus/session.h"

namespace meridux {

namespace {

// A write past the file-size limit (ulimit -f) must fail with EFBIG, which a
// save takes as a full disk, instead of killing the program with the typed
// entries. A handler rather than SIG_IGN, so that the spooler does not
// inherit an ignored signal.
extern "C" void ignoreFileSizeLimit(int) {}

void survivingTheFileSizeLimit() {
  struct sigaction action {};
  action.sa_handler = ignoreFileSizeLimit;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGXFSZ, &action, nullptr);
}

// The home directory, where it is another directory than the current one.
std::optional<std::string> homeDirectory() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') {
    return std::nullopt;
  }
  struct stat here {};
  struct stat there {};
  if (::stat(".", &here) == 0 && ::stat(home, &there) == 0 && here.st_dev == there.st_dev &&
      here.st_ino == there.st_ino) {
    return std::nullopt;
  }
  return std::string(home);
}

std::string currentDirectoryName(Disk& disk) {
  try {
    return disk.currentDirectory();
  } catch (const ErrorCondition&) {
    return "the current directory";
  }
}

// The terminal has gone or the program was told to stop: entries that would
// be lost go to a rescue file in the current directory or, when none can be
// written there (a full or read-only disk), in the home directory. Nothing is
// shown, the terminal may be gone; the line returned says where they went.
std::string rescue(Session& session) {
  std::vector<RescuePlace> places = {{session.disk, currentDirectoryName(session.disk)}};
  std::optional<PosixDisk> home;
  if (const std::optional<std::string> directory = homeDirectory()) {
    home.emplace(*directory);
    places.push_back({*home, *directory});
  }
  const std::string message = rescueMessage(rescueUnsavedData(session, places));
  return message.empty() ? message : "meridux: " + message;
}

}  // namespace

// The terminal is built first, so that it is destroyed last: after a stop
// signal its destructor restores the screen, tells where the rescue file
// went, and ends the program by that signal, once the file is on the disk.
int runProgram() {
  survivingTheFileSizeLimit();
  try {
    NcursesTerminal terminal;
    Console console(terminal, terminal);
    // The keyboard's end ends a wait for the spooler as it ends a wait for a key.
    SpoolerPort spooler(SpoolerPort::kAcceptLimit, STDIN_FILENO);
    Printer printer(spooler);
    PosixDisk disk(".");
    SystemClock clock;
    Session session(console, printer, disk, clock);
    try {
      return startUp(session);
    } catch (const TerminalGone&) {
      terminal.setFarewell(rescue(session));
      // The terminal closed under the program: nothing left to show.
      return 1;
    }
  } catch (const std::exception& e) {
    // The terminal is restored by now, so the message stays readable.
    std::fprintf(stderr, "meridux: %s\n", e.what());
    return 1;
  }
}

}  // namespace meridux
