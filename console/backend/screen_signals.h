#pragma once

#include <termios.h>

#include <string>

namespace meridux {

// The signals that concern what the screen shows, apart from those that end
// the program: a change of the terminal's size (SIGWINCH) and a request to
// suspend (SIGTSTP). Each leaves a mark and wakes the key wait through a
// pipe, so that a wait needs no timeout to notice them. A suspension first
// gives the terminal back as the shell had it, stops the program, and on
// SIGCONT takes the terminal up again; the screen is then painted afresh.
// Only one can exist at a time. Installed before curses starts, so that
// curses installs no handlers of its own for these signals: its own would
// repaint from a picture of the screen it no longer keeps.
class ScreenSignals {
 public:
  ScreenSignals();
  ~ScreenSignals();
  ScreenSignals(const ScreenSignals&) = delete;
  ScreenSignals& operator=(const ScreenSignals&) = delete;

  // What a suspension writes to the terminal and which modes it sets, when
  // it leaves the terminal and when it comes back to it.
  void prepareSuspension(int fd,
                         const termios& shellModes,
                         const termios& programModes,
                         const std::string& leave,
                         const std::string& enter);

  // The descriptor to wait on beside the keyboard; -1 when there is none.
  int wakeDescriptor() const;
  // Whether the screen must be painted afresh (a resize, a return from a
  // suspension) since the last call. Empties the pipe.
  bool takeRepaint();
};

}  // namespace meridux
