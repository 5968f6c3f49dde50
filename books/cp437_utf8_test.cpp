#include "books/cp437_utf8.h"

#include <gtest/gtest.h>

namespace meridux {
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

// Each form in both modes: what text from outside gives (nothing, one byte
// counted) and what the CSV reader's character steps give.
TEST(Cp437Utf8, DecodedInEitherMode) {
  const struct {
    std::string_view bytes;
    std::optional<char32_t> refused;
    std::size_t refusedLength;
    char32_t asLeadSays;
    std::size_t asLeadSaysLength;
  } cases[] = {
      {"A", U'A', 1, U'A', 1},
      {"\x7f", 0x7F, 1, 0x7F, 1},
      {"\xc2\x80", 0x80, 2, 0x80, 2},  // the least of each length
      {"\xc3\xa9", U'\u00e9', 2, U'\u00e9', 2},
      {"\xdf\xbf", 0x7FF, 2, 0x7FF, 2},
      {"\xe0\xa0\x80", 0x800, 3, 0x800, 3},
      {"\xe2\x82\xac", U'\u20ac', 3, U'\u20ac', 3},
      {"\xef\xbf\xbf", 0xFFFF, 3, 0xFFFF, 3},
      {"\xf0\x90\x80\x80", 0x10000, 4, 0x10000, 4},
      {"\xf0\x9f\x92\xb5", U'\U0001f4b5', 4, U'\U0001f4b5', 4},
      {"\xf4\x8f\xbf\xbf", 0x10FFFF, 4, 0x10FFFF, 4},
      {"\xf4\x90\x80\x80", std::nullopt, 1, 0x110000, 4},  // past U+10FFFF
      {"\xf5\x80\x80\x80", std::nullopt, 1, 0x140000, 4},
      {"\xc0\xaf", std::nullopt, 1, U'/', 2},  // overlong "/", each length
      {"\xc1\xbf", std::nullopt, 1, 0x7F, 2},
      {"\xe0\x80\xaf", std::nullopt, 1, U'/', 3},
      {"\xf0\x80\x80\xaf", std::nullopt, 1, U'/', 4},
      {"\xed\xa0\x80", std::nullopt, 1, 0xD800, 3},  // surrogates
      {"\xed\xbf\xbf", std::nullopt, 1, 0xDFFF, 3},
      {"\xc3", std::nullopt, 1, 0x03, 1},  // cut off by the end of the text
      {"\xe2\x82", std::nullopt, 1, 0x82, 2},
      {"\xf0\x9f\x92", std::nullopt, 1, 0x7D2, 3},
      {"\xc3"
       "A",
       std::nullopt, 1, 0xC1, 2},  // a lead byte without its continuation
      {"\x80"
       "A",
       std::nullopt, 1, 0x01, 2},                        // a stray continuation byte
      {"\xf8\x88\x80\x80", std::nullopt, 1, 0x8000, 4},  // no lead byte
      {"\xff", std::nullopt, 1, 0x3F, 1},
  };
  for (const auto& c : cases) {
    std::size_t length = 0;
    EXPECT_EQ(decodeUtf8(c.bytes, 0, length), c.refused) << c.bytes;
    EXPECT_EQ(length, c.refusedLength) << c.bytes;
    length = 0;
    EXPECT_EQ(decodeUtf8(c.bytes, 0, length, MalformedUtf8::ReadAsLeadSays), c.asLeadSays)
        << c.bytes;
    EXPECT_EQ(length, c.asLeadSaysLength) << c.bytes;
  }
  // A sequence inside the text is read up to the text's end, not past it.
  std::size_t length = 0;
  EXPECT_EQ(decodeUtf8("a\xe2\x82\xac", 1, length), U'\u20ac');
  EXPECT_EQ(length, 3u);
  EXPECT_EQ(decodeUtf8(std::string_view("a\xe2\x82\xac", 3), 1, length), std::nullopt);
  EXPECT_EQ(length, 1u);
}

TEST(Cp437Utf8, WhereTextStopsBeingUtf8) {
  const struct {
    std::string_view bytes;
    std::size_t at;
  } cases[] = {
      {"", std::string_view::npos},
      {"plain", std::string_view::npos},
      {"caf\xc3\xa9 \xf0\x9f\x92\xb5", std::string_view::npos},
      {"caf\xe9", 3},
      {"ab\xc3", 2},
      {"\xc3\xa9\xed\xa0\x80", 2},
      {"\xc0\xaf", 0},
      {"a\xf4\x90\x80\x80", 1},
      {"\xe2\x82\xac\x80", 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(invalidUtf8At(c.bytes), c.at) << c.bytes;
    EXPECT_EQ(isUtf8(c.bytes), c.at == std::string_view::npos) << c.bytes;
  }
}

// Each byte that begins no well-formed sequence is one "?"; what follows it
// is kept.
TEST(Cp437Utf8, MalformedBytesMarked) {
  const struct {
    std::string_view bytes;
    std::string marked;
  } cases[] = {
      {"over\xc0\xafslash", "over??slash"},  // overlong "/"
      {"a\xed\xa0\x80z", "a???z"},           // a surrogate
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x92\xb5", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x92\xb5"},
      {"\xe2\x82", "??"},  // cut off
      {"\x80x\xc3", "?x?"},
      {"\xf4\x90\x80\x80", "????"},  // past U+10FFFF
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(withMalformedUtf8Marked(c.bytes), c.marked) << c.bytes;
  }
}

TEST(Cp437Utf8, CharactersForColumns) {
  std::string out;
  appendUtf8(out, U'\u00e9');
  appendUtf8(out, U'\u2591');
  appendUtf8(out, U'A');
  EXPECT_EQ(out,
            "\xc3\xa9\xe2\x96\x91"
            "A");
  EXPECT_EQ(utf8Length(out), 3u);
  EXPECT_EQ(utf8CharacterEnd(out, 0), 2u);
  EXPECT_EQ(utf8CharacterEnd(out, 2), 5u);
  EXPECT_EQ(utf8CharacterEnd(out, 5), 6u);
  // Continuation bytes without their lead go with the byte before them.
  EXPECT_EQ(utf8CharacterEnd("\x80\x80"
                             "A",
                             0),
            2u);
  EXPECT_EQ(utf8Length("\x80\x80"
                       "A"),
            1u);
}

}  // namespace
}  // namespace meridux
