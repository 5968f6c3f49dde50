#pragma once

#include <signal.h>

#include <array>
#include <cstddef>

namespace meridux {

// Puts `action` for `signal` as it is given, its mask too, keeping the action
// that was there in `previous`. A signal ignored now stays ignored (nohup):
// false then, as when it cannot be installed.
bool installUnlessIgnored(int signal, const struct sigaction& action, struct sigaction& previous);

// The handlers one piece of the process puts on a set of signals, and the
// actions they displaced, to be put back when it is done. Plain arrays, set
// before any of its handlers can run, so that a handler may read them.
template <std::size_t N>
class SignalActions {
 public:
  // Puts the action on the signal of slot i (as installUnlessIgnored does).
  bool install(std::size_t i, int signal, const struct sigaction& action) {
    signals_[i] = signal;
    installed_[i] = installUnlessIgnored(signal, action, previous_[i]);
    return installed_[i];
  }

  // The action this set's handler displaced from the signal; nullptr when it
  // has none on it. Safe in a signal handler.
  const struct sigaction* previous(int signal) const {
    for (std::size_t i = 0; i < N; ++i) {
      if (installed_[i] && signals_[i] == signal) {
        return &previous_[i];
      }
    }
    return nullptr;
  }

  // Puts back every action the set displaced, in slot order.
  void restore() {
    for (std::size_t i = 0; i < N; ++i) {
      if (installed_[i]) {
        ::sigaction(signals_[i], &previous_[i], nullptr);
        installed_[i] = false;
      }
    }
  }

 private:
  std::array<int, N> signals_{};
  std::array<struct sigaction, N> previous_{};
  std::array<bool, N> installed_{};
};

}  // namespace meridux
