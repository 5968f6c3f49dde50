#pragma once

#include <string>
#include <string_view>

namespace meridux::exporter {

// Register and configuration texts are code page 437 bytes; other tools read
// UTF-8. Every byte becomes the glyph the screen shows for it, so control
// codes come out as the PC's picture characters and never as control bytes.
std::string toUtf8(std::string_view cp437);

// Characters (code points) in UTF-8 text, for lining up columns.
std::size_t utf8Length(std::string_view utf8);

}  // namespace meridux::exporter
