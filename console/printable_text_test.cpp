#include "console/printable_text.h"

#include <gtest/gtest.h>

namespace meridux {
namespace {

// The control bytes 0-31 and DEL become "?"; every other byte, the 8-bit
// ones included (UTF-8, code page 437, 0x9B which some terminals take for
// CSI), stays, in place in a longer text too.
TEST(PrintableText, EveryByte) {
  std::string all;
  std::string shown;
  for (int code = 0; code <= 255; ++code) {
    const char byte = static_cast<char>(code);
    const bool control = code < 0x20 || code == 0x7F;
    EXPECT_EQ(isControlByte(byte), control) << code;
    EXPECT_EQ(printable(std::string(1, byte)), control ? "?" : std::string(1, byte)) << code;
    all += byte;
    shown += control ? '?' : byte;
  }
  EXPECT_EQ(printable(all), shown);
  EXPECT_EQ(printable(""), "");
}

}  // namespace
}  // namespace meridux
