#include "console/backend/key_bindings.h"

#define NCURSES_NOMACROS
#include <curses.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "console/backend/terminfo.h"
#include "console/keys.h"

namespace meridux {

namespace {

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

// Reads a sequence as the key: through the code curses has for it, or a
// free code taught to curses when it has none.
void bindSequence(KeyDecoder& decoder, const char* sequence, const std::string& key) {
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

}  // namespace

void bindTerminalKeys(KeyDecoder& decoder) {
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
    bindSequence(decoder, sequence, keys::extended(key.scanCode));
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
      bindSequence(decoder, sequence.c_str(), keys::extended(scanCode));
    }
  }
}

}  // namespace meridux
