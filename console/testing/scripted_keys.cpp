/*
 * Turns a script into a queue of key strings and hands them out one per readKey call.
 * parseKeyScript takes a plain character as itself and gives a braced name to namedKey, which
 * tries a fixed table and then the numbered and lettered forms. type parses the whole script
 * before it queues anything, so a script that throws leaves the waiting keys as they were.
 */
#include "console/testing/scripted_keys.h"

#include <cctype>
#include <map>
#include <stdexcept>

#include "console/keys.h"

namespace meridux::testing {

namespace {

std::string one(int code) {
  return std::string(1, static_cast<char>(code));
}

std::string namedKey(const std::string& name) {
  static const std::map<std::string, std::string> table = {
      {"Enter", one(keys::kEnter)},
      {"Esc", one(keys::kEscape)},
      {"Bksp", one(keys::kBackspace)},
      {"Tab", one(keys::kTab)},
      {"LBrace", "{"},
      {"RBrace", "}"},
      {"F11", keys::extended(keys::kF11)},
      {"F12", keys::extended(keys::kF12)},
      {"Home", keys::extended(keys::kHome)},
      {"End", keys::extended(keys::kEnd)},
      {"Left", keys::extended(keys::kLeft)},
      {"Right", keys::extended(keys::kRight)},
      {"Up", keys::extended(keys::kUp)},
      {"Down", keys::extended(keys::kDown)},
      {"PgUp", keys::extended(keys::kPageUp)},
      {"PgDn", keys::extended(keys::kPageDown)},
      {"Ins", keys::extended(keys::kInsert)},
      {"Del", keys::extended(keys::kDelete)},
      {"C-Left", keys::extended(keys::kCtrlLeft)},
      {"C-Right", keys::extended(keys::kCtrlRight)},
      {"C-End", keys::extended(keys::kCtrlEnd)},
      {"C-Home", keys::extended(keys::kCtrlHome)},
      {"S-Tab", keys::extended(keys::kShiftTab)},
  };
  // The table is searched first, so F11 and F12 are found here and never reach the F1 to F10
  // arithmetic below.
  if (auto it = table.find(name); it != table.end()) {
    return it->second;
  }
  if (name.size() >= 2 && name[0] == 'F' && std::isdigit(static_cast<unsigned char>(name[1]))) {
    const int n = std::stoi(name.substr(1));
    if (n >= 1 && n <= 10) {
      // Relies on F1 to F10 having consecutive scan codes: F3 is kF1 + 2. A number outside the
      // range, as in {F13}, falls through to the throw at the end.
      return keys::extended(keys::kF1 + n - 1);
    }
  }
  if (name.size() == 3 && name.rfind("A-", 0) == 0) {
    // A scan code of 0 means that the character has no Alt key, and the name is then refused.
    if (const int scan = keys::altLetterScanCode(static_cast<unsigned char>(name[2])); scan != 0) {
      return keys::extended(scan);
    }
  }
  if (name.size() == 2 && name[0] == '^' && std::isalpha(static_cast<unsigned char>(name[1]))) {
    // Either case gives the same control code: ^c and ^C are both 'C' - 'A' + 1 = 3.
    return one(std::toupper(static_cast<unsigned char>(name[1])) - 'A' + 1);
  }
  if (name.size() >= 2 && name[0] == '#') {
    const int code = std::stoi(name.substr(1));
    if (code >= 0 && code <= 255) {
      return one(code);
    }
  }
  throw std::invalid_argument("unknown key name {" + name + "}");
}

}  // namespace

std::deque<std::string> parseKeyScript(std::string_view script) {
  std::deque<std::string> result;
  for (std::size_t i = 0; i < script.size(); ++i) {
    if (script[i] == '{') {
      // An opening brace always starts a name, so a literal one has to be written {LBrace}.
      const auto close = script.find('}', i + 1);
      if (close == std::string_view::npos) {
        throw std::invalid_argument("unclosed { in key script");
      }
      result.push_back(namedKey(std::string(script.substr(i + 1, close - i - 1))));
      // The loop's own increment then steps past the closing brace.
      i = close;
    } else {
      result.push_back(std::string(1, script[i]));
    }
  }
  return result;
}

void ScriptedKeys::type(std::string_view script) {
  for (auto& key : parseKeyScript(script)) {
    keys_.push_back(std::move(key));
  }
}

std::string ScriptedKeys::readKey(bool wait) {
  if (keys_.empty()) {
    // An empty queue is an ordinary answer for a caller that only polls; it gets an empty string.
    if (wait) {
      throw KeysExhausted{};
    }
    return {};
  }
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

}  // namespace meridux::testing
