#include "console/backend/ncurses_terminal.h"

#define NCURSES_NOMACROS
#include <curses.h>

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/backend/key_bindings.h"
#include "console/backend/key_decoder.h"
#include "console/backend/screen_signals.h"
#include "console/backend/terminal_writer.h"
#include "console/backend/terminfo.h"

namespace meridux {

namespace {

// What a fatal-signal handler needs, prepared while the terminal opens so that
// the handler itself only calls write, tcsetattr and raise.
struct FatalSignalRestore {
  std::array<char, 256> bytes{};
  volatile sig_atomic_t length = 0;
  termios shellModes{};
  bool haveShellModes = false;
  int fd = STDOUT_FILENO;
};
FatalSignalRestore gRestore;

// A fault cannot wait for the program's own flow: the terminal is restored in
// the handler and the signal goes on at once.
constexpr std::array<int, 2> kFatalSignals = {SIGSEGV, SIGABRT};
// A request to stop (or the hang-up of the terminal) only leaves a mark; the
// next wait for a key ends the program's flow, so that unsaved entries can
// still be written before it ends.
constexpr std::array<int, 3> kStopSignals = {SIGTERM, SIGHUP, SIGINT};

constexpr std::size_t kHandledSignals = kFatalSignals.size() + kStopSignals.size() + 1;
std::array<int, kHandledSignals> gHandled{};
std::array<struct sigaction, kHandledSignals> gPreviousActions{};
std::array<bool, kHandledSignals> gInstalled{};

volatile sig_atomic_t gStopSignal = 0;
// Written by the stop handler so that a wait in poll wakes at once, whenever
// the signal comes.
int gWakeRead = -1;
volatile sig_atomic_t gWakeWrite = -1;

std::size_t handledIndex(int signal) {
  std::size_t i = 0;
  while (i < gHandled.size() && gHandled[i] != signal) {
    ++i;
  }
  return i;
}

extern "C" void restoreTerminalAndDie(int signal, siginfo_t* info, void*) {
  if (gRestore.length > 0) {
    const ssize_t ignored =
        ::write(gRestore.fd, gRestore.bytes.data(), static_cast<std::size_t>(gRestore.length));
    (void)ignored;
  }
  if (gRestore.haveShellModes) {
    ::tcsetattr(gRestore.fd, TCSANOW, &gRestore.shellModes);
  }
  // Hand the signal on to what was there before (the default action, or a
  // sanitizer's report).
  const std::size_t i = handledIndex(signal);
  if (i < gHandled.size()) {
    ::sigaction(signal, &gPreviousActions[i], nullptr);
  }
  // A real fault happens again when the handler returns, now with the
  // faulting instruction in view; a signal that was sent is sent again.
  if (signal == SIGSEGV && info != nullptr && info->si_code > 0) {
    return;
  }
  ::raise(signal);
}

extern "C" void noteStopSignal(int signal) {
  const int saved = errno;
  if (gStopSignal == 0) {
    gStopSignal = signal;
  }
  const int fd = gWakeWrite;
  if (fd >= 0) {
    const char byte = 0;
    const ssize_t ignored = ::write(fd, &byte, 1);
    (void)ignored;
  }
  errno = saved;
}

// Writing to a terminal or pipe that has gone fails with EPIPE instead of
// ending the program. A handler rather than SIG_IGN, so that the spooler the
// program starts does not inherit an ignored SIGPIPE.
extern "C" void ignoreBrokenPipe(int) {}

void prepareFatalSignalRestore() {
  std::string exit;
  for (const char* name : {"sgr0", "cnorm", "rmkx", "rmcup"}) {
    appendWithoutPadding(exit, stringCapability(name));
  }
  const std::size_t length = std::min(exit.size(), gRestore.bytes.size());
  std::memcpy(gRestore.bytes.data(), exit.data(), length);
  // Set last: a handler running meanwhile sees either nothing or all of it.
  gRestore.length = static_cast<sig_atomic_t>(length);
}

bool installHandler(std::size_t i, int signal, struct sigaction action) {
  gHandled[i] = signal;
  struct sigaction current {};
  sigaction(signal, nullptr, &current);
  // An ignored signal (nohup) stays ignored.
  if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_IGN) {
    return false;
  }
  sigemptyset(&action.sa_mask);
  return sigaction(signal, &action, &gPreviousActions[i]) == 0;
}

void installSignalHandlers() {
  std::size_t i = 0;
  for (int signal : kFatalSignals) {
    struct sigaction action {};
    action.sa_sigaction = restoreTerminalAndDie;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    gInstalled[i] = installHandler(i, signal, action);
    ++i;
  }
  for (int signal : kStopSignals) {
    struct sigaction action {};
    action.sa_handler = noteStopSignal;
    action.sa_flags = SA_RESTART;
    gInstalled[i] = installHandler(i, signal, action);
    ++i;
  }
  struct sigaction action {};
  action.sa_handler = ignoreBrokenPipe;
  action.sa_flags = SA_RESTART;
  gInstalled[i] = installHandler(i, SIGPIPE, action);
}

void removeSignalHandlers() {
  for (std::size_t i = 0; i < gHandled.size(); ++i) {
    if (gInstalled[i]) {
      sigaction(gHandled[i], &gPreviousActions[i], nullptr);
      gInstalled[i] = false;
    }
  }
  gRestore.length = 0;
}

void openWakePipe() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    gWakeRead = fds[0];
    gWakeWrite = fds[1];
  }
}

void closeWakePipe() {
  const int write = gWakeWrite;
  gWakeWrite = -1;
  for (int fd : {gWakeRead, write}) {
    if (fd >= 0) {
      ::close(fd);
    }
  }
  gWakeRead = -1;
}

void drainWakePipe() {
  char buffer[64];
  while (gWakeRead >= 0 && ::read(gWakeRead, buffer, sizeof buffer) > 0) {
  }
}

// Whether the terminal the screen is drawn on has gone: hung up, or the
// reading end closed.
bool outputGone() {
  pollfd output{STDOUT_FILENO, POLLOUT, 0};
  if (poll(&output, 1, 0) < 0) {
    return false;
  }
  if ((output.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    return true;
  }
  termios modes{};
  return tcgetattr(STDOUT_FILENO, &modes) != 0 && errno == EIO;
}

// From now on nothing is written to the terminal: curses, the fatal-signal
// restore and the end of the program write to /dev/null instead.
void silenceOutput() {
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null >= 0) {
    ::dup2(null, STDOUT_FILENO);
    ::close(null);
  }
  gRestore.haveShellModes = false;
}

// Ends the process by the stop signal that came, with its default action, as
// it would have ended had it not waited for its own flow to unwind.
[[noreturn]] void endByStopSignal(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
  std::_Exit(128 + signal);
}

// The screen is written in UTF-8, and ncursesw reads typed characters by the
// locale: without a UTF-8 one, every non-ASCII key would be lost. Only the
// character set is taken from the user's locale: numbers, dates and every
// message are the program's own text.
void chooseLocale() {
  std::setlocale(LC_CTYPE, "");
  if (std::string_view(nl_langinfo(CODESET)) != "UTF-8") {
    std::setlocale(LC_CTYPE, "C.UTF-8");
  }
}

// Writes a whole drawing; false when the terminal takes no more.
bool writeAll(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The terminal's size as the system reports it, or as its entry gives it.
std::pair<int, int> terminalSize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    return {size.ws_row, size.ws_col};
  }
  return {std::max(LINES, 1), std::max(COLS, 1)};
}

std::string capabilities(std::initializer_list<const char*> names) {
  std::string out;
  for (const char* name : names) {
    appendWithoutPadding(out, stringCapability(name));
  }
  return out;
}

}  // namespace

// The terminal's setup and its keyboard go through curses; the drawings are
// the writer's own, from the terminal's capability strings, one write each.
// curses keeps no picture of the screen: it reads keys through a pad, which
// it never refreshes.
struct NcursesTerminal::Impl {
  SCREEN* terminal = nullptr;
  WINDOW* input = nullptr;
  std::optional<ScreenSignals> screenSignals;
  std::optional<TerminalWriter> writer;
  std::string output;  // one drawing; kept, so that its room is kept too
  KeyDecoder decoder;
  std::deque<std::string> keys;
  Screen* last = nullptr;
  bool gone = false;
  bool pending = false;   // shown since the last drawing went out
  bool silenced = false;  // the terminal's output has gone: nothing is drawn
  int emptyReads = 0;     // readable input that gave nothing, in a row

  void open();
  void present();
  void repaintIfAsked();
  bool takeInput();
  void handle(const std::vector<KeyEvent>& events);
  bool waitForInput(bool block);
  [[noreturn]] void end();
};

void NcursesTerminal::Impl::open() {
  set_term(terminal);
  raw();
  noecho();
  nonl();
  set_escdelay(25);
  input = newpad(1, 1);
  if (input == nullptr) {
    throw std::runtime_error("cannot open the terminal");
  }
  keypad(input, TRUE);
  // Reads never wait inside curses; waiting is done with poll.
  wtimeout(input, 0);
  curs_set(1);
  bindTerminalKeys(decoder);
  const auto [rows, columns] = terminalSize();
  writer.emplace(terminalCapabilities(), rows, columns);
  prepareFatalSignalRestore();
  termios programModes{};
  if (gRestore.haveShellModes && tcgetattr(gRestore.fd, &programModes) == 0) {
    screenSignals->prepareSuspension(gRestore.fd, gRestore.shellModes, programModes,
                                     capabilities({"sgr0", "cnorm", "rmkx", "rmcup"}),
                                     capabilities({"smcup", "smkx", "cnorm"}));
  }
  // curses starts the terminal (alternate screen, modes) in its first
  // refresh, and switches the keypad on at its first read.
  wrefresh(stdscr);
  takeInput();
}

void NcursesTerminal::Impl::present() {
  repaintIfAsked();
  if (!pending || silenced || last == nullptr) {
    return;
  }
  pending = false;
  output.clear();
  writer->draw(*last, output);
  if (!output.empty() && !writeAll(output)) {
    silenced = true;
  }
}

// After a resize or a suspension the terminal's content is unknown.
void NcursesTerminal::Impl::repaintIfAsked() {
  if (screenSignals->takeRepaint()) {
    const auto [rows, columns] = terminalSize();
    writer->repaint(rows, columns);
    pending = true;
  }
}

void NcursesTerminal::Impl::handle(const std::vector<KeyEvent>& events) {
  for (const KeyEvent& event : events) {
    switch (event.kind) {
      case KeyEvent::Kind::Key:
        keys.push_back(event.key);
        break;
      case KeyEvent::Kind::Refused:
        writer->ringBell();
        pending = true;
        present();
        break;
      case KeyEvent::Kind::Resize:
        // The size is the writer's to follow (ScreenSignals); curses reports
        // it only when it was told of it.
        break;
    }
  }
}

// One input from curses without waiting; false when none is there.
bool NcursesTerminal::Impl::takeInput() {
  wint_t ch = 0;
  const int result = wget_wch(input, &ch);
  if (result == ERR) {
    return false;
  }
  emptyReads = 0;
  handle(decoder.feed(result == KEY_CODE_YES ? KeyInput::keyCode(static_cast<int>(ch))
                                             : KeyInput::character(static_cast<char32_t>(ch))));
  return true;
}

// Waits for input, a stop signal or a change of the screen (blocking for as
// long as it takes, or not at all), and takes one input if it came; true
// then. Input that is readable yet yields nothing is the end of the terminal.
bool NcursesTerminal::Impl::waitForInput(bool block) {
  std::array<pollfd, 3> fds = {pollfd{STDIN_FILENO, POLLIN, 0}, pollfd{gWakeRead, POLLIN, 0},
                               pollfd{screenSignals->wakeDescriptor(), POLLIN, 0}};
  const int ready = poll(fds.data(), fds.size(), block ? -1 : 0);
  if (ready < 0) {
    // A signal ends the wait early; readKey looks at what it left.
    gone = errno != EINTR && errno != EAGAIN;
    return false;
  }
  if (fds[1].revents != 0) {
    drainWakePipe();
  }
  if (ready == 0 || fds[0].revents == 0) {
    return false;
  }
  if (takeInput()) {
    return true;
  }
  // At the end of input poll reports it readable for ever and reads give 0.
  if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 || ++emptyReads >= 3) {
    gone = true;
  }
  return false;
}

// The program's flow ends here: a terminal whose output has gone is written
// no more.
void NcursesTerminal::Impl::end() {
  if (!silenced && outputGone()) {
    silenced = true;
    silenceOutput();
  }
  throw TerminalGone{};
}

NcursesTerminal::NcursesTerminal() : impl_(std::make_unique<Impl>()) {
  if (const std::string problem = terminalProblem(); !problem.empty()) {
    throw std::runtime_error(problem);
  }
  chooseLocale();
  gRestore.haveShellModes = tcgetattr(gRestore.fd, &gRestore.shellModes) == 0;
  // Before curses starts: curses puts its own SIGTERM and SIGINT handlers only
  // where none is set, and those end the program at once.
  gStopSignal = 0;
  openWakePipe();
  installSignalHandlers();
  impl_->screenSignals.emplace();
  // The screen is 80x25 whatever LINES and COLUMNS say; the terminal's own
  // size only decides what is seen of it.
  use_env(FALSE);
  use_tioctl(TRUE);
  impl_->terminal = newterm(nullptr, stdout, stdin);
  if (impl_->terminal == nullptr) {
    impl_->screenSignals.reset();
    removeSignalHandlers();
    closeWakePipe();
    throw std::runtime_error("cannot open the terminal");
  }
  try {
    impl_->open();
  } catch (...) {
    endwin();
    delscreen(impl_->terminal);
    impl_->screenSignals.reset();
    removeSignalHandlers();
    closeWakePipe();
    throw;
  }
}

NcursesTerminal::~NcursesTerminal() {
  if (!impl_->silenced && outputGone()) {
    impl_->silenced = true;
    silenceOutput();
  }
  if (!impl_->silenced) {
    // curses ends the screen from where it left the cursor.
    writeAll(impl_->writer->handBack());
  }
  endwin();
  impl_->screenSignals.reset();
  removeSignalHandlers();
  if (impl_->input != nullptr) {
    delwin(impl_->input);
  }
  delscreen(impl_->terminal);
  closeWakePipe();
  if (const int signal = gStopSignal; signal != 0) {
    gStopSignal = 0;
    endByStopSignal(signal);
  }
}

void NcursesTerminal::show(Screen& screen) {
  impl_->last = &screen;
  if (impl_->silenced) {
    screen.clearDirty();
    return;
  }
  impl_->pending = true;
}

void NcursesTerminal::present() {
  impl_->present();
}

void NcursesTerminal::beep() {
  if (!impl_->silenced) {
    impl_->writer->ringBell();
    impl_->pending = true;
  }
}

std::string NcursesTerminal::readKey(bool wait) {
  for (;;) {
    // A stop ends the flow before keys typed ahead: they would start work
    // that the stop is meant to cut short.
    if (gStopSignal != 0) {
      impl_->end();
    }
    if (!impl_->keys.empty()) {
      std::string key = std::move(impl_->keys.front());
      impl_->keys.pop_front();
      return key;
    }
    if (impl_->gone) {
      impl_->end();
    }
    if (impl_->takeInput()) {
      continue;
    }
    // Nothing more at once: an Escape held back stands alone.
    impl_->handle(impl_->decoder.idle());
    if (!impl_->keys.empty()) {
      continue;
    }
    // Nothing waits on the screen while the program waits for a key.
    impl_->present();
    // Even a look that does not wait checks for the end of the terminal and
    // for a stop, so that a loop of looks cannot spin on either for ever.
    const bool took = impl_->waitForInput(wait);
    if (!wait && !took && !impl_->gone && gStopSignal == 0) {
      return {};
    }
  }
}

}  // namespace meridux
