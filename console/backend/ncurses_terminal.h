#pragma once

#include <memory>
#include <string>

#include "console/backend/stop_signals.h"
#include "console/ports.h"
#include "console/screen.h"

namespace meridux {

// The real text terminal through ncursesw: draws the screen model and reads
// the keyboard. Only one can exist at a time. It holds the program's signal
// handlers (console/backend/stop_signals.h) while it exists, and restores the
// terminal when destroyed and when the program dies of a fault. A stop signal
// only wakes the wait for a key, which throws TerminalGone; once the terminal
// is destroyed the signal takes its default action, so the program still ends
// by it. A terminal found gone is written to no more, not even to restore it.
class NcursesTerminal : public Display, public KeySource {
 public:
  // Throws std::runtime_error, saying why, when no screen can be shown: standard
  // input or output is not a terminal, the terminal type is unknown or it
  // cannot move its cursor. Nothing has reached the terminal then.
  NcursesTerminal();
  ~NcursesTerminal() override;
  NcursesTerminal(const NcursesTerminal&) = delete;
  NcursesTerminal& operator=(const NcursesTerminal&) = delete;

  void show(Screen& screen) override;
  void present() override;
  void beep() override;
  std::string readKey(bool wait) override;

  // A line for standard error, written once the terminal is restored (and
  // before a stop signal that came ends the program), where the user sees it.
  void setFarewell(std::string line);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace meridux
