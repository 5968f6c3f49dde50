#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace meridux {

// The glyph a code page 437 byte shows. Codes 1-31 and 127 are the PC's
// picture characters, never control bytes; 0 shows as a blank.
char32_t toUnicode(std::uint8_t code);

// The code page 437 byte for a typed character, if it has one. Only the
// printable codes 32-126 and 128-255 map back, so control keys keep their
// meaning.
std::optional<std::uint8_t> fromUnicode(char32_t ch);

// Appends the UTF-8 form of a code point.
void appendUtf8(std::string& out, char32_t ch);

// The UTF-8 text of code page 437 bytes, for the terminal and for other
// tools: every byte becomes the glyph the screen shows for it, so control
// codes come out as the PC's picture characters and never as control bytes.
std::string toUtf8(std::string_view cp437);

}  // namespace meridux
