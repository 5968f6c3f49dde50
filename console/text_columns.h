#pragma once

#include <string>
#include <string_view>

namespace meridux {

// The text followed by blanks up to the width; a longer text stays whole.
inline std::string padRight(std::string_view text, std::size_t width) {
  std::string out(text);
  if (out.size() < width) {
    out.append(width - out.size(), ' ');
  }
  return out;
}

}  // namespace meridux
