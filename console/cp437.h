#pragma once

#include <cstdint>
#include <optional>

namespace meridux {

// The glyph a code page 437 byte shows. Codes 1-31 and 127 are the PC's
// picture characters, never control bytes; 0 shows as a blank.
char32_t toUnicode(std::uint8_t code);

// The code page 437 byte for a typed character, if it has one. Only the
// printable codes 32-126 and 128-255 map back, so control keys keep their
// meaning.
std::optional<std::uint8_t> fromUnicode(char32_t ch);

}  // namespace meridux
