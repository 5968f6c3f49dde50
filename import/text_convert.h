#pragma once

#include <string>
#include <string_view>

namespace meridux::importer {

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool isUtf8(std::string_view bytes);

// Windows-1252, the usual 8-bit set of bank files, as UTF-8. Its five unused
// codes stand for themselves, as in ISO-8859-1.
std::string windows1252ToUtf8(std::string_view bytes);

// UTF-8 text as code page 437 bytes for a register: a character the code page
// lacks, a control character or a malformed byte becomes "?", except that
// tabs and line ends become blanks.
std::string utf8ToCp437(std::string_view utf8);

// Text for a message or a listing line: control characters as "?".
std::string printable(std::string_view text);

}  // namespace meridux::importer
