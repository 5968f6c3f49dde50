#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace meridux::statement::csv {

// UTF-8 text with its letters upper-cased as a case-insensitive match sees
// them (invalid bytes kept as they are). A record is folded once, and every
// pattern is matched against the folded text, instead of each pattern
// upper-casing the whole record again.
class FoldedText {
 public:
  explicit FoldedText(std::string_view text);
  const std::string& text() const { return folded_; }
  bool isAscii() const { return ascii_; }
  bool isUtf8() const { return utf8_; }

 private:
  std::string folded_;
  bool ascii_ = true;
  bool utf8_ = true;
};

// A case-insensitive POSIX extended regular expression with GNU word
// boundaries (\b \B \< \>), matched anywhere in UTF-8 text, as hledger's
// rules use them. GNU extensions that hledger's regular expressions lack
// (\w, \s, back references, a quantifier after a quantifier) are refused
// rather than given another meaning.
class RulesRegex {
 public:
  // Throws BadInput with the reason when the pattern cannot be used.
  explicit RulesRegex(std::string pattern);

  bool matches(const FoldedText& text) const;
  bool matches(std::string_view text) const { return matches(FoldedText(text)); }
  const std::string& pattern() const { return pattern_; }

 private:
  struct Compiled;
  std::string pattern_;
  std::shared_ptr<const Compiled> compiled_;
};

}  // namespace meridux::statement::csv
