#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace meridux::exporter {

// Register and configuration texts are code page 437 bytes; other tools read
// UTF-8. Every byte becomes the glyph the screen shows for it, so control
// codes come out as the PC's picture characters and never as control bytes.
std::string toUtf8(std::string_view cp437);

// UTF-8 text (from a bank's statement) as code page 437 bytes for a
// register: a character the code page lacks, a control character or a
// malformed byte becomes "?", except that tabs and line ends become blanks.
std::string utf8ToCp437(std::string_view utf8);

// Characters (code points) in UTF-8 text, for lining up columns.
std::size_t utf8Length(std::string_view utf8);

// Appends the UTF-8 form of a code point of the Basic Multilingual Plane,
// where every glyph of the code page and of the 8-bit sets of bank files lies.
void appendUtf8(std::string& out, char32_t ch);

// The code point that starts at bytes[at], its length in bytes set; nothing
// for a malformed sequence (an overlong form, a surrogate, a cut-off or
// stray byte), whose first byte alone is then counted.
std::optional<char32_t> decodeUtf8(std::string_view bytes, std::size_t at, std::size_t& length);

}  // namespace meridux::exporter
