#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace meridux::e2e {

// One character cell of a captured pane with its colours as tmux reports
// them: -1 is the default colour, 0-255 a palette colour.
struct StyledCell {
  std::string text;  // UTF-8
  int foreground = -1;
  int background = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool operator==(const StyledCell&) const = default;
};

// A private tmux server running one program in an 80x25 pane (by default),
// for end-to-end tests: keys in, screen, cursor and state out. The server is
// killed when the session is destroyed, which then waits (up to five seconds)
// for the pane's program to end.
class TmuxSession {
 public:
  struct Options {
    std::string command;  // run by the shell; "exec program" keeps the pane's pid the program's
    std::vector<std::pair<std::string, std::string>> environment{{"LANG", "C.UTF-8"}};
    std::string workingDirectory;  // empty: the current directory
    int width = 80;
    int height = 25;
  };

  explicit TmuxSession(const Options& options);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Whether a tmux binary can be run at all.
  static bool available();

  // Keys by tmux name ("F1", "Home", "C-Left", "Escape", "a"), in one call.
  void sendKeys(const std::vector<std::string>& names) const;
  // Text typed as it stands.
  void sendText(std::string_view text) const;

  // The pane as text, one line per row without trailing blanks.
  std::string capture() const;
  // With SGR colour sequences (capture-pane -e).
  std::string captureStyled() const;
  // Every row in full, trailing blanks kept (capture-pane -N).
  std::vector<std::string> rows() const;
  // Every cell with its colours.
  std::vector<std::vector<StyledCell>> cells() const;

  // 0-based column and row of the cursor.
  std::pair<int, int> cursor() const;
  std::pair<int, int> size() const;
  // The program has ended and tmux knows how.
  bool dead() const;
  // Its exit status, or -1 when it died of a signal; the signal, or -1.
  int deadStatus() const;
  int deadSignal() const;
  bool bell() const;
  // The pid of the pane's process.
  int pid() const;
  // Any tmux format for the pane, e.g. "#{alternate_on}".
  std::string format(std::string_view text) const;

  void resize(int width, int height) const;

  // Polls every 20 ms until the text is on the pane or the predicate holds;
  // false after the timeout.
  bool waitFor(std::string_view text,
               std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
  bool waitFor(const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

  // Runs a tmux command against this server; its standard output.
  std::string tmux(const std::vector<std::string>& args, int* status = nullptr) const;

 private:
  std::string server_;
  std::string dir_;
  std::string config_;
  std::string socket_;
};

// A terminal of the test's own for a program's standard input, so that the
// test can end that input while the program draws on its pane: what is
// written arrives as typed (the terminal passes bytes through unchanged), and
// closing it is the end of the input, as when a terminal goes away.
class InputTerminal {
 public:
  InputTerminal();
  ~InputTerminal();
  InputTerminal(const InputTerminal&) = delete;
  InputTerminal& operator=(const InputTerminal&) = delete;

  // The program's side, to redirect its standard input from.
  const std::string& path() const { return path_; }
  void write(std::string_view keys) const;
  void close();

 private:
  int master_ = -1;
  std::string path_;
};

// Whether a process has ended: gone, or a zombie not yet collected.
bool processEnded(int pid);

// Parses capture-pane -e -N output into rows of cells.
std::vector<std::vector<StyledCell>> parseStyledCapture(std::string_view text);

}  // namespace meridux::e2e
