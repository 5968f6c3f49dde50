/*
 * Checks the reading of text and number items, and the writing of lines, against tables of exact
 * bytes and against a second reader. Each table case reads its listed items in order and then
 * demands InputPastEndOfFile, so a separator left behind shows up. itemByteByByte restates the
 * text rules, and a test with generated files runs it beside readTextItem, comparing the items and
 * the positions after them. The remaining tests mix both kinds of item in one file and fix the
 * bytes that the line writers append.
 */
#include "datafile/text_items.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "console/error_code.h"
#include "tests/support/raised_by.h"

namespace meridux {
namespace {

using namespace std::string_literals;

using testing::raisedBy;

struct TextCase {
  const char* what;
  // A std::string rather than a C string, so that a case can hold a byte of value 0: "a\0b\r\n"s
  // keeps all five bytes.
  std::string bytes;
  std::vector<std::string> items;  // read one after another; then the file is at its end
};

TEST(TextItemTest, ReadsItemsByTheRules) {
  const TextCase cases[] = {
      {"lines", "abc\r\ndef\r\n", {"abc", "def"}},
      {"a comma ends an item", "a,b\r\n", {"a", "b"}},
      {"quoted: commas and line ends belong to it", "\"x, y\r\nz\"\r\nnext", {"x, y\r\nz", "next"}},
      {"blanks then a comma after the closing quote", "\"q\"   ,r\r\n", {"q", "r"}},
      {"other text after the closing quote begins the next item", "\"q\"r\r\n", {"q", "r"}},
      {"blanks before the quote are skipped", "   \"  kept  \"\r\n", {"  kept  "}},
      {"a tab before the quote makes it plain text", "\t\"q\"\r\n", {"\"q\""}},
      {"leading blanks and tabs, trailing blanks go", "  \t a b  \r\n", {"a b"}},
      {"a trailing tab stays", "x\t \r\n", {"x\t"}},
      {"a quote inside plain text is kept", "O\"BRIEN\r\n", {"O\"BRIEN"}},
      {"an unclosed quote runs to the end", "\"abc", {"abc"}},
      {"empty line and line of blanks", "\r\n   \r\nx", {"", "", "x"}},
      {"bytes of value 0 are dropped", "a\0b\r\n"s, {"ab"}},
      {"Ctrl-Z ends the file",
       "a\r\n\x1a"
       "b\r\n",
       {"a"}},
      {"Ctrl-Z inside an item",
       "ab\x1a"
       "cd",
       {"ab"}},
      {"a carriage return alone ends an item", "a\rb", {"a", "b"}},
      {"a line feed alone ends an item", "a\nb\n", {"a", "b"}},
      {"a carriage return right after it is dropped", "a\n\rb", {"a", "b"}},
      {"mixed line ends", "a\r\nb\nc", {"a", "b", "c"}},
      {"a line feed after CR LF is an empty line", "a\r\n\nb", {"a", "", "b"}},
      {"a line feed inside quotes belongs to the item", "\"a\nb\"\nc", {"a\nb", "c"}},
      {"a quoted item ended by a line feed", "\"a\"  \nb", {"a", "b"}},
      {"any length", std::string(1000, 'x') + "\r\n", {std::string(1000, 'x')}},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.what);
    ItemReader in(c.bytes);
    for (const std::string& expected : c.items) {
      EXPECT_EQ(readTextItem(in), expected);
    }
    // The last item must take its whole separator: had "def\r\n" left its line feed behind, this
    // read would return an empty item and raise nothing.
    EXPECT_EQ(raisedBy([&] { readTextItem(in); }), ErrorCode::InputPastEndOfFile);
  }
}

// The rules read one byte at a time, as they are stated: the reader above
// takes whole runs of bytes at once and must end every item where this does.
std::string itemByteByByte(ItemReader& in) {
  // Blanks go before the end is tested, so a file of blanks alone raises instead of giving an
  // empty item. Tabs stay, which is why a quote after a tab is plain text.
  while (in.peek() == ' ') {
    in.get();
  }
  if (in.atEnd()) {
    raise(ErrorCode::InputPastEndOfFile);
  }
  // Takes at most one separator: a comma, a CR or LF, or a pair of the two in either order.
  // "\r\n\n" is a pair and then a lone line feed, which gives an empty item. Any other byte stays
  // for the next item, like the r after "q".
  const auto separator = [&] {
    const int c = in.peek();
    if (c == ',') {
      in.get();
    } else if (c == '\r' || c == '\n') {
      in.get();
      if (in.peek() == (c == '\r' ? '\n' : '\r')) {
        in.get();
      }
    }
  };
  std::string item;
  if (in.peek() == '"') {
    in.get();
    // A byte of value 0 is kept inside quotes; only the plain text loop below drops it.
    while (!in.atEnd() && in.peek() != '"') {
      item.push_back(static_cast<char>(in.get()));
    }
    // Takes the closing quote. After an unclosed one the file is at its end, where get returns -1
    // and does not move.
    in.get();
    while (in.peek() == ' ') {
      in.get();
    }
    separator();
    return item;
  }
  while (!in.atEnd() && in.peek() != ',' && in.peek() != '\r' && in.peek() != '\n') {
    const int c = in.get();
    if (c != 0) {
      item.push_back(static_cast<char>(c));
    }
  }
  separator();
  // Trimming comes after the zeros are dropped and is uneven: blanks and tabs go in front, blanks
  // alone behind. From "\t a b  " first stops at 2 and last at 5, which leaves "a b".
  std::size_t first = 0;
  while (first < item.size() && (item[first] == ' ' || item[first] == '\t')) {
    ++first;
  }
  std::size_t last = item.size();
  while (last > first && item[last - 1] == ' ') {
    --last;
  }
  return item.substr(first, last - first);
}

TEST(TextItemTest, EndsEveryItemWhereTheByteRulesEndIt) {
  // Few kinds of byte, so that quotes, blanks, separators and zeros meet in
  // every order.
  const std::string alphabet = " \t,\r\n\"\0ab"s;
  // A fixed seed, so a failing file comes up again on the next run.
  std::mt19937 random(0x17e55);
  for (int file = 0; file < 20000; ++file) {
    std::string bytes(std::uniform_int_distribution<std::size_t>(0, 24)(random), ' ');
    for (char& c : bytes) {
      c = alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
    }
    ItemReader fast(bytes);
    ItemReader stated(bytes);
    // Ends because every item read takes at least one byte, so the file runs out.
    while (true) {
      // Turns the raise at the end of the file into nullopt, so that the end can be compared like
      // any other outcome.
      const auto expected = [&]() -> std::optional<std::string> {
        try {
          return itemByteByByte(stated);
        } catch (const ErrorCondition&) {
          return std::nullopt;
        }
      }();
      if (!expected) {
        ASSERT_EQ(raisedBy([&] { readTextItem(fast); }), ErrorCode::InputPastEndOfFile);
        break;
      }
      ASSERT_EQ(readTextItem(fast), *expected) << ::testing::PrintToString(bytes);
      // Equal items are not enough: a reader that stops between CR and LF has returned the right
      // text but would give a false empty item next.
      ASSERT_EQ(fast.position(), stated.position()) << ::testing::PrintToString(bytes);
    }
  }
}

TEST(TextItemTest, NothingButBlanksLeftIsInputPastEndOfFile) {
  // The literal is split after \x1a because a, b and c are hexadecimal digits and would be read as
  // part of the escape.
  for (const std::string& bytes : {""s, "   "s,
                                   "\x1a"
                                   "abc"s}) {
    ItemReader in(bytes);
    EXPECT_EQ(raisedBy([&] { readTextItem(in); }), ErrorCode::InputPastEndOfFile);
    // A fresh reader, since the failed text read may already have stepped over the blanks.
    ItemReader numbers(bytes);
    EXPECT_EQ(raisedBy([&] { readNumberItem(numbers); }), ErrorCode::InputPastEndOfFile);
  }
}

struct NumberCase {
  const char* what;
  std::string bytes;
  std::vector<float> values;
};

TEST(NumberItemTest, ReadsNumbersByTheRules) {
  const NumberCase cases[] = {
      {"print form", " 1234.56 \r\n", {1234.56f}},
      {"negative", "-20.75 \r\n", {-20.75f}},
      {"the number at the start of the item", "12abc\r\n", {12.0f}},
      {"an item that does not begin with a number is 0", "abc\r\n$5\r\n", {0.0f, 0.0f}},
      {"quotes mean nothing", "\"5\"\r\n", {0.0f}},
      {"a comma ends it", "1,2\r\n", {1.0f, 2.0f}},
      {"a blank ends it", "1 2\r\n", {1.0f, 2.0f}},
      {"hexadecimal", "&H10\r\n", {16.0f}},
      {"an empty line is 0", "\r\n5", {0.0f, 5.0f}},
      {"line feeds alone", "7\n8\n", {7.0f, 8.0f}},
      {"a last line with no line end", " 3 \r\n 4 ", {3.0f, 4.0f}},
      {"bytes after Ctrl-Z are not there", " 9 \r\n\x1a 10 \r\n", {9.0f}},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.what);
    ItemReader in(c.bytes);
    for (float expected : c.values) {
      // Compared exactly, so the expected values are float literals: 1234.56f is not equal to the
      // double 1234.56.
      EXPECT_EQ(readNumberItem(in), expected);
    }
    EXPECT_EQ(raisedBy([&] { readNumberItem(in); }), ErrorCode::InputPastEndOfFile);
  }
}

TEST(NumberItemTest, BeyondSinglePrecisionIsOverflow) {
  // 1E50 is far above the largest single precision value, about 3.4E38.
  ItemReader in(" 1E50 \r\n");
  EXPECT_EQ(raisedBy([&] { readNumberItem(in); }), ErrorCode::Overflow);
}

TEST(TextItemTest, TextAndNumberItemsShareTheFile) {
  // The head of a data file: a text line, then number lines.
  ItemReader in("01-15-1990\r\n 1234.56 \r\n 102 \r\n 7 \r\n 2 \r\nREC\r\n");
  EXPECT_EQ(readTextItem(in), "01-15-1990");
  EXPECT_EQ(readNumberItem(in), 1234.56f);
  EXPECT_EQ(readNumberItem(in), 102.0f);
  EXPECT_EQ(readNumberItem(in), 7.0f);
  EXPECT_EQ(readNumberItem(in), 2.0f);
  // Reads "REC" only if the number item before it took its trailing blank and CR LF; otherwise an
  // empty item would come first.
  EXPECT_EQ(readTextItem(in), "REC");
  EXPECT_TRUE(in.atEnd());
}

TEST(ItemLineTest, LinesEndWithCarriageReturnAndLineFeed) {
  std::string out;
  writeTextLine(out, "01-15-1990");
  writeTextLine(out, "");
  writeNumberLine(out, 1234.56f);
  writeNumberLine(out, -20.75f);
  writeNumberLine(out, 0.0f);
  writeNumberLine(out, 900.0f);
  // In print form a number that is not negative has a blank where the minus sign would stand, and
  // a blank follows each number. An empty text still makes a line.
  EXPECT_EQ(out, "01-15-1990\r\n\r\n 1234.56 \r\n-20.75 \r\n 0 \r\n 900 \r\n");
}

}  // namespace
}  // namespace meridux
