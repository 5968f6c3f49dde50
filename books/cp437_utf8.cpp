#include "books/cp437_utf8.h"

#include <cstdint>

namespace meridux::exporter {

std::optional<char32_t> decodeUtf8(std::string_view bytes, std::size_t at, std::size_t& length) {
  const auto b0 = static_cast<unsigned char>(bytes[at]);
  length = 1;
  if (b0 < 0x80) {
    return b0;
  }
  std::size_t n = 0;
  char32_t c = 0;
  char32_t least = 0;
  if ((b0 & 0xE0) == 0xC0) {
    n = 2;
    c = b0 & 0x1Fu;
    least = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    n = 3;
    c = b0 & 0x0Fu;
    least = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    n = 4;
    c = b0 & 0x07u;
    least = 0x10000;
  } else {
    return std::nullopt;
  }
  if (at + n > bytes.size()) {
    return std::nullopt;
  }
  for (std::size_t k = 1; k < n; ++k) {
    const auto b = static_cast<unsigned char>(bytes[at + k]);
    if ((b & 0xC0) != 0x80) {
      return std::nullopt;
    }
    c = (c << 6) | (b & 0x3Fu);
  }
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    return std::nullopt;
  }
  length = n;
  return c;
}

std::string utf8ToCp437(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t length = 1;
    const std::optional<char32_t> c = decodeUtf8(utf8, i, length);
    i += length;
    if (c && (*c == '\t' || *c == '\n' || *c == '\r')) {
      out += ' ';
      continue;
    }
    const std::optional<std::uint8_t> code = c ? fromUnicode(*c) : std::nullopt;
    out += code ? static_cast<char>(*code) : '?';
  }
  return out;
}

std::size_t utf8Length(std::string_view utf8) {
  std::size_t n = 0;
  for (const char byte : utf8) {
    n += (static_cast<unsigned char>(byte) & 0xC0) != 0x80 ? 1 : 0;
  }
  return n;
}

}  // namespace meridux::exporter
