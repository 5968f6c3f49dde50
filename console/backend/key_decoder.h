#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace meridux {

// One unit of input as curses delivers it: a typed character (already
// decoded from UTF-8) or a curses key code.
struct KeyInput {
  enum class Kind { Character, KeyCode };
  Kind kind = Kind::Character;
  std::uint32_t value = 0;

  static KeyInput character(char32_t ch) { return {Kind::Character, ch}; }
  static KeyInput keyCode(int code) { return {Kind::KeyCode, static_cast<std::uint32_t>(code)}; }
};

// What the program makes of it.
struct KeyEvent {
  enum class Kind {
    Key,      // key holds one character, or code 0 and a scan code
    Refused,  // a typed character with no code page 437 code: beep
    Resize,   // the terminal changed size: redraw and read on
  };
  Kind kind = Kind::Key;
  std::string key;
  bool operator==(const KeyEvent&) const = default;
};

// Turns curses input into the program's keys. The codes that are the same on
// every terminal are built in; codes a terminal assigns at run time (Ctrl+Left
// and the like) are added with bind(). An Escape is held until the next
// input shows whether it began an Alt+letter or stood alone.
class KeyDecoder {
 public:
  KeyDecoder();

  void bind(int cursesCode, std::string key);

  // The events completed by this input, in order.
  std::vector<KeyEvent> feed(const KeyInput& input);
  // Nothing more arrived at once: a held Escape (with whatever followed it)
  // comes out as the keys typed.
  std::vector<KeyEvent> idle();
  bool holding() const { return !held_.empty(); }

 private:
  void decodeCharacter(char32_t ch, std::vector<KeyEvent>& out) const;
  void decodeKeyCode(int code, std::vector<KeyEvent>& out) const;
  void release(std::vector<KeyEvent>& out);

  std::unordered_map<int, std::string> codes_;
  std::u32string held_;  // an Escape and the start of a sequence after it
};

// The scan code of function key 1-12 with an xterm modifier parameter
// (2 Shift, 3 Alt, 5 Ctrl), or 0 for other combinations.
int modifiedFunctionScanCode(int functionKey, int modifier);

// The xterm modifier parameter that turns the plain key sequence into the
// modified one ("\033[15~" -> "\033[15;2~", "\033OP" -> "\033[1;5P"), or 0.
int xtermModifier(std::string_view modified, std::string_view plain);

// The modified sequence xterm sends for a plain key sequence and a modifier
// parameter ("\033OP", 2 -> "\033[1;2P"), or empty when the plain sequence
// has another form.
std::string xtermModified(std::string_view plain, int modifier);

// Bindings for the modified function keys a terminal describes as kf13 and
// up: sequences[n] is the terminal's kfn string (empty when absent), n from 1.
struct KeyBinding {
  int functionKey;  // n of kfn
  int scanCode;
};
std::vector<KeyBinding> modifiedFunctionKeys(const std::vector<std::string>& sequences);

}  // namespace meridux
