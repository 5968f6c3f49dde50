/*
 * Helpers for scanning UTF-8 text by byte offset, where a character's length in bytes doubles as
 * the yes/no answer. The space tests feed the skipping and trimming loops, which advance by that
 * length until it is 0. Case and alphanumeric tests handle ASCII directly and use one shared
 * locale for the rest. Errors leave as BadInput.
 */
#include "books/statement/csv_text.h"

#include <wctype.h>

#include <algorithm>

#include "books/bad_input.h"

namespace meridux::statement::csv {

locale_t utf8Locale() {
  // Created on the first call and never freed. A failed creation is cached too, so later calls
  // throw again without retrying.
  static const locale_t locale = newlocale(LC_ALL_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) {
    throw BadInput("the C.UTF-8 locale is not available");
  }
  return locale;
}

char32_t codePointAt(std::string_view text, std::size_t pos, std::size_t& length) {
  return *decodeUtf8(text, pos, length, MalformedUtf8::ReadAsLeadSays);
}

// Zero-width space (0x200B) and next line (0x85) do not count as spaces.
bool isSpaceChar(char32_t c) {
  return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Returns the byte length of the space at pos, or 0 at the end, on a non-space, or on a line feed
// the caller has not allowed.
std::size_t spaceAt(std::string_view text, std::size_t pos, bool lineFeed) {
  if (pos >= text.size()) {
    return 0;
  }
  if (const auto b = static_cast<unsigned char>(text[pos]); b < 0x80) {
    // One byte, as decoding it would find: of the spaces, only these are ASCII.
    const bool space = b == ' ' || (b >= 0x09 && b <= 0x0D);
    return space && (b != '\n' || lineFeed) ? 1 : 0;
  }
  std::size_t length = 0;
  const char32_t c = codePointAt(text, pos, length);
  if (!isSpaceChar(c) || (c == '\n' && !lineFeed)) {
    return 0;
  }
  return length;
}

std::size_t skipSpaces(std::string_view text, std::size_t pos) {
  while (const std::size_t n = spaceAt(text, pos)) {
    pos += n;
  }
  return pos;
}

std::string_view strip(std::string_view text) {
  std::size_t start = 0;
  while (const std::size_t n = spaceAt(text, start, true)) {
    start += n;
  }
  std::size_t end = text.size();
  while (end > start) {
    // Step back to the start of the last character.
    std::size_t begin = end - 1;
    while (begin > start && (static_cast<unsigned char>(text[begin]) & 0xC0) == 0x80) {
      --begin;
    }
    // The space must fill the whole step: for bytes 61 C2 A0, begin backs up to 1 and a length of
    // 2 matches 3 - 1.
    if (spaceAt(text, begin, true) != end - begin) {
      break;
    }
    end = begin;
  }
  return text.substr(start, end - start);
}

std::string toLower(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t length = 0;
    const char32_t c = codePointAt(text, i, length);
    if (c < 0x80) {
      out += static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    } else {
      // The lowercase form may take a different number of bytes, so i advances by the source
      // length.
      appendUtf8(out, static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), utf8Locale())));
    }
    i += length;
  }
  return out;
}

bool isAlphaNumeric(char32_t c) {
  if (c < 0x80) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  }
  return iswalnum_l(static_cast<wint_t>(c), utf8Locale()) != 0;
}

// Lines count from 1, and a line feed belongs to the line it ends: in "a\nb", pos 1 gives 1 and
// pos 2 gives 2.
int lineAt(std::string_view text, std::size_t pos) {
  return 1 + static_cast<int>(std::count(
                 text.begin(), text.begin() + static_cast<long>(std::min(pos, text.size())), '\n'));
}

void failInRules(std::string_view file, int line, std::string_view reason) {
  std::string message(file);
  // A line of 0 or less leaves the number out, giving "file: reason" instead of "file:7: reason".
  if (line > 0) {
    message += ':' + std::to_string(line);
  }
  message += ": ";
  message += reason;
  throw BadInput(message);
}

void failAtRecord(int line, std::string_view reason) {
  throw BadInput(std::string(reason), line);
}

}  // namespace meridux::statement::csv
