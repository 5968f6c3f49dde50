#pragma once

#include <string>
#include <string_view>

#include "console/error_code.h"
#include "console/printable_text.h"

// Names and texts as the companion commands' messages show them.
namespace meridux {

// A name as it may stand in a message or a listing line, with control
// characters as "?": printable, of console/printable_text.h.

// As printable, and every byte of 127 and above as "?" too: for what other
// tools read as UTF-8, where a name in another encoding must not make the
// whole text unreadable.
std::string asciiOnly(std::string_view text);

// The text in double quotes, as a message cites what it names.
std::string quoted(std::string_view text);

// Input a message echoes: printable, and cut after kCitedCharacters
// characters with "..." so that a hostile line of 100 KB still gives a line
// that can be read; cited puts it in double quotes.
inline constexpr std::size_t kCitedCharacters = 48;
std::string cutForMessage(std::string_view text);
std::string cited(std::string_view text);

// The file's own name, without its directories.
std::string baseName(std::string_view path);

// The name of an error condition, as "File not found".
std::string reasonText(const ErrorCondition& e);

}  // namespace meridux
