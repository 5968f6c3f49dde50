#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "console/cp437.h"

namespace meridux::exporter {

// Register and configuration texts are code page 437 bytes; other tools read
// UTF-8, which toUtf8 (console/cp437.h) gives them; appendUtf8 writes one
// code point.
using meridux::appendUtf8;
using meridux::toUtf8;

// UTF-8 text (from a bank's statement) as code page 437 bytes for a
// register: a character the code page lacks, a control character or a
// malformed byte becomes "?", except that tabs and line ends become blanks.
std::string utf8ToCp437(std::string_view utf8);

// Characters (code points) in UTF-8 text, for lining up columns.
std::size_t utf8Length(std::string_view utf8);

// The code point that starts at bytes[at], its length in bytes set; nothing
// for a malformed sequence (an overlong form, a surrogate, a cut-off or
// stray byte), whose first byte alone is then counted.
std::optional<char32_t> decodeUtf8(std::string_view bytes, std::size_t at, std::size_t& length);

}  // namespace meridux::exporter
