#include "export/cp437_utf8.h"

#include <cstdint>

#include "console/cp437.h"

namespace meridux::exporter {

namespace {

void appendUtf8(std::string& out, char32_t ch) {
  const auto c = static_cast<std::uint32_t>(ch);
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    // The code page's glyphs all lie in the Basic Multilingual Plane.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string toUtf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (const char byte : cp437) {
    appendUtf8(out, toUnicode(static_cast<std::uint8_t>(byte)));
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
