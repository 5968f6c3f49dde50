/*
 * Turns curses input into the program's key strings, and works out which modified function keys a
 * terminal's escape sequences stand for. Input enters through feed(), which either keeps it in
 * held_ while an escape sequence may be forming, or passes it to decodeCharacter() or
 * decodeKeyCode(). Key codes are looked up in codes_, which the constructor fills and bind()
 * extends. An Escape alone cannot be told from the start of something longer, so the caller must
 * call idle() once input pauses, or it stays held. The sequence functions keep no state and need
 * no decoder.
 */
#include "console/backend/key_decoder.h"

#define NCURSES_NOMACROS
#include <curses.h>

#include <charconv>

#include "console/cp437.h"
#include "console/keys.h"

namespace meridux {

namespace {

constexpr char32_t kEsc = 27;

KeyEvent keyOf(std::string key) {
  return KeyEvent{KeyEvent::Kind::Key, std::move(key)};
}

std::string one(int code) {
  return std::string(1, static_cast<char>(code));
}

// ESC O opens no sequence here: feed() has already taken it as Alt+O.
bool isCsiIntroducer(char32_t ch) {
  return ch == '[';
}
// Parameter and intermediate bytes of a control sequence.
bool isCsiMiddle(char32_t ch) {
  return ch >= 0x20 && ch <= 0x3F;
}
bool isCsiFinal(char32_t ch) {
  return ch >= 0x40 && ch <= 0x7E;
}

}  // namespace

int modifiedFunctionScanCode(int functionKey, int modifier) {
  // F1-F10 with Shift, Ctrl, Alt: 84, 94, 104 onwards; F11/F12: 135, 137, 139.
  int low = 0;
  int high = 0;
  switch (modifier) {
    case 2:
      low = keys::kShiftF1;
      high = 135;
      break;
    case 5:
      low = keys::kCtrlF1;
      high = 137;
      break;
    case 3:
      low = keys::kAltF1;
      high = 139;
      break;
    default:
      // Combined modifiers, such as 6 for Ctrl+Shift, end here.
      return 0;
  }
  if (functionKey >= 1 && functionKey <= 10) {
    return low + functionKey - 1;
  }
  // F11 and F12 need their own base: Shift+F10 is 93, and 94 is already Ctrl+F1. Alt+F12 gives 139
  // + 12 - 11 = 140.
  if (functionKey == 11 || functionKey == 12) {
    return high + functionKey - 11;
  }
  return 0;
}

int xtermModifier(std::string_view modified, std::string_view plain) {
  // Modified keys read ESC [ number ; modifier final.
  if (modified.size() < 6 || modified.substr(0, 2) != "\033[") {
    return 0;
  }
  const auto semicolon = modified.find(';');
  if (semicolon == std::string_view::npos) {
    return 0;
  }
  const std::string_view number = modified.substr(2, semicolon - 2);
  const std::string_view rest = modified.substr(semicolon + 1);
  int modifier = 0;
  const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), modifier);
  // The number must stop exactly one character before the end, leaving a single final: "2x~" is
  // turned down. An empty rest fails on ec first, so back() below has a character to return.
  if (ec != std::errc{} || end != rest.data() + rest.size() - 1 || number.empty()) {
    return 0;
  }
  const char final = rest.back();
  const std::string plainCsi = "\033[" + std::string(number) + final;
  if (plain == plainCsi) {
    return modifier;
  }
  // A key without a number of its own gets 1 as a filler when modified, so "\033[1;5P" must also
  // match "\033OP", and "\033[1;2A" match "\033[A".
  if (number == "1" &&
      (plain == std::string("\033O") + final || plain == std::string("\033[") + final)) {
    return modifier;
  }
  return 0;
}

std::string xtermModified(std::string_view plain, int modifier) {
  const std::string m = std::to_string(modifier);
  if (plain.size() == 3 && plain.substr(0, 2) == "\033O") {
    return "\033[1;" + m + plain.back();
  }
  if (plain.size() >= 4 && plain.substr(0, 2) == "\033[" && plain.back() == '~') {
    // Dropping ESC, [ and ~ leaves the number: "\033[15~" has 5 characters, so 2 remain, "15".
    const std::string_view number = plain.substr(2, plain.size() - 3);
    if (number.find_first_not_of("0123456789") == std::string_view::npos) {
      return "\033[" + std::string(number) + ";" + m + "~";
    }
  }
  return {};
}

std::vector<KeyBinding> modifiedFunctionKeys(const std::vector<std::string>& sequences) {
  std::vector<KeyBinding> bindings;
  // Slot 0 is unused and 1 to 12 are the plain keys; a list that ends before 13 gives no bindings.
  for (std::size_t n = 13; n < sequences.size(); ++n) {
    if (sequences[n].empty()) {
      continue;
    }
    for (int plain = 1; plain <= 12 && static_cast<std::size_t>(plain) < sequences.size();
         ++plain) {
      const auto& base = sequences[static_cast<std::size_t>(plain)];
      if (base.empty()) {
        continue;
      }
      // A plain key that does not match yields modifier 0, which in turn yields scan code 0. For
      // "\033[17;5~" the match is F6 with modifier 5: 94 + 6 - 1 = 99.
      const int scan = modifiedFunctionScanCode(plain, xtermModifier(sequences[n], base));
      if (scan != 0) {
        bindings.push_back(KeyBinding{static_cast<int>(n), scan});
        break;
      }
    }
  }
  return bindings;
}

KeyDecoder::KeyDecoder() {
  for (int n = 1; n <= 10; ++n) {
    bind(KEY_F(n), keys::extended(keys::kF1 + n - 1));
  }
  // Bound apart from the loop because their scan codes, 133 and 134, do not follow F10's 68.
  bind(KEY_F(11), keys::extended(keys::kF11));
  bind(KEY_F(12), keys::extended(keys::kF12));
  const struct {
    int code;
    int scan;
  } table[] = {
      {KEY_HOME, keys::kHome},
      {KEY_END, keys::kEnd},
      {KEY_PPAGE, keys::kPageUp},
      {KEY_NPAGE, keys::kPageDown},
      {KEY_UP, keys::kUp},
      {KEY_DOWN, keys::kDown},
      {KEY_LEFT, keys::kLeft},
      {KEY_RIGHT, keys::kRight},
      {KEY_IC, keys::kInsert},
      {KEY_DC, keys::kDelete},
      {KEY_BTAB, keys::kShiftTab},
      // The keypad's corners are Home, PgUp, End and PgDn as on the PC.
      {KEY_A1, keys::kHome},
      {KEY_A3, keys::kPageUp},
      {KEY_C1, keys::kEnd},
      {KEY_C3, keys::kPageDown},
      // A PC reports a shifted cursor key with the plain key's scan code.
      {KEY_SHOME, keys::kHome},
      {KEY_SEND, keys::kEnd},
      {KEY_SPREVIOUS, keys::kPageUp},
      {KEY_SNEXT, keys::kPageDown},
      {KEY_SR, keys::kUp},
      {KEY_SF, keys::kDown},
      {KEY_SLEFT, keys::kLeft},
      {KEY_SRIGHT, keys::kRight},
      {KEY_SIC, keys::kInsert},
      {KEY_SDC, keys::kDelete},
  };
  for (const auto& entry : table) {
    bind(entry.code, keys::extended(entry.scan));
  }
  // These two are single characters, not extended keys, and equal what decodeCharacter() gives for
  // the typed forms.
  bind(KEY_BACKSPACE, one(keys::kBackspace));
  bind(KEY_ENTER, one(keys::kEnter));
}

// Replaces any earlier binding of the same code, built-in ones included.
void KeyDecoder::bind(int cursesCode, std::string key) {
  codes_[cursesCode] = std::move(key);
}

void KeyDecoder::decodeCharacter(char32_t ch, std::vector<KeyEvent>& out) const {
  // The order of the tests matters: Enter, Backspace and 0 are all below 32 or special, and must
  // be caught before the plain control characters.
  if (ch == '\n' || ch == '\r') {
    out.push_back(keyOf(one(keys::kEnter)));
  } else if (ch == 127 || ch == 8) {
    out.push_back(keyOf(one(keys::kBackspace)));
  } else if (ch == 0) {
    // Ctrl+@ gives code 0 on a PC too, as the extended key 3; a lone 0 would
    // read as half of an extended key.
    out.push_back(keyOf(keys::extended(3)));
  } else if (ch < 32) {
    out.push_back(keyOf(one(static_cast<int>(ch))));
  } else if (const auto code = fromUnicode(ch)) {
    out.push_back(keyOf(one(*code)));
  } else {
    out.push_back(KeyEvent{KeyEvent::Kind::Refused, {}});
  }
}

void KeyDecoder::decodeKeyCode(int code, std::vector<KeyEvent>& out) const {
  // Tested before the table, so no binding can hide a resize.
  if (code == KEY_RESIZE) {
    out.push_back(KeyEvent{KeyEvent::Kind::Resize, {}});
  } else if (const auto it = codes_.find(code); it != codes_.end()) {
    out.push_back(keyOf(it->second));
  }
  // Any other key (mouse, unknown function keys) means nothing here.
}

void KeyDecoder::release(std::vector<KeyEvent>& out) {
  // The characters go straight to decodeCharacter(), not back through feed(), which would hold the
  // Escape again.
  const std::u32string held = std::move(held_);
  held_.clear();
  for (char32_t ch : held) {
    decodeCharacter(ch, out);
  }
}

std::vector<KeyEvent> KeyDecoder::feed(const KeyInput& input) {
  std::vector<KeyEvent> out;
  if (input.kind == KeyInput::Kind::KeyCode) {
    // A key code cannot continue a sequence, so what was held comes out first, keeping the order
    // typed.
    release(out);
    decodeKeyCode(static_cast<int>(input.value), out);
    return out;
  }
  const char32_t ch = input.value;
  // The length of held_ is the state: 0 is idle, 1 is an Escape alone, more is inside ESC [.
  if (held_.size() == 1) {
    // An Escape followed at once by a letter is Alt+letter.
    if (const int scan = keys::altLetterScanCode(ch); scan != 0) {
      held_.clear();
      out.push_back(keyOf(keys::extended(scan)));
      return out;
    }
    if (isCsiIntroducer(ch)) {
      held_.push_back(ch);
      return out;
    }
  } else if (held_.size() > 1) {
    // Inside a control sequence curses did not know: drop the whole of it
    // rather than type its characters.
    if (isCsiMiddle(ch)) {
      // Kept rather than dropped at once, since idle() or a misfit character may still turn them
      // into typed keys.
      held_.push_back(ch);
      return out;
    }
    if (isCsiFinal(ch)) {
      held_.clear();
      return out;
    }
  }
  // Reached when nothing is held or the input does not fit: ESC [ 2 and then Enter gives four
  // keys. A second Escape releases the first and is held in its place.
  release(out);
  if (ch == kEsc) {
    held_.push_back(ch);
  } else {
    decodeCharacter(ch, out);
  }
  return out;
}

std::vector<KeyEvent> KeyDecoder::idle() {
  std::vector<KeyEvent> out;
  release(out);
  return out;
}

}  // namespace meridux
