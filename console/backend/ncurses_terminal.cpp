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
#include "console/backend/stop_signals.h"
#include "console/backend/terminal_writer.h"
#include "console/backend/terminfo.h"

namespace meridux {

namespace {

void prepareFatalSignalRestore() {
  std::string exit;
  for (const char* name : {"sgr0", "cnorm", "rmkx", "rmcup"}) {
    appendWithoutPadding(exit, stringCapability(name));
  }
  setFaultRestoreBytes(exit);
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
  forgetTerminalModes();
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
  std::string farewell;
  termios shellModes{};
  bool haveShellModes = false;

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
  if (haveShellModes && tcgetattr(STDOUT_FILENO, &programModes) == 0) {
    screenSignals->prepareSuspension(STDOUT_FILENO, shellModes, programModes,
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
  std::array<pollfd, 3> fds = {pollfd{STDIN_FILENO, POLLIN, 0},
                               pollfd{stopWakeDescriptor(), POLLIN, 0},
                               pollfd{screenSignals->wakeDescriptor(), POLLIN, 0}};
  const int ready = poll(fds.data(), fds.size(), block ? -1 : 0);
  if (ready < 0) {
    // A signal ends the wait early; readKey looks at what it left.
    gone = errno != EINTR && errno != EAGAIN;
    return false;
  }
  if (fds[1].revents != 0) {
    drainStopWake();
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
  impl_->haveShellModes = tcgetattr(STDOUT_FILENO, &impl_->shellModes) == 0;
  // Before curses starts: curses puts its own SIGTERM and SIGINT handlers only
  // where none is set, and those end the program at once.
  installSignalHandlers(STDOUT_FILENO);
  impl_->screenSignals.emplace();
  // The screen is 80x25 whatever LINES and COLUMNS say; the terminal's own
  // size only decides what is seen of it.
  use_env(FALSE);
  use_tioctl(TRUE);
  impl_->terminal = newterm(nullptr, stdout, stdin);
  if (impl_->terminal == nullptr) {
    impl_->screenSignals.reset();
    removeSignalHandlers();
    throw std::runtime_error("cannot open the terminal");
  }
  try {
    impl_->open();
  } catch (...) {
    endwin();
    delscreen(impl_->terminal);
    impl_->screenSignals.reset();
    removeSignalHandlers();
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
  const int signal = removeSignalHandlers();
  if (impl_->input != nullptr) {
    delwin(impl_->input);
  }
  delscreen(impl_->terminal);
  if (!impl_->farewell.empty()) {
    // Standard error may be a pipe no one reads any more: that must not end
    // the program by another signal than the one that came.
    struct sigaction ignore {};
    struct sigaction before {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &before);
    const std::string line = impl_->farewell + "\n";
    const ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
    (void)ignored;
    sigaction(SIGPIPE, &before, nullptr);
  }
  if (signal != 0) {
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

void NcursesTerminal::setFarewell(std::string line) {
  impl_->farewell = std::move(line);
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
    if (stopSignal() != 0) {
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
    if (!wait && !took && !impl_->gone && stopSignal() == 0) {
      return {};
    }
  }
}

}  // namespace meridux
