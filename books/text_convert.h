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

// The text without the blanks and tabs at its ends.
std::string_view stripBlanks(std::string_view text);

// The register's side of a statement's text: UTF-8 to code page 437.
using exporter::utf8ToCp437;

// Text for a message or a listing line: control characters as "?".
using companion::printable;

}  // namespace meridux::importer
