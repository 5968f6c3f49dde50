/*
 * Checks the message helpers with tables of input and wanted text: replaced characters, file names
 * without directories, and the length limit.
 */
#include "books/message_text.h"

#include <gtest/gtest.h>

namespace meridux {
namespace {

TEST(MessageText, NamesAsMessagesShowThem) {
  const struct {
    std::string_view text;
    std::string printable;
    std::string ascii;
  } cases[] = {
      {"REG.HOM", "REG.HOM", "REG.HOM"},
      {"a\tb\nc\rd", "a?b?c?d", "a?b?c?d"},
      {"\x1b[2J\x7f", "?[2J?", "?[2J?"},
      {"caf\xc3\xa9 \x82", "caf\xc3\xa9 \x82", "caf?? ?"},
      {std::string_view("a\0b", 3), "a?b", "a?b"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(printable(c.text), c.printable) << c.printable;
    EXPECT_EQ(asciiOnly(c.text), c.ascii) << c.ascii;
  }
}

TEST(MessageText, TheFilesOwnName) {
  EXPECT_EQ(baseName("REG.HOM"), "REG.HOM");
  EXPECT_EQ(baseName("/home/me/books/REG.HOM"), "REG.HOM");
  EXPECT_EQ(baseName("books/"), "");
  EXPECT_EQ(reasonText(ErrorCondition(ErrorCode::DiskFull)), "Disk full");
}

// Input a message echoes is cut at a readable length, never inside a
// character.
TEST(MessageText, CitedInputIsCut) {
  // Exactly the limit passes uncut, and one more character brings the dots. After 47 letters, the
  // 48th character takes two bytes and must be kept whole.
  const std::string fortyEight(kCitedCharacters, '9');
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"12.5x", "\"12.5x\""},
      {fortyEight, "\"" + fortyEight + "\""},
      {fortyEight + "1", "\"" + fortyEight + "...\""},
      {std::string(100000, '1'), "\"" + std::string(48, '1') + "...\""},
      {std::string(47, 'a') + "\xc3\xa9\xc3\xa9", "\"" + std::string(47, 'a') + "\xc3\xa9...\""},
      {"a\x1b[2Jb", "\"a?[2Jb\""},
      {"", "\"\""},
  };
  for (const auto& [text, wanted] : cases) {
    EXPECT_EQ(cited(text), wanted) << text.substr(0, 60);
  }
}

}  // namespace
}  // namespace meridux
