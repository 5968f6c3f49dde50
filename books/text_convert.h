#pragma once

#include <string>
#include <string_view>

#include "books/cp437_utf8.h"
#include "books/message_text.h"

namespace meridux {

// Windows-1252, the usual 8-bit set of bank files, as UTF-8. Its five unused
// codes stand for themselves, as in ISO-8859-1.
std::string windows1252ToUtf8(std::string_view bytes);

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
