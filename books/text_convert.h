#pragma once

#include <string>
#include <string_view>

#include "books/cp437_utf8.h"
#include "books/message_text.h"

namespace meridux::importer {

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
using exporter::isUtf8;

// Windows-1252, the usual 8-bit set of bank files, as UTF-8. Its five unused
// codes stand for themselves, as in ISO-8859-1.
std::string windows1252ToUtf8(std::string_view bytes);

// The register's side of a statement's text: UTF-8 to code page 437.
using exporter::utf8ToCp437;

// Text for a message or a listing line: control characters as "?".
using companion::printable;

}  // namespace meridux::importer

namespace meridux {

inline constexpr std::string_view kBlanks = " ";
inline constexpr std::string_view kBlanksAndTabs = " \t";
// What the C library calls white space in its own locale.
inline constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";

// The text without the characters of the set at its ends.
std::string_view trimmed(std::string_view text, std::string_view set = kBlanks);

// Letters in one case by the C library's rule; other bytes as they are.
std::string upperText(std::string_view text);
std::string lowerText(std::string_view text);
char lowerAscii(char c);

}  // namespace meridux
