#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "console/cp437.h"

namespace meridux {

// Register and configuration texts are code page 437 bytes; other tools read
// UTF-8, which toUtf8 of console/cp437.h gives them, and appendUtf8 there
// writes one code point.

// UTF-8 text (from a bank's statement) as code page 437 bytes for a
// register: a character the code page lacks, a control character or a
// malformed byte becomes "?", except that tabs and line ends become blanks.
std::string utf8ToCp437(std::string_view utf8);

// Characters (code points) in UTF-8 text, for lining up columns: the bytes
// that are no continuation byte.
std::size_t utf8Length(std::string_view utf8);
// The end of the character that starts at utf8[at]: past that byte and the
// continuation bytes after it, as utf8Length counts them.
std::size_t utf8CharacterEnd(std::string_view utf8, std::size_t at);

// What decodeUtf8 makes of a malformed sequence (an overlong form, a
// surrogate, a code past U+10FFFF, a cut-off or stray byte).
enum class MalformedUtf8 {
  // Nothing, the first byte alone counted: for text from outside.
  Refused,
  // The bits as the first byte says, its length cut at the end of the text
  // and the bytes after it not checked (a stray continuation byte takes the
  // next byte): for text already checked, or only compared with ASCII.
  ReadAsLeadSays,
};

// The code point that starts at bytes[at], its length in bytes set.
std::optional<char32_t> decodeUtf8(std::string_view bytes,
                                   std::size_t at,
                                   std::size_t& length,
                                   MalformedUtf8 malformed = MalformedUtf8::Refused);

// The offset of the first byte that starts a malformed sequence, or npos.
std::size_t invalidUtf8At(std::string_view bytes);

// Whether the bytes are well-formed UTF-8.
bool isUtf8(std::string_view bytes);

// The bytes with each byte that begins no well-formed sequence (as
// decodeUtf8 refuses it) as "?", and all else as it is.
std::string withMalformedUtf8Marked(std::string_view bytes);

}  // namespace meridux
