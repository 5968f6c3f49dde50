#pragma once

#include "console/ports.h"
#include "console/screen.h"

namespace meridux::testing {

// A display for headless runs: nothing is drawn; beeps are counted.
class NullDisplay : public Display {
 public:
  void show(Screen& screen) override {
    ++shows_;
    screen.clearDirty();
  }
  void beep() override { ++beeps_; }
  int beeps() const { return beeps_; }
  int shows() const { return shows_; }

 private:
  int beeps_ = 0;
  int shows_ = 0;
};

}  // namespace meridux::testing
