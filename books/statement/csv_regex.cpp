#include "books/statement/csv_regex.h"

#include <regex.h>

#include "books/bad_input.h"
#include "books/statement/csv_text.h"

namespace meridux::statement::csv {

namespace {

// Runs f with the UTF-8 locale as this thread's locale, so that "." is a
// character, not a byte, and case is Unicode's.
template <typename F>
auto inUtf8Locale(F f) {
  const locale_t previous = uselocale(utf8Locale());
  struct Restore {
    locale_t previous;
    ~Restore() { uselocale(previous); }
  } restore{previous};
  return f();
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

}  // namespace

struct RulesRegex::Compiled {
  regex_t regex{};
  ~Compiled() { regfree(&regex); }
};

RulesRegex::RulesRegex(std::string pattern) : pattern_(std::move(pattern)) {
  const PatternShape shape = shapeOf(pattern_);
  if (!shape.unsupported.empty()) {
    throw BadInput(shape.unsupported);
  }
  auto compiled = std::make_shared<Compiled>();
  const auto compile = [&](const std::string& p) {
    return inUtf8Locale(
        [&] { return regcomp(&compiled->regex, p.c_str(), REG_EXTENDED | REG_ICASE | REG_NOSUB); });
  };
  // Matched anywhere, glibc tries the pattern from every place in the text,
  // in time that grows with its square; "^.*(P)" matches where P matches
  // anywhere, in one pass. A pattern whose groups do not pair is left as
  // it is, as is one that only compiles as it is.
  int status = shape.groupsBalanced ? compile("^.*(" + pattern_ + ")") : REG_BADPAT;
  if (status != 0) {
    status = compile(pattern_);
  }
  if (status != 0) {
    char message[256];
    regerror(status, &compiled->regex, message, sizeof message);
    // A failed regcomp leaves nothing to free.
    compiled->regex = regex_t{};
    throw BadInput(std::string("this regular expression cannot be compiled (") + message + ")");
  }
  compiled_ = std::move(compiled);
}

bool RulesRegex::matches(std::string_view text) const {
  const std::string subject(text);
  return inUtf8Locale(
      [&] { return regexec(&compiled_->regex, subject.c_str(), 0, nullptr, 0) == 0; });
}

}  // namespace meridux::statement::csv
