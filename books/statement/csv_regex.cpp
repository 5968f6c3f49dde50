#include "books/statement/csv_regex.h"

#include <regex.h>
#include <wchar.h>
#include <wctype.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <vector>

#include "books/bad_input.h"
#include "books/statement/csv_text.h"

namespace meridux::statement::csv {

namespace {

locale_t cLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) {
    throw BadInput("the C locale is not available");
  }
  return locale;
}

// Runs f with the locale as this thread's locale: the UTF-8 one, so that
// "." is a character, not a byte, and case is Unicode's; or C, where a
// pattern of ASCII characters runs on ASCII text byte by byte.
template <typename F>
auto inLocale(locale_t locale, F f) {
  const locale_t previous = uselocale(locale);
  struct Restore {
    locale_t previous;
    ~Restore() { uselocale(previous); }
  } restore{previous};
  return f();
}

template <typename F>
auto inUtf8Locale(F f) {
  return inLocale(utf8Locale(), f);
}

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool isQuantifier(char c) {
  return c == '*' || c == '+' || c == '?';
}

struct PatternShape {
  std::string unsupported;     // why hledger would read the pattern otherwise, or empty
  bool groupsBalanced = true;  // every "(" closed by its ")", outside brackets
};

PatternShape shapeOf(std::string_view p) {
  PatternShape shape;
  int depth = 0;
  bool inBracket = false;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const char c = p[i];
    if (inBracket) {
      // "[]" and "[^]" hold a literal "]"; "[:alpha:]" and the like end at ":]".
      if (c == '[' && i + 1 < p.size() && (p[i + 1] == ':' || p[i + 1] == '.' || p[i + 1] == '=')) {
        const auto end = p.find(std::string{p[i + 1], ']'}, i + 2);
        if (end != std::string_view::npos) {
          i = end + 1;
        }
      } else if (c == ']') {
        inBracket = false;
      }
      continue;
    }
    if (c == '[') {
      inBracket = true;
      if (i + 1 < p.size() && p[i + 1] == '^') {
        ++i;
      }
      if (i + 1 < p.size() && p[i + 1] == ']') {
        ++i;
      }
      continue;
    }
    if (c == '\\' && i + 1 < p.size()) {
      const char e = p[++i];
      const bool letterOrDigit =
          (e >= 'a' && e <= 'z') || (e >= 'A' && e <= 'Z') || (e >= '0' && e <= '9');
      if ((letterOrDigit && e != 'b' && e != 'B') || e == '`' || e == '\'') {
        shape.unsupported = std::string("\\") + e + " is not supported";
        return shape;
      }
      continue;
    }
    depth += c == '(' ? 1 : c == ')' ? -1 : 0;
    shape.groupsBalanced = shape.groupsBalanced && depth >= 0;
    const bool quantifierEnds = isQuantifier(c) || c == '}';
    if (quantifierEnds && i + 1 < p.size() && (isQuantifier(p[i + 1]) || p[i + 1] == '{')) {
      shape.unsupported = "a quantifier after a quantifier is not supported";
      return shape;
    }
  }
  shape.groupsBalanced = shape.groupsBalanced && depth == 0 && !inBracket;
  return shape;
}

// Appends the character at i of text upper-cased, as glibc's REG_ICASE reads
// it: a byte that starts no valid UTF-8 character is kept as it is. Advances
// i past what it read. Only in the UTF-8 locale.
void appendUpper(std::string& out, std::string_view text, std::size_t& i) {
  const char c = text[i];
  if (static_cast<unsigned char>(c) < 0x80) {
    out += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    ++i;
    return;
  }
  wchar_t wc = 0;
  std::mbstate_t state{};
  const std::size_t length = mbrtowc(&wc, text.data() + i, text.size() - i, &state);
  if (length == 0 || length == static_cast<std::size_t>(-1) ||
      length == static_cast<std::size_t>(-2)) {
    out += c;
    ++i;
    return;
  }
  char upper[MB_LEN_MAX];
  state = std::mbstate_t{};
  const std::size_t written =
      wcrtomb(upper, static_cast<wchar_t>(towupper(static_cast<wint_t>(wc))), &state);
  if (written == static_cast<std::size_t>(-1)) {
    out.append(text.substr(i, length));
  } else {
    out.append(upper, written);
  }
  i += length;
}

// The pattern as REG_ICASE compiles it, for a match of folded text without
// REG_ICASE: its characters upper-cased but for an escaped ASCII character
// (\b is not \B) and a class name ([:digit:]), which glibc reads as written;
// [:lower:] and [:upper:], which take either case, are [:alpha:].
std::string foldedPattern(std::string_view p) {
  std::string out;
  bool inBracket = false;
  std::size_t i = 0;
  while (i < p.size()) {
    const char c = p[i];
    if (inBracket && c == '[' && i + 1 < p.size() && p[i + 1] == ':') {
      const auto end = p.find(":]", i + 2);
      if (end != std::string_view::npos) {
        const std::string_view name = p.substr(i + 2, end - i - 2);
        out += "[:";
        out += name == "lower" || name == "upper" ? "alpha" : name;
        out += ":]";
        i = end + 2;
        continue;
      }
    } else if (inBracket && c == ']') {
      inBracket = false;
    } else if (!inBracket && c == '[') {
      // "[]" and "[^]" hold a literal "]".
      inBracket = true;
      out += c;
      ++i;
      if (i < p.size() && p[i] == '^') {
        out += p[i++];
      }
      if (i < p.size() && p[i] == ']') {
        out += p[i++];
      }
      continue;
    } else if (!inBracket && c == '\\' && i + 1 < p.size() &&
               static_cast<unsigned char>(p[i + 1]) < 0x80) {
      out += p.substr(i, 2);
      i += 2;
      continue;
    }
    appendUpper(out, p, i);
  }
  return out;
}

// One alternative of a pattern that is nothing but text, "^" before it or
// "$" after it: "trader joe", "^payroll", "service fee$".
struct Literal {
  std::string text;
  bool atStart = false;
  bool atEnd = false;

  bool foundIn(std::string_view t) const {
    if (atStart && atEnd) {
      return t == text;
    }
    if (atStart) {
      return t.starts_with(text);
    }
    return atEnd ? t.ends_with(text) : t.find(text) != std::string_view::npos;
  }
};

// The alternatives of a folded pattern when each is a Literal; nothing when
// any holds a character with a meaning of its own in a regular expression.
std::optional<std::vector<Literal>> literalAlternatives(std::string_view p) {
  std::vector<Literal> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t bar = std::min(p.find('|', start), p.size());
    std::string_view part = p.substr(start, bar - start);
    Literal literal;
    if (part.starts_with('^')) {
      literal.atStart = true;
      part.remove_prefix(1);
    }
    if (part.ends_with('$')) {
      literal.atEnd = true;
      part.remove_suffix(1);
    }
    if (part.find_first_of("\\.[]()*+?{}|^$") != std::string_view::npos) {
      return std::nullopt;
    }
    literal.text = std::string(part);
    out.push_back(std::move(literal));
    if (bar == p.size()) {
      return out;
    }
    start = bar + 1;
  }
}

// For each top-level alternative of a folded pattern, runs of ASCII
// characters that every match of that alternative holds: outside brackets
// and groups, not escaped, and not under a quantifier. A text that holds
// every run of no alternative cannot match, and is told so without glibc,
// which would read it as wide characters. Nothing when some alternative has
// no run, or the groups do not pair (a stray ")" may then be read as text).
std::optional<std::vector<std::vector<std::string>>> requiredRuns(std::string_view p) {
  std::vector<std::vector<std::string>> alternatives(1);
  std::string run;
  const auto endRun = [&] {
    if (!run.empty()) {
      alternatives.back().push_back(std::move(run));
      run.clear();
    }
  };
  int depth = 0;
  std::size_t i = 0;
  while (i < p.size()) {
    const char c = p[i];
    if (c == '[') {
      // Skipped to its "]": "[]" and "[^]" hold a literal "]"; "[:alpha:]"
      // and the like end at ":]".
      endRun();
      ++i;
      if (i < p.size() && p[i] == '^') {
        ++i;
      }
      if (i < p.size() && p[i] == ']') {
        ++i;
      }
      while (i < p.size() && p[i] != ']') {
        if (p[i] == '[' && i + 1 < p.size() &&
            (p[i + 1] == ':' || p[i + 1] == '.' || p[i + 1] == '=')) {
          const auto end = p.find(std::string{p[i + 1], ']'}, i + 2);
          if (end != std::string_view::npos) {
            i = end + 2;
            continue;
          }
        }
        ++i;
      }
      if (i == p.size()) {
        return std::nullopt;
      }
      ++i;
      continue;
    }
    if (c == '\\') {
      endRun();
      i += 2;
      continue;
    }
    if (isQuantifier(c) || c == '{' || c == '}') {
      // The character before a quantifier may be missing or repeated.
      if (!run.empty()) {
        run.pop_back();
      }
      endRun();
      if (c == '{') {
        // An interval's bounds are skipped; anything else between the
        // braces may be read as text or refused, so no runs are taken.
        const auto end = p.find('}', i);
        if (end == std::string_view::npos ||
            p.substr(i + 1, end - i - 1).find_first_not_of("0123456789,") !=
                std::string_view::npos) {
          return std::nullopt;
        }
        i = end;
      }
    } else if (c == '(' || c == ')') {
      endRun();
      depth += c == '(' ? 1 : -1;
      if (depth < 0) {
        return std::nullopt;
      }
    } else if (depth == 0 && c == '|') {
      endRun();
      alternatives.emplace_back();
    } else if (depth == 0 && static_cast<unsigned char>(c) < 0x80 && c != '.' && c != '^' &&
               c != '$') {
      run += c;
    } else {
      endRun();
    }
    ++i;
  }
  endRun();
  if (depth != 0 || std::any_of(alternatives.begin(), alternatives.end(),
                                [](const auto& runs) { return runs.empty(); })) {
    return std::nullopt;
  }
  return alternatives;
}

}  // namespace

FoldedText::FoldedText(std::string_view text) {
  // ASCII letters are upper-cased here in place; the locale is taken only
  // from the first character outside ASCII on.
  folded_.assign(text);
  std::size_t i = 0;
  for (; i < folded_.size() && static_cast<unsigned char>(folded_[i]) < 0x80; ++i) {
    if (folded_[i] >= 'a' && folded_[i] <= 'z') {
      folded_[i] = static_cast<char>(folded_[i] - 'a' + 'A');
    }
  }
  if (i == folded_.size()) {
    return;
  }
  folded_.resize(i);
  inUtf8Locale([&] {
    while (i < text.size()) {
      appendUpper(folded_, text, i);
    }
    return 0;
  });
  ascii_ = csv::isAscii(folded_);
  utf8_ = invalidUtf8At(folded_) == std::string::npos;
}

// The pattern compiled in C.UTF-8, and for a pattern of ASCII characters
// also in C: on ASCII text both find the same, and the second without
// reading the text as wide characters.
//
// A pattern of literal alternatives is also kept as its texts, and found by
// searching the folded text's bytes: glibc matches such a pattern byte for
// byte, bytes that are no UTF-8 included (the tests hold this against
// REG_ICASE), and the search reads a record once instead of as wide
// characters.
struct RulesRegex::Compiled {
  regex_t utf8{};
  // As written, for text with bytes that are no UTF-8: there "^.*(P)" stops
  // at the first such byte, which "." does not match, where glibc's own
  // search steps over it.
  regex_t utf8AsWritten{};
  bool hasAsWritten = false;
  regex_t bytes{};
  bool hasBytes = false;
  std::optional<std::vector<Literal>> literals;
  std::optional<std::vector<std::vector<std::string>>> required;
  ~Compiled() {
    regfree(&utf8);
    if (hasAsWritten) {
      regfree(&utf8AsWritten);
    }
    if (hasBytes) {
      regfree(&bytes);
    }
  }
};

RulesRegex::RulesRegex(std::string pattern) : pattern_(std::move(pattern)) {
  const PatternShape shape = shapeOf(pattern_);
  if (!shape.unsupported.empty()) {
    throw BadInput(shape.unsupported);
  }
  auto compiled = std::make_shared<Compiled>();
  const std::string folded = inUtf8Locale([&] { return foldedPattern(pattern_); });
  const auto compile = [&](const std::string& p) {
    return inUtf8Locale(
        [&] { return regcomp(&compiled->utf8, p.c_str(), REG_EXTENDED | REG_NOSUB); });
  };
  // Matched anywhere, glibc tries the pattern from every place in the text,
  // in time that grows with its square; "^.*(P)" matches where P matches
  // anywhere, in one pass. A pattern whose groups do not pair is left as
  // it is, as is one that only compiles as it is.
  std::string compiledAs = "^.*(" + folded + ")";
  int status = shape.groupsBalanced ? compile(compiledAs) : REG_BADPAT;
  if (status != 0) {
    compiledAs = folded;
    status = compile(compiledAs);
  } else {
    compiled->hasAsWritten = inUtf8Locale([&] {
      return regcomp(&compiled->utf8AsWritten, folded.c_str(), REG_EXTENDED | REG_NOSUB) == 0;
    });
  }
  if (status != 0) {
    char message[256];
    regerror(status, &compiled->utf8, message, sizeof message);
    // A failed regcomp leaves nothing to free.
    compiled->utf8 = regex_t{};
    throw BadInput(std::string("this regular expression cannot be compiled (") + message + ")");
  }
  if (isAscii(compiledAs)) {
    compiled->hasBytes = inLocale(cLocale(), [&] {
      return regcomp(&compiled->bytes, compiledAs.c_str(), REG_EXTENDED | REG_NOSUB) == 0;
    });
  }
  // regcomp reads the pattern up to a NUL, as regexec reads the text.
  compiled->literals = literalAlternatives(std::string_view(folded.c_str()));
  if (!compiled->literals) {
    compiled->required = requiredRuns(std::string_view(folded.c_str()));
  }
  compiled_ = std::move(compiled);
}

bool RulesRegex::matches(const FoldedText& text) const {
  if (compiled_->literals) {
    const std::string_view read(text.text().c_str());
    return std::any_of(compiled_->literals->begin(), compiled_->literals->end(),
                       [&](const Literal& l) { return l.foundIn(read); });
  }
  if (compiled_->required) {
    const std::string_view read(text.text().c_str());
    const bool possible = std::any_of(
        compiled_->required->begin(), compiled_->required->end(), [&](const auto& runs) {
          return std::all_of(runs.begin(), runs.end(), [&](const std::string& run) {
            return read.find(run) != std::string_view::npos;
          });
        });
    if (!possible) {
      return false;
    }
  }
  const bool bytes = text.isAscii() && compiled_->hasBytes;
  const bool asWritten = !bytes && !text.isUtf8() && compiled_->hasAsWritten;
  return inLocale(bytes ? cLocale() : utf8Locale(), [&] {
    const regex_t& regex =
        bytes ? compiled_->bytes : (asWritten ? compiled_->utf8AsWritten : compiled_->utf8);
    return regexec(&regex, text.text().c_str(), 0, nullptr, 0) == 0;
  });
}

}  // namespace meridux::statement::csv
