#include "books/cp437_utf8.h"

#include <gtest/gtest.h>

namespace meridux::exporter {
namespace {

TEST(Cp437Utf8, EveryPrintableCodeComesBackFromItsUtf8) {
  for (int code = 32; code <= 255; ++code) {
    if (code == 127) {
      continue;
    }
    const std::string byte(1, static_cast<char>(code));
    EXPECT_EQ(utf8ToCp437(toUtf8(byte)), byte) << code;
  }
}

TEST(Cp437Utf8, TextFromAStatement) {
  const struct {
    std::string_view utf8;
    std::string cp437;
  } cases[] = {
      {"CAF\xc3\x89 M\xc3\xbcller", "CAF\x90 M\x81ller"},    // É, ü
      {"\xc2\xbd \xe2\x96\x91 \xcf\x80", "\xab \xb0 \xe3"},  // ½ ░ π
      {"a\tb\nc\r", "a b c "},
      {"\x01\x1b[0m\x7f", "??[0m?"},
      {"\xe2\x82\xac 5", "? 5"},  // € is not in the code page
      {"\xf0\x9f\x92\xb5", "?"},  // one character of four bytes
      {"\xc0\xaf", "??"},         // overlong "/"
      {"\xed\xa0\x80", "???"},    // a surrogate
      {"\xe2\x82", "??"},         // cut off
      {"\x80"
       "A",
       "?A"},  // a stray continuation byte
      {"\xc3"
       "A",
       "?A"},  // a lead byte without its continuation
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8ToCp437(c.utf8), c.cp437) << c.utf8;
  }
}

TEST(Cp437Utf8, DecodedLengths) {
  const struct {
    std::string_view bytes;
    std::optional<char32_t> code;
    std::size_t length;
  } cases[] = {
      {"A", U'A', 1},
      {"\xc3\xa9", U'\u00e9', 2},
      {"\xe2\x82\xac", U'\u20ac', 3},
      {"\xf0\x9f\x92\xb5", U'\U0001f4b5', 4},
      {"\xf4\x90\x80\x80", std::nullopt, 1},  // past U+10FFFF
      {"\xe0\x80\xaf", std::nullopt, 1},      // overlong
      {"\xff", std::nullopt, 1},
  };
  for (const auto& c : cases) {
    std::size_t length = 0;
    EXPECT_EQ(decodeUtf8(c.bytes, 0, length), c.code) << c.bytes;
    EXPECT_EQ(length, c.length) << c.bytes;
  }
  std::string out;
  appendUtf8(out, U'\u00e9');
  appendUtf8(out, U'\u2591');
  appendUtf8(out, U'A');
  EXPECT_EQ(out,
            "\xc3\xa9\xe2\x96\x91"
            "A");
  EXPECT_EQ(utf8Length(out), 3u);
}

}  // namespace
}  // namespace meridux::exporter
