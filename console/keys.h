#pragma once

#include <string>
#include <string_view>

namespace meridux::keys {

// Character keys.
inline constexpr char kEnter = 13;
inline constexpr char kBackspace = 8;
inline constexpr char kTab = 9;
inline constexpr char kEscape = 27;

// Scan codes of extended keys (after a code 0).
inline constexpr int kF1 = 59;  // F1-F10 are 59-68
inline constexpr int kF11 = 133;
inline constexpr int kF12 = 134;
inline constexpr int kShiftTab = 15;
inline constexpr int kHome = 71;
inline constexpr int kUp = 72;
inline constexpr int kPageUp = 73;
inline constexpr int kLeft = 75;
inline constexpr int kRight = 77;
inline constexpr int kEnd = 79;
inline constexpr int kDown = 80;
inline constexpr int kPageDown = 81;
inline constexpr int kInsert = 82;
inline constexpr int kDelete = 83;
inline constexpr int kShiftF1 = 84;
inline constexpr int kCtrlF1 = 94;
inline constexpr int kAltF1 = 104;
inline constexpr int kCtrlLeft = 115;
inline constexpr int kCtrlRight = 116;
inline constexpr int kCtrlEnd = 117;
inline constexpr int kCtrlHome = 119;

// The scan code of Alt with a letter (either case), or 0: Alt+letter scan
// codes follow the keyboard rows Q..P, A..L, Z..M.
constexpr int altLetterScanCode(char32_t letter) {
  constexpr std::string_view kRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  constexpr int kStarts[] = {16, 30, 44};
  if (letter >= 'a' && letter <= 'z') {
    letter -= 32;
  }
  if (letter < 'A' || letter > 'Z') {
    return 0;
  }
  for (int r = 0; r < 3; ++r) {
    const auto pos = kRows[r].find(static_cast<char>(letter));
    if (pos != std::string_view::npos) {
      return kStarts[r] + static_cast<int>(pos);
    }
  }
  return 0;
}

inline std::string extended(int scanCode) {
  return std::string{'\0', static_cast<char>(scanCode)};
}
inline bool isExtended(std::string_view key) {
  return key.size() == 2 && key[0] == '\0';
}
inline int scanCode(std::string_view key) {
  return static_cast<unsigned char>(key[1]);
}

}  // namespace meridux::keys
