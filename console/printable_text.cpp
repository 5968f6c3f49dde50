/*
 * Masks control bytes one for one, so the text keeps its length.
 */
#include "console/printable_text.h"

namespace meridux {

bool isControlByte(char c) {
  // Where char is signed, 0x9B would be negative and count as below 32.
  const auto code = static_cast<unsigned char>(c);
  return code < 32 || code == 127;
}

std::string printable(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (isControlByte(c)) {
      c = '?';
    }
  }
  return out;
}

}  // namespace meridux
