#pragma once

#include <deque>
#include <string>
#include <string_view>

#include "console/ports.h"

namespace meridux::testing {

// Thrown when a test's keys run out while the program waits for one, so that
// a wait never spins. Not a std::exception: nothing in the program catches it.
struct KeysExhausted {};

// Keys from a script. Plain characters stand for themselves; names in braces
// stand for other keys: {Enter} {Esc} {Bksp} {Tab} {F1}..{F12} {Home} {End}
// {Left} {Right} {Up} {Down} {PgUp} {PgDn} {Ins} {Del} {C-Left} {C-Right}
// {C-End} {C-Home} {S-Tab} {A-x} (Alt+letter) {^x} (Ctrl+letter) {LBrace}
// {RBrace} and {#nnn} for the character of code nnn.
class ScriptedKeys : public KeySource {
 public:
  ScriptedKeys() = default;
  explicit ScriptedKeys(std::string_view script) { type(script); }

  // Queues the keys of a script after those already waiting.
  void type(std::string_view script);
  // Queues one key as it is returned (one character, or code 0 and a scan code).
  void push(std::string key) { keys_.push_back(std::move(key)); }

  std::string readKey(bool wait) override;

  std::size_t pending() const { return keys_.size(); }

 private:
  std::deque<std::string> keys_;
};

// Parses a script into its keys; throws std::invalid_argument on an unknown name.
std::deque<std::string> parseKeyScript(std::string_view script);

}  // namespace meridux::testing
