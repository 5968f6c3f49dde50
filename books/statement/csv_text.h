#pragma once

#include <locale.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "books/cp437_utf8.h"

// Character rules of the CSV reader. hledger reads its files as UTF-8 text
// and applies Unicode's rules to white space, letters and case; these
// helpers do the same on UTF-8 bytes, whatever the process's own locale.
namespace meridux::statement::csv {

// C.UTF-8, for the regular expressions and the character classes.
locale_t utf8Locale();

// The code point at pos of valid UTF-8 text, and its length in bytes; in
// other text a sequence is read as its first byte says (ReadAsLeadSays).
char32_t codePointAt(std::string_view text, std::size_t pos, std::size_t& length);

// White space as Haskell's isSpace: tab to carriage return, the blank and
// Unicode's space separators (no-break space included).
bool isSpaceChar(char32_t c);
// The length of the white space character at pos, 0 when there is none; a
// line feed counts only when allowed.
std::size_t spaceAt(std::string_view text, std::size_t pos, bool lineFeed = false);
std::size_t skipSpaces(std::string_view text, std::size_t pos);

std::string_view strip(std::string_view text);
std::string toLower(std::string_view text);
bool isAlphaNumeric(char32_t c);

// The number of line feeds before pos, plus one.
int lineAt(std::string_view text, std::size_t pos);

// A rules file that cannot be used: BadInput("FILE:LINE: reason"),
// "FILE: reason" when line is 0.
[[noreturn]] void failInRules(std::string_view file, int line, std::string_view reason);
// A record the rules cannot read: BadInput(reason) with its line,
// which the command prints after the statement's name.
[[noreturn]] void failAtRecord(int line, std::string_view reason);

}  // namespace meridux::statement::csv
