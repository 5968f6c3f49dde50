/*
 * Checks the code page 437 conversions in both directions and their UTF-8 form. The forward glyphs
 * are compared with a written-out table, a few samples and iconv. The way back feeds toUnicode's
 * result to fromUnicode, which proves only that the two agree, so it relies on the forward tests
 * for the glyphs themselves.
 */
#include "console/cp437.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <array>
#include <cstring>
#include <string>

namespace meridux {
namespace {

TEST(Cp437, LowCodesArePcGlyphsNotControlBytes) {
  // Indexed by code. Entry 0 is a blank, so codes 0 and 32 share U+0020, and fromUnicode has to
  // settle on 32.
  const std::array<char32_t, 32> expected = {
      0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
      0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
      0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
  };
  for (int code = 0; code < 32; ++code) {
    EXPECT_EQ(toUnicode(static_cast<std::uint8_t>(code)), expected[static_cast<std::size_t>(code)])
        << "code " << code;
  }
  EXPECT_EQ(toUnicode(127), char32_t{0x2302});
}

TEST(Cp437, AsciiAndTheGlyphsTheScreensUse) {
  const struct {
    int code;
    char32_t unicode;
  } cases[] = {
      {32, U' '},    {65, U'A'},    {126, U'~'},   {196, 0x2500},  // horizontal rule
      {219, 0x2588},                                               // full block
      {179, 0x2502}, {201, 0x2554}, {130, 0x00E9}, {225, 0x00DF},
      {248, 0x00B0}, {255, 0x00A0},  // no-break space
  };
  for (const auto& c : cases) {
    EXPECT_EQ(toUnicode(static_cast<std::uint8_t>(c.code)), c.unicode) << "code " << c.code;
  }
}

// glibc's own CP437 converter is an independent statement of codes 128-255.
TEST(Cp437, HighCodesAgreeWithIconv) {
  // Naming the byte order keeps iconv from writing a byte order mark first, so the four bytes are
  // the character itself.
  iconv_t cd = iconv_open("UTF-32LE", "CP437");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  for (int code = 128; code < 256; ++code) {
    char in = static_cast<char>(code);
    std::array<unsigned char, 4> out{};
    // iconv moves the pointers and lowers the counts, so they are set up afresh for every code.
    char* inPtr = &in;
    char* outPtr = reinterpret_cast<char*>(out.data());
    std::size_t inLeft = 1;
    std::size_t outLeft = out.size();
    ASSERT_NE(iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft), static_cast<std::size_t>(-1));
    // Lowest byte first: code 196 gives 00 25 00 00, which joins to 0x2500. The top byte is
    // widened before its shift so that it cannot reach an int's sign bit.
    const char32_t expected = out[0] | (out[1] << 8) | (out[2] << 16) | (char32_t{out[3]} << 24);
    EXPECT_EQ(toUnicode(static_cast<std::uint8_t>(code)), expected) << "code " << code;
  }
  iconv_close(cd);
}

TEST(Cp437, TypedCharactersMapBackForPrintableCodesOnly) {
  for (int code = 32; code < 256; ++code) {
    if (code == 127) {
      continue;
    }
    const auto back = fromUnicode(toUnicode(static_cast<std::uint8_t>(code)));
    ASSERT_TRUE(back.has_value()) << "code " << code;
    EXPECT_EQ(*back, code);
  }
  // Control keys keep their meaning: the glyphs of 0-31 and 127 are not typed
  // as those codes, and control characters themselves have no code here.
  for (char32_t ch : {char32_t{0x263A}, char32_t{0x2302}, char32_t{0x25BC}, char32_t{0x09},
                      char32_t{0x1B}, char32_t{0x7F}, char32_t{0x00}}) {
    EXPECT_FALSE(fromUnicode(ch).has_value()) << std::hex << static_cast<unsigned>(ch);
  }
  EXPECT_EQ(fromUnicode(U' '), 32);
  EXPECT_EQ(fromUnicode(0x2500), 196);
  EXPECT_EQ(fromUnicode(0x00A0), 255);
}

TEST(Cp437, CharactersOutsideTheCodePageAreRefused) {
  // U+0080 and U+009F are numbers within 128-255 but not glyphs of the code page, and cutting
  // U+3042 down to a byte would give 0x42, the letter B.
  for (char32_t ch : {char32_t{0x20AC}, char32_t{0x0151}, char32_t{0x3042}, char32_t{0x1F600},
                      char32_t{0x0080}, char32_t{0x009F}}) {
    EXPECT_FALSE(fromUnicode(ch).has_value()) << std::hex << static_cast<unsigned>(ch);
  }
}

TEST(Cp437, Utf8OfCodePage437) {
  EXPECT_EQ(toUtf8("AZ az"), "AZ az");
  EXPECT_EQ(toUtf8(std::string(3, static_cast<char>(196))), "\u2500\u2500\u2500");
  // The character list keeps the final zero as a fifth byte, which comes out as the trailing
  // space.
  EXPECT_EQ(toUtf8(std::string{static_cast<char>(219), static_cast<char>(130),
                               static_cast<char>(255), static_cast<char>(1), '\0'}),
            "\u2588\u00e9\u00a0\u263a ");
  // No byte of the output is a control byte, whatever the code.
  std::string all;
  for (int code = 0; code < 256; ++code) {
    all.push_back(static_cast<char>(code));
  }
  // Unsigned, since a signed char would make UTF-8 bytes from 0x80 up negative and so less than
  // 32.
  for (unsigned char byte : toUtf8(all)) {
    EXPECT_FALSE(byte < 32 || byte == 127) << "byte " << static_cast<int>(byte);
  }
}

TEST(Cp437, Utf8EncodingLengths) {
  // One, two, three and four bytes in turn, all appended to the same string.
  std::string out;
  appendUtf8(out, U'A');
  appendUtf8(out, 0x00E9);
  appendUtf8(out, 0x2500);
  appendUtf8(out, 0x1F600);
  EXPECT_EQ(out, "A\xC3\xA9\xE2\x94\x80\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace meridux
