#include "books/date_format.h"

#include <array>
#include <cctype>

namespace meridux::importer {

namespace {

constexpr std::array<std::string_view, 12> kMonthNames = {
    "january", "february", "march",     "april",   "may",      "june",
    "july",    "august",   "september", "october", "november", "december"};

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

char lower(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// The directive after a "%" at format[i] (i at the "%"), with its padding
// flag skipped; '\0' when the format ends first. i ends on the directive.
char directive(std::string_view format, std::size_t& i) {
  ++i;
  if (i < format.size() && (format[i] == '-' || format[i] == '_' || format[i] == '0')) {
    ++i;
  }
  return i < format.size() ? format[i] : '\0';
}

// Reading the text against the format, field by field.
struct Reader {
  std::string_view text;
  std::size_t at = 0;
  int year = -1;
  int month = -1;
  int day = -1;
  bool afterApostrophe = false;
  std::size_t lastWidth = 0;  // digits the last number had

  void skipBlanks() {
    while (at < text.size() && isBlank(text[at])) {
      ++at;
    }
  }

  // minDigits to maxDigits digits, blanks before them allowed.
  std::optional<int> digits(std::size_t minDigits, std::size_t maxDigits) {
    skipBlanks();
    std::size_t n = 0;
    int value = 0;
    while (n < maxDigits && at < text.size() && isDigit(text[at])) {
      value = value * 10 + (text[at] - '0');
      ++at;
      ++n;
    }
    lastWidth = n;
    if (n < minDigits) {
      return std::nullopt;
    }
    return value;
  }

  bool monthName() {
    skipBlanks();
    for (std::size_t m = 0; m < kMonthNames.size(); ++m) {
      const std::string_view name = kMonthNames[m];
      std::size_t n = 0;
      while (n < name.size() && at + n < text.size() && lower(text[at + n]) == name[n]) {
        ++n;
      }
      if (n == name.size() || n == 3) {
        // A whole name, or its three letters not followed by more letters.
        if (n == 3 && n != name.size() && at + n < text.size() &&
            std::isalpha(static_cast<unsigned char>(text[at + n]))) {
          continue;
        }
        month = static_cast<int>(m) + 1;
        at += n;
        return true;
      }
    }
    return false;
  }

  bool field(char d) {
    switch (d) {
      case 'Y': {
        // After an apostrophe QIF writes two digits (1/2'03) as often as four.
        const auto y = digits(afterApostrophe ? 1 : 4, 4);
        if (!y || (afterApostrophe && lastWidth == 3)) {
          return false;
        }
        year = afterApostrophe && lastWidth <= 2 ? 2000 + *y : *y;
        return true;
      }
      case 'y': {
        const auto y = digits(afterApostrophe ? 1 : 2, 2);
        year = !y ? -1 : (afterApostrophe ? 2000 + *y : fullYear(*y));
        return y.has_value();
      }
      case 'm': {
        const auto m = digits(1, 2);
        month = m ? *m : -1;
        return m.has_value();
      }
      case 'd':
      case 'e': {
        const auto v = digits(1, 2);
        day = v ? *v : -1;
        return v.has_value();
      }
      case 'b':
      case 'h':
      case 'B':
        return monthName();
      case 'H':
      case 'M':
      case 'S':
        return digits(1, 2).has_value();
      case '%':
        return literal('%', false);
      default:
        return false;
    }
  }

  // A literal character of the format; before a year, an apostrophe in the
  // text stands for it.
  bool literal(char c, bool beforeYear) {
    afterApostrophe = false;
    if (isBlank(c)) {
      skipBlanks();
      return true;
    }
    if (at < text.size() && text[at] == c) {
      ++at;
      return true;
    }
    if (beforeYear && at < text.size() && text[at] == '\'') {
      ++at;
      afterApostrophe = true;
      return true;
    }
    return false;
  }
};

bool yearFollows(std::string_view format, std::size_t i) {
  if (i + 1 >= format.size() || format[i + 1] != '%') {
    return false;
  }
  std::size_t j = i + 1;
  const char d = directive(format, j);
  return d == 'y' || d == 'Y';
}

}  // namespace

int fullYear(int twoDigits) {
  return twoDigits >= 69 ? 1900 + twoDigits : 2000 + twoDigits;
}

DateFormat DateFormat::compile(std::string_view format, std::string& error) {
  error.clear();
  bool hasYear = false;
  bool hasMonth = false;
  bool hasDay = false;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      continue;
    }
    const char d = directive(format, i);
    switch (d) {
      case 'Y':
      case 'y':
        hasYear = true;
        break;
      case 'm':
      case 'b':
      case 'h':
      case 'B':
        hasMonth = true;
        break;
      case 'd':
      case 'e':
        hasDay = true;
        break;
      case 'H':
      case 'M':
      case 'S':
      case '%':
        break;
      case '\0':
        error = "the date format \"" + std::string(format) + "\" ends in a lone %";
        return {};
      default:
        error = "the date format \"" + std::string(format) + "\" has %" + std::string(1, d) +
                ", which is not a date directive";
        return {};
    }
  }
  if (!hasYear || !hasMonth || !hasDay) {
    error = "the date format \"" + std::string(format) + "\" must give a year, a month and a day";
    return {};
  }
  DateFormat compiled;
  compiled.format_ = std::string(format);
  return compiled;
}

std::optional<CivilDate> DateFormat::parse(std::string_view text) const {
  Reader r{text};
  const std::string_view format = format_;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%') {
      if (!r.field(directive(format, i))) {
        return std::nullopt;
      }
      r.afterApostrophe = false;
    } else if (!r.literal(format[i], yearFollows(format, i))) {
      return std::nullopt;
    }
  }
  r.skipBlanks();
  if (r.at != text.size() || !isValidDate(r.year, r.month, r.day)) {
    return std::nullopt;
  }
  return CivilDate{r.year, r.month, r.day};
}

}  // namespace meridux::importer
