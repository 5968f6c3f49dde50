// The rules' patterns are matched against text folded once, not by glibc's
// REG_ICASE, which upper-cases the whole text again for every pattern. Held
// against REG_ICASE itself: each pattern must match the texts it matched,
// and fail to compile where it failed.
#include "books/statement/csv_regex.h"

#include <gtest/gtest.h>
#include <regex.h>

#include <locale.h>

#include <optional>
#include <string>
#include <vector>

#include "books/bad_input.h"
#include "books/statement/csv_text.h"

namespace meridux::statement::csv {
namespace {

// Whether glibc's case-insensitive match in C.UTF-8 finds the pattern in
// the text; nothing when it cannot compile the pattern.
std::optional<bool> icaseMatch(const std::string& pattern, const std::string& text) {
  const locale_t previous = uselocale(utf8Locale());
  regex_t regex{};
  std::optional<bool> found;
  if (regcomp(&regex, pattern.c_str(), REG_EXTENDED | REG_ICASE | REG_NOSUB) == 0) {
    found = regexec(&regex, text.c_str(), 0, nullptr, 0) == 0;
    regfree(&regex);
  }
  uselocale(previous);
  return found;
}

// Letters whose upper case is longer or shorter in UTF-8 (dotless i, long
// s, turned a), a title case letter, final sigma, a byte that is no UTF-8,
// and letters that stay as they are (sharp s, CJK).
const std::vector<std::string> kTexts = {
    "",
    "foo bar",
    "FOO BAR",
    "Foo,Bar Baz,5",
    "foobar",
    "fbar",
    "fooobar",
    "fooo bar",
    "café",
    "CAFÉ",
    "Café Müller",
    "CAFE MULLER",
    "caféx",
    "ÉCOLE",
    "école_x",
    "xécole",
    "στάση ΣΤΆΣΗ",
    "ΟΔΟΣ",
    "οδος",
    "продукты",
    "ПРОДУКТЫ",
    "ıi",
    "II",
    "ſs",
    "SS",
    "ɐ",
    "Ɐ",
    "ǅ ǆ Ǆ",
    "straße",
    "STRASSE",
    "東京",
    "a\xE9z",
    "A\xC9Z",
    "\xC3",
    "[b]",
    "a]b",
    "x_y 42",
    "-12.50",
    "tab\there",
    // what regexec reads ends at a NUL; text after a byte that is no UTF-8
    std::string("bar\0foo", 7),
    "\xC3"
    "foo café",
    "caf\xC3\xA9 \xE9"
    "cole",
};

const std::vector<std::string> kPatterns = {
    // literals and anchors
    "foo",
    "FOO",
    "Foo",
    "^foo",
    "bar$",
    "^foo bar$",
    "o b",
    "",
    "^$",
    "^",
    "$",
    "foo$",
    "^bar$",
    // alternation and groups
    "foo|baz",
    "^(foo|bar)",
    "(FOO|x)+ ",
    "a|b|c",
    "foo|",
    "|foo",
    "^foo|bar$",
    "x|^$",
    "café|^foo",
    "^école|müller$",
    // dots, quantifiers and intervals
    "caf.",
    "^caf.$",
    "f.*r",
    "o{2}",
    "o{1,2}b",
    "c?af",
    "x+",
    // text that every match holds, found before the expression runs:
    // under a quantifier, in a group or a list, across alternatives
    "o.*r",
    "^fo[o] b",
    "fo+bar",
    "fo*bar",
    "foo?bar",
    "f(oo|x)bar",
    "(foo)?bar",
    "o{2}b",
    "fo{0,3}bar",
    "o{,2}bar",
    "x{y}|foo.",
    "ba[rz]|^f.o",
    "caf.|müll.r",
    "x|f.o",
    "\\bbar|baz\\b",
    "café.*\\bb",
    "[]x]oo.",
    "[[:alpha:]]oo b.r",
    "(a|b)c|f.o",
    "ı.|s.s",
    "s+s|.i",
    "foo.)",
    // word boundaries, which stay as written whatever case
    "\\bbar\\b",
    "\\Bar",
    "\\<baz",
    "oo\\>",
    "\\bcafé\\b",
    "\\bécole",
    "\\Bécole",
    // escaped characters
    "\\.",
    "12\\.50",
    "\\é",
    "\\É",
    "\\[b\\]",
    "\\$",
    // brackets: ranges, negation, a literal ], a backslash in a list
    "[a-z]",
    "[A-Z]",
    "^[a-z ]+$",
    "[^a-z]",
    "[a-Z]",
    "[Z-a]",
    "[]a]",
    "[^]a]b",
    "[\\b]",
    "[é]",
    "[É]",
    "[^é]",
    "[à-ÿ]",
    "[а-я]+",
    "[ı]",
    "[ſ]",
    "[ɐ]",
    // classes, equivalence classes and collating symbols
    "[[:lower:]]",
    "[[:upper:]]",
    "^[[:upper:]]+$",
    "[^[:lower:]]",
    "[[:alpha:][:digit:]]",
    "[[:digit:]]",
    "[[:space:]]",
    "[[:punct:]]",
    "[[:alnum:]_]+",
    "[[:LOWER:]]",
    "[[:nope:]]",
    "[[=a=]]",
    "[[=A=]]",
    "[[=é=]]",
    "[[.a.]]",
    "[[.-.]]",
    "[[:lower:]",
    // letters outside ASCII
    "café",
    "CAFÉ",
    "müller",
    "école",
    "στάση",
    "ΣΤΆΣΗ",
    "οδος",
    "ΟΔΟΣ",
    "продукты",
    "ı",
    "I",
    "ſ",
    "s",
    "ɐ",
    "ǆ",
    "Ǆ",
    "ß",
    "東京",
    "\xE9",
    "\xC9",
    "\xC3",
    "\xC3"
    "foo",
    "é$",
    "^é",
    "a.z",
    // what glibc refuses
    "foo(",
    "(",
    "a{2",
    "[",
};

TEST(RulesRegexTest, MatchesWhatCaseInsensitiveGlibcMatches) {
  for (const std::string& pattern : kPatterns) {
    const std::optional<bool> compiles = icaseMatch(pattern, "");
    std::optional<RulesRegex> regex;
    try {
      regex.emplace(pattern);
    } catch (const BadInput& e) {
      EXPECT_FALSE(compiles.has_value()) << "\"" << pattern << "\" refused: " << e.what();
      continue;
    }
    ASSERT_TRUE(compiles.has_value()) << "\"" << pattern << "\" compiled, which glibc refuses";
    for (const std::string& text : kTexts) {
      const bool expected = *icaseMatch(pattern, text);
      EXPECT_EQ(regex->matches(text), expected) << "\"" << pattern << "\" in \"" << text << "\"";
      EXPECT_EQ(regex->matches(FoldedText(text)), expected)
          << "\"" << pattern << "\" in \"" << text << "\", folded first";
    }
  }
}

// One folded text serves every pattern, and folding it again changes
// nothing; a pattern never sees the text as the caller wrote it.
TEST(RulesRegexTest, AFoldedTextServesEveryPattern) {
  const FoldedText record("2024-01-04,Café Müller Zürich,-75.60");
  EXPECT_EQ(record.text(), "2024-01-04,CAFÉ MÜLLER ZÜRICH,-75.60");
  EXPECT_EQ(FoldedText(record.text()).text(), record.text());
  const std::vector<std::pair<std::string, bool>> patterns = {
      {"café", true},        {"^2024-01-04,café", true}, {"zürich,-", true}, {"\\bmüller\\b", true},
      {"[[:lower:]]", true}, {"^[^[:lower:]]*$", false}, {"muller", false},  {"-75\\.60$", true},
  };
  for (const auto& [pattern, expected] : patterns) {
    EXPECT_EQ(RulesRegex(pattern).matches(record), expected) << pattern;
  }
}

}  // namespace
}  // namespace meridux::statement::csv
