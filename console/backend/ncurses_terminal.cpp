#include "console/backend/ncurses_terminal.h"

#define NCURSES_NOMACROS
#include <curses.h>

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/backend/key_decoder.h"
#include "console/backend/terminal_writer.h"
#include "console/keys.h"

namespace meridux {

namespace {

// How long one wait for a key blocks before it looks again.
constexpr int kWaitMilliseconds = 500;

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

const char* stringCapability(const char* name) {
  const char* value = ::tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) {
    return nullptr;
  }
  return value;
}

// Terminfo strings may carry padding ("$<5>"), which only tputs understands.
void appendWithoutPadding(std::string& out, const char* capability) {
  if (capability == nullptr) {
    return;
  }
  const std::string_view text(capability);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '$' && i + 1 < text.size() && text[i + 1] == '<') {
      const auto close = text.find('>', i);
      if (close != std::string_view::npos) {
        i = close;
        continue;
      }
    }
    out.push_back(text[i]);
  }
}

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

// ncursesw draws nothing but blanks for non-ASCII without a UTF-8 locale.
void chooseLocale() {
  std::setlocale(LC_ALL, "");
  // Numbers are the program's own text; the user's locale must not change them.
  std::setlocale(LC_NUMERIC, "C");
  if (std::string_view(nl_langinfo(CODESET)) != "UTF-8") {
    std::setlocale(LC_CTYPE, "C.UTF-8");
  }
}

// In raw mode Ctrl+Z is a key, so only a signal sent from elsewhere could
// suspend the program; for that curses would guard every refresh with two
// sigaction calls. It is ignored while the terminal is open.
struct sigaction gSuspendAction {};
bool gSuspendIgnored = false;

void ignoreSuspend() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  gSuspendIgnored = sigaction(SIGTSTP, &ignore, &gSuspendAction) == 0;
}

void restoreSuspend() {
  if (gSuspendIgnored) {
    sigaction(SIGTSTP, &gSuspendAction, nullptr);
    gSuspendIgnored = false;
  }
}

int freeKeyCode() {
  for (int code = KEY_MAX + 1; code < KEY_MAX + 4096; ++code) {
    char* bound = keybound(code, 0);
    if (bound != nullptr) {
      free(bound);
      continue;
    }
    if (has_key(code) == FALSE) {
      return code;
    }
  }
  return 0;
}

}  // namespace

struct NcursesTerminal::Impl {
  SCREEN* terminal = nullptr;
  KeyDecoder decoder;
  std::deque<std::string> keys;
  Screen* last = nullptr;
  int colours = 0;
  std::array<int, 16 * 8> pairs{};
  bool gone = false;
  bool pending = false;   // drawn into curses, not yet sent to the terminal
  bool silenced = false;  // the terminal's output has gone: nothing is drawn
  int emptyReads = 0;     // readable input that gave nothing, in a row

  void bindTerminalKeys();
  void bindSequence(const char* sequence, const std::string& key);
  void draw(Screen& screen);
  void present();
  void drawRun(int row, const TextRun& run);
  int pairFor(int foreground, int background);
  void redraw();
  bool takeInput();
  void handle(const std::vector<KeyEvent>& events);
  bool waitForInput(int milliseconds);
  [[noreturn]] void end();
};

// Reads a sequence as the key: through the code curses has for it, or a
// free code taught to curses when it has none.
void NcursesTerminal::Impl::bindSequence(const char* sequence, const std::string& key) {
  int code = key_defined(sequence);
  if (code == 0) {
    code = freeKeyCode();
    if (code == 0 || define_key(sequence, code) != OK) {
      return;
    }
  }
  if (code > 0) {
    decoder.bind(code, key);
  }
}

void NcursesTerminal::Impl::bindTerminalKeys() {
  // Ctrl with the cursor keys has no fixed curses code: ask the terminal
  // terminfo entry by name, and teach curses the usual sequence where it lacks one.
  const struct {
    const char* capability;
    const char* usual;
    int scanCode;
  } ctrlKeys[] = {
      {"kLFT5", "\033[1;5D", keys::kCtrlLeft},
      {"kRIT5", "\033[1;5C", keys::kCtrlRight},
      {"kEND5", "\033[1;5F", keys::kCtrlEnd},
      {"kHOM5", "\033[1;5H", keys::kCtrlHome},
  };
  for (const auto& key : ctrlKeys) {
    const char* sequence = stringCapability(key.capability);
    if (sequence == nullptr) {
      sequence = key.usual;
    }
    bindSequence(sequence, keys::extended(key.scanCode));
  }

  // Home, End and Enter come in several forms depending on the keypad mode.
  const struct {
    const char* sequence;
    int code;
  } aliases[] = {
      {"\033[1~", KEY_HOME}, {"\033[H", KEY_HOME}, {"\033OH", KEY_HOME},  {"\033[4~", KEY_END},
      {"\033[F", KEY_END},   {"\033OF", KEY_END},  {"\033OM", KEY_ENTER},
  };
  KeyDecoder plain;
  for (const auto& alias : aliases) {
    const int code = key_defined(alias.sequence);
    if (code == 0) {
      define_key(alias.sequence, alias.code);
    } else if (code > 0 && code != alias.code) {
      // Bound to another name (Find, Select): read it as the alias.
      const auto events = plain.feed(KeyInput::keyCode(alias.code));
      if (!events.empty()) {
        decoder.bind(code, events.front().key);
      }
    }
  }

  // Shift, Ctrl and Alt with F1-F12 are the terminal's kf13 and up; which is
  // which is read from the sequences themselves.
  std::vector<std::string> functionKeys(64);
  for (std::size_t n = 1; n < functionKeys.size(); ++n) {
    const std::string name = "kf" + std::to_string(n);
    if (const char* sequence = stringCapability(name.c_str())) {
      functionKeys[n] = sequence;
    }
  }
  std::vector<bool> described(256, false);
  for (const auto& binding : modifiedFunctionKeys(functionKeys)) {
    decoder.bind(KEY_F(binding.functionKey), keys::extended(binding.scanCode));
    described[static_cast<std::size_t>(binding.scanCode)] = true;
  }
  // A terminfo entry without them (screen, say) still gets what xterm and tmux
  // send, where the plain key has the xterm form.
  for (int modifier : {2, 3, 5}) {
    for (int key = 1; key <= 12; ++key) {
      const int scanCode = modifiedFunctionScanCode(key, modifier);
      const std::string sequence =
          xtermModified(functionKeys[static_cast<std::size_t>(key)], modifier);
      if (described[static_cast<std::size_t>(scanCode)] || sequence.empty()) {
        continue;
      }
      bindSequence(sequence.c_str(), keys::extended(scanCode));
    }
  }
}

int NcursesTerminal::Impl::pairFor(int foreground, int background) {
  // Pair 0 is white on black; giving it its own pair would leave 8-colour
  // terminals one pair short.
  if (colours == 0 || (foreground == COLOR_WHITE && background == COLOR_BLACK)) {
    return 0;
  }
  int& pair = pairs[static_cast<std::size_t>((foreground & 15) * 8 + (background & 7))];
  if (pair <= 0) {
    pair = std::max(0, alloc_pair(foreground, background));
  }
  return pair;
}

void NcursesTerminal::Impl::drawRun(int row, const TextRun& run) {
  const CellStyle style = cellStyle(run.attr, colours);
  attr_t attrs = A_NORMAL;
  if (style.bold) {
    attrs |= A_BOLD;
  }
  if (style.blink) {
    attrs |= A_BLINK;
  }
  if (style.reverse) {
    attrs |= A_REVERSE;
  }
  wattr_set(stdscr, attrs, static_cast<short>(pairFor(style.foreground, style.background)),
            nullptr);
  mvwaddstr(stdscr, row - 1, run.column - 1, run.utf8.c_str());
}

void NcursesTerminal::Impl::draw(Screen& screen) {
  int height = 0;
  int width = 0;
  getmaxyx(stdscr, height, width);
  const auto& dirty = screen.dirtyRows();
  const int rows = std::min(height, Screen::kRows);
  for (int row = 1; row <= rows; ++row) {
    const auto& span = dirty[static_cast<std::size_t>(row)];
    const int lastColumn = std::min(span.last, width);
    if (span.first > lastColumn) {
      continue;
    }
    if (row == Screen::kRows) {
      // Line 25 is never written: keep it blank whatever the model holds.
      wattr_set(stdscr, A_NORMAL, 0, nullptr);
      const std::string blanks(static_cast<std::size_t>(lastColumn - span.first + 1), ' ');
      mvwaddstr(stdscr, row - 1, span.first - 1, blanks.c_str());
      continue;
    }
    for (const TextRun& run : rowRuns(screen, row, span.first, lastColumn)) {
      drawRun(row, run);
    }
  }
  // The pending column 81 shows the cursor in column 80.
  const int cursorRow = std::min(screen.row(), height);
  const int cursorColumn = std::min({screen.column(), Screen::kColumns, width});
  wmove(stdscr, std::max(cursorRow, 1) - 1, std::max(cursorColumn, 1) - 1);
  screen.clearDirty();
  pending = true;
}

void NcursesTerminal::Impl::present() {
  if (pending) {
    pending = false;
    wrefresh(stdscr);
  }
}

void NcursesTerminal::Impl::redraw() {
  if (last == nullptr) {
    return;
  }
  // The terminal's idea of what it shows is unreliable after a resize:
  // clear it and paint everything from the model.
  werase(stdscr);
  clearok(curscr, TRUE);
  last->markAllDirty();
  draw(*last);
  present();
}

void NcursesTerminal::Impl::handle(const std::vector<KeyEvent>& events) {
  for (const KeyEvent& event : events) {
    switch (event.kind) {
      case KeyEvent::Kind::Key:
        keys.push_back(event.key);
        break;
      case KeyEvent::Kind::Refused:
        ::beep();
        break;
      case KeyEvent::Kind::Resize:
        redraw();
        break;
    }
  }
}

// One input from curses without waiting; false when none is there.
bool NcursesTerminal::Impl::takeInput() {
  wint_t ch = 0;
  const int result = wget_wch(stdscr, &ch);
  if (result == ERR) {
    return false;
  }
  emptyReads = 0;
  handle(decoder.feed(result == KEY_CODE_YES ? KeyInput::keyCode(static_cast<int>(ch))
                                             : KeyInput::character(static_cast<char32_t>(ch))));
  return true;
}

// Waits up to the timeout for input or a stop signal and takes one input if
// it came; true then. Input that is readable yet yields nothing is the end of
// the terminal.
bool NcursesTerminal::Impl::waitForInput(int milliseconds) {
  std::array<pollfd, 2> fds = {pollfd{STDIN_FILENO, POLLIN, 0}, pollfd{gWakeRead, POLLIN, 0}};
  const nfds_t count = gWakeRead >= 0 ? 2 : 1;
  const int ready = poll(fds.data(), count, milliseconds);
  if (ready < 0) {
    // A signal (a resize, a stop) ends the wait early; curses reports a resize
    // on the next read, readKey a stop.
    gone = errno != EINTR && errno != EAGAIN;
    return false;
  }
  if (count > 1 && fds[1].revents != 0) {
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
  chooseLocale();
  gRestore.haveShellModes = tcgetattr(gRestore.fd, &gRestore.shellModes) == 0;
  // Before curses starts: curses puts its own SIGTERM and SIGINT handlers only
  // where none is set, and those end the program at once.
  gStopSignal = 0;
  openWakePipe();
  installSignalHandlers();
  ignoreSuspend();
  impl_->terminal = newterm(nullptr, stdout, stdin);
  if (impl_->terminal == nullptr) {
    restoreSuspend();
    removeSignalHandlers();
    closeWakePipe();
    throw std::runtime_error("cannot open the terminal");
  }
  set_term(impl_->terminal);
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  set_escdelay(25);
  scrollok(stdscr, FALSE);
  // Reads never wait inside curses; waiting is done with poll.
  wtimeout(stdscr, 0);
  curs_set(1);
  if (has_colors() == TRUE) {
    start_color();
    impl_->colours = COLORS;
  }
  impl_->bindTerminalKeys();
  prepareFatalSignalRestore();
  // Until its screen has once been left and taken up again, curses sends out
  // what it has at every cursor move; after it, one refresh is one write.
  endwin();
  doupdate();
}

NcursesTerminal::~NcursesTerminal() {
  if (!impl_->silenced && outputGone()) {
    silenceOutput();
  }
  endwin();
  restoreSuspend();
  removeSignalHandlers();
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
  impl_->draw(screen);
}

void NcursesTerminal::present() {
  if (!impl_->silenced) {
    impl_->present();
  }
}

void NcursesTerminal::beep() {
  if (!impl_->silenced) {
    ::beep();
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
    // Even a look that does not wait checks for the end of the terminal and
    // for a stop, so that a loop of looks cannot spin on either for ever.
    const bool took = impl_->waitForInput(wait ? kWaitMilliseconds : 0);
    if (!wait && !took && !impl_->gone && gStopSignal == 0) {
      return {};
    }
  }
}

}  // namespace meridux
