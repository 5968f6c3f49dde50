/*
 * Prepares names, user input and error names for display in messages, replacing characters that
 * should not be shown, quoting, or shortening.
 */
#include "books/message_text.h"

#include "books/cp437_utf8.h"

namespace meridux {

std::string asciiOnly(std::string_view text) {
  std::string out = printable(text);
  for (char& c : out) {
    if (static_cast<unsigned char>(c) >= 128) {
      c = '?';
    }
  }
  return out;
}

std::string quoted(std::string_view text) {
  std::string out = "\"";
  out += text;
  out += '"';
  return out;
}

std::string cutForMessage(std::string_view text) {
  std::size_t end = 0;
  // Steps by whole UTF-8 characters, so the limit counts characters, not bytes, and the cut never
  // splits one.
  for (std::size_t n = 0; end < text.size() && n < kCitedCharacters; ++n) {
    end = utf8CharacterEnd(text, end);
  }
  return printable(text.substr(0, end)) + (end < text.size() ? "..." : "");
}

std::string cited(std::string_view text) {
  return quoted(cutForMessage(text));
}

std::string baseName(std::string_view path) {
  const auto slash = path.find_last_of('/');
  // A path that ends in a slash gives an empty name.
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string reasonText(const ErrorCondition& e) {
  return std::string(errorName(e.code()));
}

}  // namespace meridux
