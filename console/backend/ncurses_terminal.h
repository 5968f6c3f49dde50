#pragma once

#include <memory>
#include <string>

#include "console/ports.h"
#include "console/screen.h"

namespace meridux {

// Thrown by readKey when the program's flow must end: the terminal has gone
// (end of input, a read error, a hang-up), where waiting on would spin, or a
// stop signal came (SIGTERM, SIGHUP, SIGINT). Not a std::exception, so that
// nothing catches it on the way up to main.
struct TerminalGone {};

// The real text terminal through ncursesw: draws the screen model and reads
// the keyboard. Only one can exist at a time. It restores the terminal when
// destroyed and when the program dies of a fault (SIGSEGV, SIGABRT). A stop
// signal only wakes the wait for a key, which throws TerminalGone; once the
// terminal is destroyed the signal takes its default action, so the program
// still ends by it. A terminal found gone is written to no more, not even to
// restore it.
class NcursesTerminal : public Display, public KeySource {
 public:
  // Throws std::runtime_error when no terminal can be opened.
  NcursesTerminal();
  ~NcursesTerminal() override;
  NcursesTerminal(const NcursesTerminal&) = delete;
  NcursesTerminal& operator=(const NcursesTerminal&) = delete;

  void show(Screen& screen) override;
  void present() override;
  void beep() override;
  std::string readKey(bool wait) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace meridux
