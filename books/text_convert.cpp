/*
 * Converts and compares text byte by byte for the statement readers: Windows-1252 to UTF-8,
 * trimming, and changes of case. The functions share no state; trimmed returns a view into its
 * argument, so that text must outlive the result.
 */
#include "books/text_convert.h"

#include <array>
#include <cctype>

namespace meridux {

namespace {

// Windows-1252 codes 128-159; 0 where the code is unused.
constexpr std::array<char32_t, 32> k1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       //
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

}  // namespace

std::string windows1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char byte : bytes) {
    const auto b = static_cast<unsigned char>(byte);
    char32_t c = b;
    // Only 80 to 9F differ from ISO-8859-1: 80 is looked up as U+20AC, 81 has a zero entry and
    // stays U+0081, and E9 is already U+00E9.
    if (b >= 0x80 && b < 0xA0 && k1252High[b - 0x80u] != 0) {
      c = k1252High[b - 0x80u];
    }
    appendUtf8(out, c);
  }
  return out;
}

std::string_view trimmed(std::string_view text, std::string_view set) {
  const auto first = text.find_first_not_of(set);
  if (first == std::string_view::npos) {
    return {};
  }
  // A character outside the set is known to exist here, so find_last_not_of cannot return npos.
  return text.substr(first, text.find_last_not_of(set) - first + 1);
}

std::string upperText(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // The cast to unsigned char comes first because toupper is undefined for negative values other
    // than EOF, which bytes from 80 up can be.
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return out;
}

std::string lowerText(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

char lowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace meridux
