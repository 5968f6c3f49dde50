#pragma once

#include <memory>
#include <string>

#include "console/ports.h"
#include "console/screen.h"

namespace meridux {

// Thrown by readKey when the terminal has gone (end of input, a read error):
// waiting on would spin, so the program ends. Not a std::exception, so that
// nothing catches it on the way up to main.
struct TerminalGone {};

// The real text terminal through ncursesw: draws the screen model and reads
// the keyboard. Only one can exist at a time; it restores the terminal when
// destroyed and when the program dies of a fatal signal.
class NcursesTerminal : public Display, public KeySource {
 public:
  // Throws std::runtime_error when no terminal can be opened.
  NcursesTerminal();
  ~NcursesTerminal() override;
  NcursesTerminal(const NcursesTerminal&) = delete;
  NcursesTerminal& operator=(const NcursesTerminal&) = delete;

  void show(Screen& screen) override;
  void beep() override;
  std::string readKey(bool wait) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace meridux
