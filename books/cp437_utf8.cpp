/*
 * Reads UTF-8 one character at a time and turns it into code page 437, marks its bad bytes or
 * finds the first of them. decodeUtf8 is the one decoder; the loops here advance by the length it
 * sets, which is 1 on a refusal, so they move on through bad text. Counting characters and finding
 * their ends look at continuation bytes alone and decode nothing.
 */
#include "books/cp437_utf8.h"

#include <cstdint>

namespace meridux {

namespace {

bool isContinuation(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

}  // namespace

std::optional<char32_t> decodeUtf8(std::string_view bytes,
                                   std::size_t at,
                                   std::size_t& length,
                                   MalformedUtf8 malformed) {
  const bool refused = malformed == MalformedUtf8::Refused;
  // The offset must be inside the text: this byte is read unchecked.
  const auto b0 = static_cast<unsigned char>(bytes[at]);
  length = 1;
  if (b0 < 0x80) {
    return b0;
  }
  // A continuation byte or 0xF8-0xFF begins no sequence.
  if (refused && (b0 < 0xC0 || b0 >= 0xF8)) {
    return std::nullopt;
  }
  std::size_t n = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : 2;
  if (at + n > bytes.size()) {
    if (refused) {
      return std::nullopt;
    }
    n = bytes.size() - at;
  }
  // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for a length of 2, 3 or 4. E2
  // 82 AC goes 0x2, 0x82, 0x20AC.
  char32_t c = b0 & (0x7Fu >> n);
  for (std::size_t k = 1; k < n; ++k) {
    const auto b = static_cast<unsigned char>(bytes[at + k]);
    if (refused && (b & 0xC0) != 0x80) {
      return std::nullopt;
    }
    c = (c << 6) | (b & 0x3Fu);
  }
  // The smallest code that needs n bytes. C0 AF decodes to 0x2F, below 0x80, so it is an overlong
  // form.
  const char32_t least = n == 2 ? 0x80 : n == 3 ? 0x800 : 0x10000;
  if (refused && (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) {
    return std::nullopt;
  }
  length = n;
  return c;
}

std::size_t invalidUtf8At(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    // ASCII is valid as it stands, and most of a statement is ASCII.
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 1;
    if (!decodeUtf8(bytes, i, length)) {
      return i;
    }
    i += length;
  }
  return std::string_view::npos;
}

bool isUtf8(std::string_view bytes) {
  return invalidUtf8At(bytes) == std::string_view::npos;
}

std::string withMalformedUtf8Marked(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t length = 1;
    if (decodeUtf8(bytes, i, length)) {
      out.append(bytes.substr(i, length));
    } else {
      out += '?';
    }
    i += length;
  }
  return out;
}

std::string utf8ToCp437(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    // Printable ASCII is the same in code page 437.
    if (utf8[i] >= ' ' && utf8[i] <= '~') {
      out += utf8[i++];
      continue;
    }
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
    n += isContinuation(byte) ? 0 : 1;
  }
  return n;
}

std::size_t utf8CharacterEnd(std::string_view utf8, std::size_t at) {
  // The first byte is passed whatever it is, so the end lies beyond the start even for a stray
  // continuation byte.
  std::size_t end = at + 1;
  while (end < utf8.size() && isContinuation(utf8[end])) {
    ++end;
  }
  return end;
}

}  // namespace meridux
