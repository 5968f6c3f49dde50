/*
 * Converts text between Windows-1252, UTF-8 and code page 437, and masks control characters for
 * display. decode is the one reader of UTF-8: isUtf8 stops at its first failure, while utf8ToCp437
 * puts "?" for it and goes on. The functions share no state besides a constant table.
 */
#include "import/text_convert.h"

#include <array>
#include <cstdint>
#include <optional>

#include "console/cp437.h"

namespace meridux::importer {

namespace {

// Windows-1252 codes 128-159; 0 where the code is unused.
constexpr std::array<char32_t, 32> k1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       //
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Writes at most three bytes, which is enough for code points below 0x10000; the largest in the
// table above is 0x2122. For example, 0x20AC becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t ch) {
  const auto c = static_cast<std::uint32_t>(ch);
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The code point at bytes[i] and its length; nullopt for a malformed
// sequence, whose first byte alone is then skipped.
std::optional<char32_t> decode(std::string_view bytes, std::size_t i, std::size_t& length) {
  const auto b0 = static_cast<unsigned char>(bytes[i]);
  // Stays 1 on every failure, so a caller that goes on resumes at the very next byte: a cut-off E2
  // 82 gives two failures, not one.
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
  if (i + n > bytes.size()) {
    return std::nullopt;
  }
  for (std::size_t k = 1; k < n; ++k) {
    const auto b = static_cast<unsigned char>(bytes[i + k]);
    if ((b & 0xC0) != 0x80) {
      return std::nullopt;
    }
    c = (c << 6) | (b & 0x3Fu);
  }
  // least rejects overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes must reach.
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    return std::nullopt;
  }
  length = n;
  return c;
}

}  // namespace

bool isUtf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t length = 1;
    if (!decode(bytes, i, length)) {
      return false;
    }
    i += length;
  }
  return true;
}

std::string windows1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char byte : bytes) {
    const auto b = static_cast<unsigned char>(byte);
    char32_t c = b;
    // Outside 0x80 to 0x9F a byte is its own code point, so E9 becomes C3 A9; an unused code such
    // as 81 becomes C2 81.
    if (b >= 0x80 && b < 0xA0 && k1252High[b - 0x80u] != 0) {
      c = k1252High[b - 0x80u];
    }
    appendUtf8(out, c);
  }
  return out;
}

std::string utf8ToCp437(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t length = 1;
    const std::optional<char32_t> c = decode(utf8, i, length);
    i += length;
    // Each one gives its own blank, so CR LF becomes two.
    if (c && (*c == '\t' || *c == '\n' || *c == '\r')) {
      out += ' ';
      continue;
    }
    const std::optional<std::uint8_t> code = c ? fromUnicode(*c) : std::nullopt;
    out += code ? static_cast<char>(*code) : '?';
  }
  return out;
}

std::string printable(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // The cast keeps bytes from 128 up, negative where char is signed, out of the test, so
    // multi-byte UTF-8 characters stay whole.
    if (static_cast<unsigned char>(c) < 32 || c == 127) {
      c = '?';
    }
  }
  return out;
}

}  // namespace meridux::importer
