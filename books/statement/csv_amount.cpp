/*
 * Reads an amount with an optional sign, commodity symbol, digit group marks, decimal mark and
 * exponent, adds amounts up by commodity, and tidies stacked signs. A parser object walks the text
 * once with a cursor: it first collects the digits as written, then settles whether a lone mark is
 * a decimal mark, and last works out the value and its decimal places. Bad input is raised as
 * BadInput inside the parser and handed to the caller as error text. Totals are kept within a
 * 64-bit limit, and an addition that would pass it leaves the total as it was.
 */
#include "books/statement/csv_amount.h"

#include <algorithm>
#include <utility>

#include "books/bad_input.h"
#include "books/statement/csv_text.h"

namespace meridux::statement::csv {

namespace {

bool isDecimalMark(char c) {
  return c == '.' || c == ',';
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// A character that cannot be part of an unquoted commodity symbol.
bool endsSymbol(char c) {
  return isDigit(c) || std::string_view("-+.@*;\t\n \"{}=").find(c) != std::string_view::npos;
}

// The number as written, before its value is worked out.
struct RawNumber {
  std::string integerDigits;   // every digit before the decimal mark
  std::string fractionDigits;  // every digit after it
  bool groupMarks = false;     // digit group marks were used
  // One "." or "," between two runs of digits, and no other mark.
  bool ambiguous = false;
  char ambiguousMark = 0;
  std::string afterMark;
};

// The cursor pos_ moves forward past what each step has read and is not reset, so one parser
// serves one text.
class AmountParser {
 public:
  AmountParser(std::string_view text, char decimalMark) : s_(text), decimalMark_(decimalMark) {}

  AmountReading parse() {
    AmountReading out;
    try {
      out.amount = amount();
    } catch (const BadInput& why) {
      out.error = why.what();
    }
    return out;
  }

 private:
  // A sign may stand before the symbol, after it, or both, and two minus signs cancel: "-$-5"
  // gives 5.
  Amount amount() {
    const bool negative1 = sign();
    Amount a;
    bool negative2 = false;
    if (symbolStartsHere()) {
      std::string commodity = symbol();
      pos_ = skipSpaces(s_, pos_);
      negative2 = sign();
      a = number();
      a.commodity = std::move(commodity);
    } else {
      a = number();
      const std::size_t before = pos_;
      pos_ = skipSpaces(s_, pos_);
      if (symbolStartsHere()) {
        a.commodity = symbol();
      } else {
        pos_ = before;
      }
    }
    if (negative1 != negative2) {
      a.quantity = -a.quantity;
    }
    pos_ = skipSpaces(s_, pos_);
    if (pos_ < s_.size()) {
      if (std::string_view("@{[").find(s_[pos_]) != std::string_view::npos) {
        throw BadInput("prices and lot annotations are not supported");
      }
      throw BadInput("unexpected text after the number");
    }
    return a;
  }

  bool sign() {
    if (pos_ < s_.size() && (s_[pos_] == '-' || s_[pos_] == '+')) {
      const bool negative = s_[pos_] == '-';
      pos_ = skipSpaces(s_, pos_ + 1);
      return negative;
    }
    return false;
  }

  bool symbolStartsHere() const {
    // A double quote ends a bare symbol but opens a quoted one, so it is tested first.
    return pos_ < s_.size() && (s_[pos_] == '"' || !endsSymbol(s_[pos_]));
  }

  std::string symbol() {
    const std::size_t start = pos_;
    if (s_[pos_] == '"') {
      // The search also stops at ";" and at a line end, so a quote closed only after one of these
      // is refused, as is an empty pair of quotes.
      const std::size_t end = s_.find_first_of(";\n\"", pos_ + 1);
      if (end == std::string_view::npos || s_[end] != '"' || end == pos_ + 1) {
        throw BadInput("a quoted commodity symbol without its closing quote");
      }
      pos_ = end + 1;
      return std::string(s_.substr(start + 1, end - start - 1));
    }
    while (pos_ < s_.size() && !endsSymbol(s_[pos_])) {
      ++pos_;
    }
    return std::string(s_.substr(start, pos_ - start));
  }

  // May return nothing; a caller that needs a digit checks for that itself.
  std::string_view digits() {
    const std::size_t start = pos_;
    while (pos_ < s_.size() && isDigit(s_[pos_])) {
      ++pos_;
    }
    return s_.substr(start, pos_ - start);
  }

  bool digitAt(std::size_t at) const { return at < s_.size() && isDigit(s_[at]); }

  // Either side of the mark may be empty, but not both: ".5" and "5." are numbers, "." is not.
  RawNumber rawNumber() {
    RawNumber raw;
    if (pos_ < s_.size() && isDecimalMark(s_[pos_])) {
      ++pos_;
      raw.fractionDigits = digits();
      if (raw.fractionDigits.empty()) {
        throw BadInput("no number");
      }
    } else {
      raw.integerDigits = digits();
      if (raw.integerDigits.empty()) {
        throw BadInput("no number");
      }
      groupsAndMark(raw);
    }
    if (pos_ < s_.size() && isDecimalMark(s_[pos_])) {
      throw BadInput("a digit group or decimal mark out of place");
    }
    // A space between digits was already taken as a group mark where that was possible, so digits
    // here are a second number, as in "1.5 2".
    if (pos_ + 1 < s_.size() && s_[pos_] == ' ' && digitAt(pos_ + 1)) {
      throw BadInput("digits after the number");
    }
    return raw;
  }

  // After the first run of digits: more runs separated by one mark, then
  // perhaps a decimal mark of the other kind, or a decimal mark at the end.
  void groupsAndMark(RawNumber& raw) {
    const char mark = pos_ < s_.size() ? s_[pos_] : '\0';
    // The digit after the mark is required, so that the space in "5 EUR" is left for the symbol.
    if ((isDecimalMark(mark) || mark == ' ') && digitAt(pos_ + 1)) {
      ++pos_;
      // The runs read as digit groups, joined; the first alone when the
      // one mark may be a decimal mark.
      const std::string_view second = digits();
      std::string joined = raw.integerDigits;
      joined += second;
      std::size_t groups = 2;
      while (pos_ < s_.size() && s_[pos_] == mark && digitAt(pos_ + 1)) {
        ++pos_;
        joined += digits();
        ++groups;
      }
      if (pos_ < s_.size() && isDecimalMark(s_[pos_]) && s_[pos_] != mark) {
        ++pos_;
        raw.fractionDigits = digits();
      } else if (groups == 2 && isDecimalMark(mark)) {
        raw.ambiguous = true;
        raw.ambiguousMark = mark;
        raw.afterMark = second;
      }
      raw.groupMarks = true;
      if (!raw.ambiguous) {
        raw.integerDigits = std::move(joined);
      }
      return;
    }
    if (isDecimalMark(mark)) {
      ++pos_;  // a decimal mark with no digits after it
    }
  }

  // The cursor moves only once a digit is found, so in "5EUR" the E remains the start of the
  // symbol.
  std::optional<long long> exponent() {
    if (pos_ >= s_.size() || (s_[pos_] != 'e' && s_[pos_] != 'E')) {
      return std::nullopt;
    }
    std::size_t at = pos_ + 1;
    bool negative = false;
    if (at < s_.size() && (s_[at] == '-' || s_[at] == '+')) {
      negative = s_[at] == '-';
      at = skipSpaces(s_, at + 1);
    }
    if (!digitAt(at)) {
      return std::nullopt;
    }
    long long e = 0;
    while (digitAt(at)) {
      // The cap keeps a long run of exponent digits from overflowing, and is still far beyond the
      // digit limit.
      e = std::min(e * 10 + (s_[at] - '0'), 100000LL);
      ++at;
    }
    pos_ = at;
    return negative ? -e : e;
  }

  // The number without its commodity.
  Amount number() {
    RawNumber raw = rawNumber();
    const std::optional<long long> e = exponent();
    if (raw.ambiguous) {
      // Without a declared decimal mark, a lone mark is taken as one: "1,234" is 1.234 then, and
      // also when "," is declared, but 1234 when "." is.
      if (decimalMark_ == 0 || decimalMark_ == raw.ambiguousMark) {
        // Clearing this also lets an exponent follow, as in "1.5e3".
        raw.groupMarks = false;
        raw.fractionDigits = raw.afterMark;
      } else {
        raw.integerDigits += raw.afterMark;
      }
    }
    if (raw.groupMarks && e) {
      throw BadInput("digit group marks and an exponent together");
    }
    std::string all = raw.integerDigits + raw.fractionDigits;
    // For a number of zeros only the search finds nothing, and the minimum turns that into the
    // full length. Leading zeros thus do not count toward the digit limit.
    const std::size_t firstNonZero = std::min(all.find_first_not_of('0'), all.size());
    all.erase(0, firstNonZero);
    // "1.5e3" has 1 - 3 = -2 places, so two zeros are added to its two digits and written is 4, as
    // in 1500. "1.5e-3" has 4 places.
    const long long places = static_cast<long long>(raw.fractionDigits.size()) - e.value_or(0);
    // The zeros that an exponent puts after the digits count among them.
    const long long written = static_cast<long long>(all.size()) + std::max(-places, 0LL);
    if (written > kMaxDigits || places > kMaxDigits) {
      throw BadInput("more than 18 digits");
    }
    Amount a;
    a.quantity = Decimal::fromDigits(false, all, -places);
    // A large exponent makes places negative, but an amount shows no fewer than none.
    a.places = static_cast<int>(std::max(places, 0LL));
    return a;
  }

  std::string_view s_;
  char decimalMark_;
  std::size_t pos_ = 0;
};

}  // namespace

bool addWithinLimit(Amount& total, const Amount& a) {
  const int places = std::max(total.places, a.places);
  const Decimal sum = total.quantity + a.quantity;
  // All three are tested at the larger number of places, since taking on more places can push even
  // an unchanged value past the limit.
  if (!total.quantity.fitsInt64(places) || !a.quantity.fitsInt64(places) ||
      !sum.fitsInt64(places)) {
    return false;
  }
  total.quantity = sum;
  total.places = places;
  return true;
}

// Holds one total per commodity. A first amount starts its own total; a false result means that
// the limit was reached and the sum is unchanged.
bool addAmount(MixedAmount& sum, const Amount& a) {
  for (Amount& held : sum) {
    if (held.commodity == a.commodity) {
      return addWithinLimit(held, a);
    }
  }
  sum.push_back(a);
  return true;
}

// Parentheses mean a negative amount, so "(5)" gives "-5", while "(-5)" and "-(5)" both give "5".
// Text without such signs comes back as it is, apart from leading spaces.
std::string simplifySign(std::string_view s) {
  const auto negate = [](std::string_view t) {
    // Takes a leading minus away instead of adding a second one.
    return !t.empty() && t.front() == '-' ? std::string(t.substr(1)) : "-" + std::string(t);
  };
  while (!s.empty() && s.front() == ' ') {
    s.remove_prefix(1);
  }
  if (s.size() >= 2 && s.front() == '(' && s.back() == ')') {
    // Each round is shorter than the one before, so the recursion ends; "()" becomes "-" and then
    // nothing.
    return simplifySign(negate(s.substr(1, s.size() - 2)));
  }
  if (s.size() >= 3 && s.substr(0, 2) == "-(" && s.back() == ')') {
    return simplifySign(s.substr(2, s.size() - 3));
  }
  if (s.substr(0, 2) == "--") {
    return std::string(s.substr(2));
  }
  if (s.substr(0, 2) == "-+") {
    return negate(s.substr(2));
  }
  if (s == "-" || s == "+" || s == "()") {
    return {};
  }
  if (!s.empty() && s.front() == '+') {
    return simplifySign(s.substr(1));
  }
  return std::string(s);
}

AmountReading readAmount(std::string_view text, char decimalMark) {
  return AmountParser(text, decimalMark).parse();
}

}  // namespace meridux::statement::csv
