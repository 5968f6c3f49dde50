/*
 * Drives a program in a detached tmux session that has a server, config file and temporary
 * directory to itself. Keys, queries and resizes go through tmux(), which runs the tmux client as
 * a child process with run() and returns what it printed; the query methods turn that text into
 * rows, cells or numbers. tmux does not report changes here, so waitFor polls until a condition
 * holds or time runs out. InputTerminal is independent of the session: a raw pseudo-terminal that
 * can feed a program whose output goes elsewhere.
 */
#include "tests/e2e/tmux_session.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace meridux::e2e {

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(20);
// One fixed session name is enough, because each TmuxSession talks to a server of its own.
constexpr const char* kTarget = "app";

// The environment for tmux without the variables that would tie it to a
// tmux the tests themselves might run in.
std::vector<std::string> cleanEnvironment() {
  std::vector<std::string> result;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    // The "=" belongs to the prefix, so a variable such as TMUX_TMPDIR is kept.
    if (text.rfind("TMUX=", 0) == 0 || text.rfind("TMUX_PANE=", 0) == 0) {
      continue;
    }
    result.emplace_back(text);
  }
  return result;
}

// The status is -1 if the program could not be started, its exit code if it exited, and 128 plus
// the signal if one ended it, as in a shell: 137 for signal 9.
struct RunResult {
  int status = -1;
  std::string out;
};

// Runs a program without a shell, with its standard output captured and its
// errors in a file.
RunResult run(const std::vector<std::string>& args, const std::string& errorFile) {
  int pipeFds[2];
  // Close-on-exec keeps both pipe ends out of the child; the copy that adddup2 makes on standard
  // output does not inherit the flag.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO,
                                   errorFile.empty() ? "/dev/null" : errorFile.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The pointers refer to the strings in args and, further down, in environment, so both must stay
  // alive and unchanged until the spawn call has returned.
  std::vector<char*> argv;
  for (const auto& arg : args) {
    argv.push_back(const_cast<char*>(arg.c_str()));
  }
  argv.push_back(nullptr);
  auto environment = cleanEnvironment();
  std::vector<char*> envp;
  for (auto& entry : environment) {
    envp.push_back(entry.data());
  }
  envp.push_back(nullptr);

  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end has to go before the read loop, or the pipe would stay open and the
  // loop would not see its end.
  close(pipeFds[1]);
  RunResult result;
  if (spawned != 0) {
    close(pipeFds[0]);
    return result;
  }
  char buffer[4096];
  // Reads to the end before waiting: a child with more output than the pipe holds would block, and
  // waitpid with it.
  for (;;) {
    const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      break;
    }
    result.out.append(buffer, static_cast<std::size_t>(n));
  }
  close(pipeFds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

// Removes one newline at most, the one tmux puts after a printed value.
std::string withoutFinalNewline(std::string text) {
  if (!text.empty() && text.back() == '\n') {
    text.pop_back();
  }
  return text;
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

std::string readAll(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Applies one SGR sequence's parameters to the current style.
void applySgr(std::string_view params, StyledCell& style) {
  std::vector<int> values;
  std::size_t start = 0;
  // An empty parameter counts as 0, so "ESC[m" yields the single value 0 and resets the style like
  // "ESC[0m".
  for (;;) {
    const auto end = params.find_first_of(";:", start);
    const auto piece = params.substr(start, end == std::string_view::npos ? end : end - start);
    values.push_back(piece.empty() ? 0 : std::atoi(std::string(piece).c_str()));
    if (end == std::string_view::npos) {
      break;
    }
    start = end + 1;
  }
  for (std::size_t i = 0; i < values.size(); ++i) {
    const int v = values[i];
    if (v == 0) {
      style = StyledCell{};
    } else if (v == 1) {
      style.bold = true;
    } else if (v == 5) {
      style.blink = true;
    } else if (v == 7) {
      style.reverse = true;
    } else if (v == 22) {
      style.bold = false;
    } else if (v == 25) {
      style.blink = false;
    } else if (v == 27) {
      style.reverse = false;
    } else if (v >= 30 && v <= 37) {
      style.foreground = v - 30;
    } else if (v >= 90 && v <= 97) {
      // Bright colours follow the eight plain ones: 91 becomes 91 - 90 + 8 = 9.
      style.foreground = v - 90 + 8;
    } else if (v == 39) {
      style.foreground = -1;
    } else if (v >= 40 && v <= 47) {
      style.background = v - 40;
    } else if (v >= 100 && v <= 107) {
      style.background = v - 100 + 8;
    } else if (v == 49) {
      style.background = -1;
    } else if ((v == 38 || v == 48) && i + 2 < values.size() && values[i + 1] == 5) {
      (v == 38 ? style.foreground : style.background) = values[i + 2];
      // Skips the 5 and the colour number; otherwise "38;5;7" would go on to switch on blink and
      // reverse.
      i += 2;
    } else if ((v == 38 || v == 48) && i + 4 < values.size() && values[i + 1] == 2) {
      i += 4;  // true colour: not used by the program
    }
  }
}

// Gives the length from the first byte alone: 0xE2, which begins "─", gives 3. A stray
// continuation byte counts as 1, so the parser still moves on.
std::size_t utf8Length(unsigned char lead) {
  if (lead >= 0xF0) {
    return 4;
  }
  if (lead >= 0xE0) {
    return 3;
  }
  if (lead >= 0xC0) {
    return 2;
  }
  return 1;
}

}  // namespace

// A zombie is one whose parent (the server, say) has not collected it yet.
InputTerminal::InputTerminal() {
  // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test process.
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
    throw std::runtime_error("no pseudo-terminal for the input");
  }
  path_ = ptsname(master_);
  // Raw, so that keys pass one by one and unchanged; the program sets the
  // modes of its output terminal only.
  const int slave = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios modes{};
  if (slave < 0 || tcgetattr(slave, &modes) != 0) {
    throw std::runtime_error("cannot set up " + path_);
  }
  cfmakeraw(&modes);
  // The modes belong to the pseudo-terminal, not to this descriptor, so they last after it is
  // closed, for the program that opens the path later.
  tcsetattr(slave, TCSANOW, &modes);
  ::close(slave);
}

InputTerminal::~InputTerminal() {
  close();
}

// A write may take only part of the keys; the loop drops what was taken and sends the rest.
void InputTerminal::write(std::string_view keys) const {
  while (!keys.empty()) {
    const ssize_t n = ::write(master_, keys.data(), keys.size());
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      throw std::runtime_error("cannot type into " + path_);
    }
    keys.remove_prefix(static_cast<std::size_t>(n));
  }
}

// May be called twice: a test closes the master to end the program's input, and the destructor
// calls it again. The -1 prevents a second close of a number that may by then belong to another
// file.
void InputTerminal::close() {
  if (master_ >= 0) {
    ::close(master_);
    master_ = -1;
  }
}

// No readable stat file means that the process is gone, and a zombie counts as ended too. The
// state letter is looked for after the last ')', since the name in parentheses may itself contain
// one: "7 (a) b) Z" gives Z.
bool processEnded(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) {
    return true;
  }
  const auto close = text.rfind(')');
  return close == std::string::npos || close + 2 >= text.size() || text[close + 2] == 'Z';
}

std::vector<std::vector<StyledCell>> parseStyledCapture(std::string_view text) {
  std::vector<std::vector<StyledCell>> rows(1);
  // Lives outside the loop because a style lasts until it is changed, across line ends too: in
  // "ESC[31mA", newline, "B", both letters are red.
  StyledCell style;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '\033' && i + 1 < text.size() && text[i + 1] == '[') {
      std::size_t end = i + 2;
      // A control sequence ends at its first byte from 0x40 to 0x7E. Only those ending in 'm'
      // change the style; others are skipped, and an unfinished one ends the parse.
      while (end < text.size() && !(text[end] >= 0x40 && text[end] <= 0x7E)) {
        ++end;
      }
      if (end < text.size() && text[end] == 'm') {
        applySgr(text.substr(i + 2, end - i - 2), style);
      }
      i = end + 1;
    } else if (c == '\n') {
      rows.emplace_back();
      ++i;
    } else {
      const std::size_t length =
          std::min(utf8Length(static_cast<unsigned char>(c)), text.size() - i);
      StyledCell cell = style;
      cell.text = std::string(text.substr(i, length));
      rows.back().push_back(cell);
      i += length;
    }
  }
  // A newline at the end of the text opens a row that holds nothing; it is dropped, so empty text
  // gives no rows at all.
  if (rows.back().empty()) {
    rows.pop_back();
  }
  return rows;
}

TmuxSession::TmuxSession(const Options& options) {
  // The pid separates test processes that run side by side, the counter the sessions within one.
  static std::atomic<int> counter{0};
  server_ = "meridux-e2e-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
  char dir[] = "/tmp/meridux-tmux-XXXXXX";
  if (mkdtemp(dir) == nullptr) {
    throw std::runtime_error("mkdtemp failed");
  }
  dir_ = dir;
  config_ = dir_ + "/tmux.conf";
  // Set before the program starts: a program that ends at once must leave
  // its pane behind.
  std::ofstream(config_) << "set -g remain-on-exit on\n"
                            "set -g default-terminal tmux-256color\n"
                            "set -g status off\n";
  // The config file is complete here, as its temporary stream was closed at the end of the
  // statement above.
  std::vector<std::string> args = {"new-session", "-d",
                                   "-s",          kTarget,
                                   "-x",          std::to_string(options.width),
                                   "-y",          std::to_string(options.height)};
  if (!options.workingDirectory.empty()) {
    args.insert(args.end(), {"-c", options.workingDirectory});
  }
  for (const auto& [name, value] : options.environment) {
    args.insert(args.end(), {"-e", name + "=" + value});
  }
  // The command comes last, after the options, as one string, which tmux hands to a shell; that is
  // why commands may use exec, redirections and ";".
  args.push_back(options.command);
  int status = 0;
  tmux(args, &status);
  // The destructor does not run for an object whose constructor throws, so the directory is
  // removed here, after the error text has been read from it.
  if (status != 0) {
    const std::string errors = readAll(dir_ + "/tmux.err");
    std::filesystem::remove_all(dir_);
    throw std::runtime_error("tmux new-session failed: " + errors);
  }
  // Asked for now because the destructor needs the path when the server can no longer answer.
  socket_ = format("#{socket_path}");
}

TmuxSession::~TmuxSession() {
  // Its terminal gone, the program may still write a file (a rescue of
  // unsaved entries) before it ends: wait for that, so that the test can
  // remove its directory.
  const int program = pid();
  // The pid had to be read before this, since no server is left to ask afterwards.
  tmux({"kill-server"});
  // pid() is 0 if tmux gave no answer; there is then no process to wait for.
  if (program > 0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!processEnded(program) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(kPollInterval);
    }
  }
  // The overloads with an error code report failure without throwing, which a destructor must not
  // do.
  std::error_code ignored;
  // The server leaves its socket behind.
  if (!socket_.empty()) {
    std::filesystem::remove(socket_, ignored);
  }
  std::filesystem::remove_all(dir_, ignored);
}

bool TmuxSession::available() {
  return run({"tmux", "-V"}, "").status == 0;
}

// Each call names the server and config again, so it reaches this session and no other. Without a
// status pointer a failure shows only as empty output, which cursor() and deadStatus(), for
// example, turn into -1.
std::string TmuxSession::tmux(const std::vector<std::string>& args, int* status) const {
  std::vector<std::string> full = {"tmux", "-u", "-L", server_, "-f", config_};
  full.insert(full.end(), args.begin(), args.end());
  RunResult result = run(full, dir_ + "/tmux.err");
  if (status != nullptr) {
    *status = result.status;
  }
  return result.out;
}

// tmux reads these as key names, so "Enter" presses the key; in sendText, -l types the same word
// as five letters.
void TmuxSession::sendKeys(const std::vector<std::string>& names) const {
  std::vector<std::string> args = {"send-keys", "-t", kTarget};
  args.insert(args.end(), names.begin(), names.end());
  tmux(args);
}

void TmuxSession::sendText(std::string_view text) const {
  tmux({"send-keys", "-t", kTarget, "-l", std::string(text)});
}

std::string TmuxSession::capture() const {
  return tmux({"capture-pane", "-p", "-t", kTarget});
}

std::string TmuxSession::captureStyled() const {
  return tmux({"capture-pane", "-p", "-e", "-N", "-t", kTarget});
}

// -N keeps trailing blanks, so a row here can be wider than its text; callers trim it before
// comparing.
std::vector<std::string> TmuxSession::rows() const {
  return splitLines(tmux({"capture-pane", "-p", "-N", "-t", kTarget}));
}

std::vector<std::vector<StyledCell>> TmuxSession::cells() const {
  return parseStyledCapture(captureStyled());
}

std::string TmuxSession::format(std::string_view text) const {
  return withoutFinalNewline(tmux({"display-message", "-p", "-t", kTarget, std::string(text)}));
}

// Without a comma there was no usable answer; -1 is no real position, so a poll that compares
// positions simply tries again.
std::pair<int, int> TmuxSession::cursor() const {
  const std::string text = format("#{cursor_x},#{cursor_y}");
  const auto comma = text.find(',');
  if (comma == std::string::npos) {
    return {-1, -1};
  }
  return {std::atoi(text.substr(0, comma).c_str()), std::atoi(text.substr(comma + 1).c_str())};
}

std::pair<int, int> TmuxSession::size() const {
  const std::string text = format("#{pane_width},#{pane_height}");
  const auto comma = text.find(',');
  if (comma == std::string::npos) {
    return {-1, -1};
  }
  return {std::atoi(text.substr(0, comma).c_str()), std::atoi(text.substr(comma + 1).c_str())};
}

// True only once the exit status or signal can be read as well, so callers may ask deadStatus() or
// deadSignal() straight after.
bool TmuxSession::dead() const {
  if (format("#{pane_dead}") != "1") {
    return false;
  }
  const auto statusKnown = [this] {
    // A pane fills one of the two values according to how its program ended, so the joined text is
    // empty only while neither is known.
    return !format("#{pane_dead_status}#{pane_dead_signal}").empty();
  };
  if (statusKnown()) {
    return true;
  }
  // Now and then the server misses the end of the pane's program and leaves
  // it a zombie without a status; another child of the server ending makes it
  // collect both.
  tmux({"run-shell", "true"});
  return statusKnown();
}

// Gives -1 if the program exited by itself; deadStatus() does the same in the opposite case.
int TmuxSession::deadSignal() const {
  const std::string text = format("#{pane_dead_signal}");
  return text.empty() ? -1 : std::atoi(text.c_str());
}

int TmuxSession::deadStatus() const {
  const std::string text = format("#{pane_dead_status}");
  return text.empty() ? -1 : std::atoi(text.c_str());
}

bool TmuxSession::bell() const {
  return format("#{window_bell_flag}") == "1";
}

// This is the process tmux started for the pane: the program itself if the command used exec,
// otherwise the shell around it.
int TmuxSession::pid() const {
  return std::atoi(format("#{pane_pid}").c_str());
}

// The program redraws in its own time after this returns, so callers have to wait for the new
// content.
void TmuxSession::resize(int width, int height) const {
  tmux({"resize-window", "-t", kTarget, "-x", std::to_string(width), "-y", std::to_string(height)});
}

// Searches the whole screen with rows joined by newlines, so a text that runs over a row's end is
// not found.
bool TmuxSession::waitFor(std::string_view text, std::chrono::milliseconds timeout) const {
  return waitFor([&] { return capture().find(text) != std::string::npos; }, timeout);
}

// The condition is tested before the clock, so it runs at least once even with a timeout of zero,
// and once more after the last sleep. A slow check can overrun the timeout, as it is not
// interrupted.
bool TmuxSession::waitFor(const std::function<bool()>& done,
                          std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (done()) {
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
}

}  // namespace meridux::e2e
