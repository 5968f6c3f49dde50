/*
 * Reads dates by a strptime-like format in two syntaxes, the --date-format option's and the CSV
 * rules'. A Compiler turns the format into a list of items once, throwing BadInput for one it
 * refuses; for each text a new Matcher walks those items recursively, carrying the fields found so
 * far, and gives a day only when exactly one reading makes a real one. The syntax chosen at
 * compile time is kept with the items and must be the one they are matched by, since blanks,
 * digits and absent fields follow different rules in each.
 */
#include "books/date_format.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "books/bad_input.h"
#include "books/text_convert.h"

namespace meridux {

namespace {

using Kind = DateFormat::Kind;
using Padding = DateFormat::Padding;
using Item = DateFormat::Item;

// Lower case is required, as the comparisons fold only the text being read. A month's number is
// its index plus 1, and its short form is the first three letters.
constexpr std::array<std::string_view, 12> kMonthNames = {
    "january", "february", "march",     "april",   "may",      "june",
    "july",    "august",   "september", "october", "november", "december"};
constexpr std::array<std::string_view, 7> kWeekdays = {"sunday",   "monday", "tuesday", "wednesday",
                                                       "thursday", "friday", "saturday"};

// What each directive reads. The CSV rules take every one; --date-format
// only those marked.
struct Directive {
  char letter;
  Kind kind;
  Padding padding;             // digits in the CSV rules without a flag
  bool inOption;               // --date-format takes it too
  std::string_view standsFor;  // a directive that is short for others
};

constexpr Directive kDirectives[] = {
    {'Y', Kind::Year, Padding::None, true, {}},
    {'y', Kind::YearOfCentury, Padding::Zero, true, {}},
    {'m', Kind::Month, Padding::Zero, true, {}},
    {'b', Kind::MonthAbbreviation, Padding::Zero, true, {}},
    {'h', Kind::MonthAbbreviation, Padding::Zero, true, {}},
    {'B', Kind::MonthName, Padding::Zero, true, {}},
    {'d', Kind::Day, Padding::Zero, true, {}},
    {'e', Kind::Day, Padding::Space, true, {}},
    {'a', Kind::WeekdayAbbreviation, Padding::Zero, false, {}},
    {'A', Kind::WeekdayName, Padding::Zero, false, {}},
    {'H', Kind::Number, Padding::Zero, true, {}},
    {'M', Kind::Number, Padding::Zero, true, {}},
    {'S', Kind::Number, Padding::Zero, true, {}},
    {'I', Kind::Number, Padding::Zero, false, {}},
    {'k', Kind::Number, Padding::Space, false, {}},
    {'l', Kind::Number, Padding::Space, false, {}},
    {'p', Kind::AmPm, Padding::Zero, false, {}},
    {'P', Kind::AmPm, Padding::Zero, false, {}},
    {'Z', Kind::ZoneName, Padding::Zero, false, {}},
    {'z', Kind::ZoneOffset, Padding::Zero, false, {}},
    {'%', Kind::Literal, Padding::Zero, true, {}},
    {'T', Kind::Literal, Padding::Zero, false, "%H:%M:%S"},
    {'R', Kind::Literal, Padding::Zero, false, "%H:%M"},
    {'F', Kind::Literal, Padding::Zero, false, "%Y-%m-%d"},
    {'D', Kind::Literal, Padding::Zero, false, "%m/%d/%y"},
};

const Directive* directiveFor(char letter) {
  const auto* found = std::find_if(std::begin(kDirectives), std::end(kDirectives),
                                   [letter](const Directive& d) { return d.letter == letter; });
  return found == std::end(kDirectives) ? nullptr : found;
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

bool isPaddingFlag(char c) {
  return c == '-' || c == '_' || c == '0';
}

bool isNumeric(Kind kind) {
  return kind == Kind::Year || kind == Kind::YearOfCentury || kind == Kind::Month ||
         kind == Kind::Day || kind == Kind::Number;
}

bool isYear(Kind kind) {
  return kind == Kind::Year || kind == Kind::YearOfCentury;
}

bool isMonth(Kind kind) {
  return kind == Kind::Month || kind == Kind::MonthName || kind == Kind::MonthAbbreviation;
}

// pos must not be past the end of the text, or the unsigned subtraction wraps round.
bool startsWithIgnoringCase(std::string_view text, std::size_t pos, std::string_view lowerWord) {
  if (text.size() - pos < lowerWord.size()) {
    return false;
  }
  for (std::size_t i = 0; i < lowerWord.size(); ++i) {
    if (lowerAscii(text[pos + i]) != lowerWord[i]) {
      return false;
    }
  }
  return true;
}

// A format compiled into items, the same way for both syntaxes but for
// which directives and flags they take and what they say when they refuse.
class Compiler {
 public:
  Compiler(std::string_view format, DateSyntax syntax) : format_(format), syntax_(syntax) {}

  std::vector<Item> run() {
    std::vector<Item> items;
    for (std::size_t i = 0; i < format_.size(); ++i) {
      if (format_[i] == '%') {
        directive(i, items);
      } else {
        items.push_back(literal(i));
      }
    }
    const auto count = [&items](bool (*of)(Kind)) {
      return std::count_if(items.begin(), items.end(),
                           [of](const Item& it) { return of(it.kind); });
    };
    const auto years = count(isYear);
    const auto months = count(isMonth);
    const auto days = count([](Kind k) { return k == Kind::Day; });
    // The option wants each field at least once and lets one repeat, the later value replacing the
    // earlier; the CSV rules want each at most once and let one be absent.
    if (option() && (years == 0 || months == 0 || days == 0)) {
      refuse("must give a year, a month and a day");
    }
    if (!option() && (years > 1 || months > 1 || days > 1)) {
      refuse("the year, the month or the day is given twice");
    }
    return items;
  }

 private:
  bool option() const { return syntax_ == DateSyntax::Option; }

  [[noreturn]] void refuse(const std::string& reason) const {
    throw BadInput(option() ? "the date format " + cited(format_) + " " + reason : reason);
  }

  [[noreturn]] void refuseLoneSign() const {
    refuse(option() ? "ends in a lone %" : "a lone % at the end");
  }

  [[noreturn]] void refuseDirective(char flag, char letter) const {
    refuse(option() ? "has %" + std::string(1, letter) + ", which is not a date directive"
                    : "%" + (flag != 0 ? std::string(1, flag) : "") + letter + " is not supported");
  }

  bool isFormatBlank(char c) const {
    return c == ' ' || c == '\t' || (!option() && c >= '\t' && c <= '\r');
  }

  // The letter of the directive whose "%" is at i, its flag skipped; i ends
  // on the letter. '\0' when the format ends first.
  char letterAt(std::size_t& i, char& flag) const {
    ++i;
    flag = 0;
    if (i < format_.size() && isPaddingFlag(format_[i])) {
      flag = format_[i++];
    }
    return i < format_.size() ? format_[i] : '\0';
  }

  // Looks ahead from the literal at i with an index of its own, so the walk in run does not move.
  // In "%m/%d/%y" only the second slash is followed by a year, and only there may an apostrophe
  // stand for it.
  bool yearFollows(std::size_t i) const {
    if (i + 1 >= format_.size() || format_[i + 1] != '%') {
      return false;
    }
    char flag = 0;
    std::size_t j = i + 1;
    const char letter = letterAt(j, flag);
    return letter == 'y' || letter == 'Y';
  }

  Item literal(std::size_t i) const {
    Item item;
    item.literal = format_[i];
    if (isFormatBlank(format_[i])) {
      item.kind = Kind::Blank;
    } else {
      item.orApostrophe = option() && yearFollows(i);
    }
    return item;
  }

  void directive(std::size_t& i, std::vector<Item>& items) const {
    char flag = 0;
    const char letter = letterAt(i, flag);
    // letterAt gives '\0' both at the end and for a NUL in the format. The option refuses either
    // as a lone sign; the CSV rules leave the NUL to the table, which has no such letter.
    if (i >= format_.size() || (option() && letter == '\0')) {
      refuseLoneSign();
    }
    const Directive* d = directiveFor(letter);
    if (d == nullptr || (option() && !d->inOption)) {
      refuseDirective(flag, letter);
    }
    if (!d->standsFor.empty()) {
      if (flag != 0) {
        refuseDirective(flag, letter);
      }
      // Only the CSV rules get here, as no short form is marked for the option, so the option's
      // demand for all three fields never meets "%H:%M". The inner run sees its own items alone;
      // the outer one counts the joined list, which is how "%F %d" is refused for its second day.
      const std::vector<Item> inner = Compiler(d->standsFor, syntax_).run();
      items.insert(items.end(), inner.begin(), inner.end());
      return;
    }
    Item item{d->kind, d->padding, letter == '%' ? '%' : '\0', false};
    // The option takes a flag and drops it, since its digit counts do not depend on padding. In
    // the CSV rules a flag belongs to a number, and %Y takes only "-".
    if (flag != 0 && !option()) {
      if (!isNumeric(item.kind) || (item.kind == Kind::Year && flag != '-')) {
        refuseDirective(flag, letter);
      }
      item.padding = flag == '-' ? Padding::None : flag == '_' ? Padding::Space : Padding::Zero;
    }
    items.push_back(item);
  }

  std::string_view format_;
  DateSyntax syntax_;
};

// The fields a reading has found so far; -1 for none.
struct Found {
  int year = -1;
  int month = -1;
  int day = -1;
  bool afterApostrophe = false;  // the last item was an apostrophe before the year
};

// Every way the format reads the text, each a real day or not. The option
// syntax reads each field in one way only, so it finds one reading at most;
// a CSV value that reads as two real days is ambiguous, as it is to
// Haskell's parser.
class Matcher {
 public:
  Matcher(DateSyntax syntax,
          DateFormat::BlankAt blankAt,
          const std::vector<Item>& items,
          std::string_view text)
      : syntax_(syntax), blankAt_(blankAt), items_(items), text_(text) {}

  std::optional<CivilDate> run() {
    match(0, option() ? 0 : skipBlanks(0), Found{});
    // Readings are counted, not different days: with "%-H%-M" at the end, "123" splits as 1 and 23
    // or as 12 and 3, and the text is refused though the day is the same.
    if (count_ != 1) {
      return std::nullopt;
    }
    return result_;
  }

 private:
  bool option() const { return syntax_ == DateSyntax::Option; }

  std::size_t skipBlanks(std::size_t pos) const {
    // blankAt_ gives the length of the blank at pos, so one may be longer than a byte; it must
    // give 0 at the end of the text for this loop to stop.
    while (const std::size_t n = blankAt_(text_, pos)) {
      pos += n;
    }
    return pos;
  }

  // The day a reading gives, when it is a real one. The CSV rules take what
  // is not given from 1970-01-01 and years to 999999.
  std::optional<CivilDate> dayOf(const Found& found) const {
    if (option()) {
      if (!isValidDate(found.year, found.month, found.day)) {
        return std::nullopt;
      }
      return CivilDate{found.year, found.month, found.day};
    }
    // -1 marks a field that was not read, so a 0 from the text is kept and then refused as a month
    // or day.
    const CivilDate d{found.year >= 0 ? found.year : 1970, found.month >= 0 ? found.month : 1,
                      found.day >= 0 ? found.day : 1};
    if (d.year > 999999 || !isCalendarDay(d)) {
      return std::nullopt;
    }
    return d;
  }

  // Tries items_[item] at pos and calls itself for the rest once for each way that item can be
  // read. found is a copy, so a way that fails leaves the others untouched. A second reading
  // already settles the answer, and the search ends there.
  void match(std::size_t item, std::size_t pos, Found found) {
    if (count_ >= 2) {
      return;
    }
    if (item == items_.size()) {
      if (skipBlanks(pos) == text_.size()) {
        if (const auto day = dayOf(found)) {
          ++count_;
          result_ = *day;
        }
      }
      return;
    }
    const Item& it = items_[item];
    const bool afterApostrophe = found.afterApostrophe;
    // The mark holds for the very next item only, so it is cleared before anything is passed on.
    found.afterApostrophe = false;
    if (option() && it.kind != Kind::Literal && it.kind != Kind::Blank) {
      // Every field of the option syntax may have blanks before it.
      pos = skipBlanks(pos);
    }
    switch (it.kind) {
      case Kind::Literal:
        if (pos < text_.size() && text_[pos] == it.literal) {
          match(item + 1, pos + 1, found);
        } else if (it.orApostrophe && pos < text_.size() && text_[pos] == '\'') {
          found.afterApostrophe = true;
          match(item + 1, pos + 1, found);
        }
        return;
      case Kind::Blank:
        blank(item, pos, found);
        return;
      case Kind::MonthName:
      case Kind::MonthAbbreviation:
        if (option()) {
          optionMonth(item, pos, found);
        } else {
          csvMonth(item, pos, found);
        }
        return;
      case Kind::WeekdayName:
      case Kind::WeekdayAbbreviation:
        for (const std::string_view day : kWeekdays) {
          // The weekday is read past and not compared with the date.
          const std::string_view name = it.kind == Kind::WeekdayName ? day : day.substr(0, 3);
          if (startsWithIgnoringCase(text_, pos, name)) {
            match(item + 1, pos + name.size(), found);
          }
        }
        return;
      case Kind::AmPm:
        if (startsWithIgnoringCase(text_, pos, "am") || startsWithIgnoringCase(text_, pos, "pm")) {
          match(item + 1, pos + 2, found);
        }
        return;
      case Kind::ZoneName:
        zoneName(item, pos, found);
        return;
      case Kind::ZoneOffset:
        zoneOffset(item, pos, found);
        return;
      default:
        number(item, pos, found, afterApostrophe);
        return;
    }
  }

  // The option syntax: any run of blanks, none included. The CSV rules: one
  // or more, the last blank of a run in the format taking every one left.
  void blank(std::size_t item, std::size_t pos, const Found& found) {
    if (option()) {
      match(item + 1, skipBlanks(pos), found);
    } else if (const std::size_t n = blankAt_(text_, pos)) {
      // Each blank of the format needs at least one of the text. With two in the format and three
      // in the text, the first takes one and the last takes two; were the first to take all, the
      // second would find none.
      const bool last = item + 1 == items_.size() || items_[item + 1].kind != Kind::Blank;
      match(item + 1, last ? skipBlanks(pos + n) : pos + n, found);
    }
  }

  // A whole name, or its three letters not followed by more letters, in
  // any case as the C library tells it.
  void optionMonth(std::size_t item, std::size_t pos, Found found) {
    for (std::size_t m = 0; m < kMonthNames.size(); ++m) {
      const std::string_view name = kMonthNames[m];
      std::size_t n = 0;
      while (n < name.size() && pos + n < text_.size() &&
             static_cast<char>(std::tolower(static_cast<unsigned char>(text_[pos + n]))) ==
                 name[n]) {
        ++n;
      }
      // n is how much of the name the text agrees with. "marc" stops at 4 and matches nothing,
      // "mar" passes at 3 unless a letter follows, and "may" is whole at 3, so what follows it is
      // not looked at.
      if (n == name.size() || n == 3) {
        if (n == 3 && n != name.size() && pos + n < text_.size() &&
            std::isalpha(static_cast<unsigned char>(text_[pos + n]))) {
          continue;
        }
        found.month = static_cast<int>(m) + 1;
        match(item + 1, pos + n, found);
        return;
      }
    }
  }

  // %B the whole name, %b and %h its three letters, in any ASCII case.
  void csvMonth(std::size_t item, std::size_t pos, const Found& found) {
    for (std::size_t m = 0; m < kMonthNames.size(); ++m) {
      const std::string_view name =
          items_[item].kind == Kind::MonthName ? kMonthNames[m] : kMonthNames[m].substr(0, 3);
      if (startsWithIgnoringCase(text_, pos, name)) {
        Found next = found;
        next.month = static_cast<int>(m) + 1;
        match(item + 1, pos + name.size(), next);
      }
    }
  }

  // The option syntax reads as many digits as the field takes (%Y four, or
  // after QIF's apostrophe two or four; the others two) and no fewer than it
  // needs; the CSV rules read each count of digits their padding allows.
  void number(std::size_t item, std::size_t pos, const Found& found, bool afterApostrophe) {
    const Item& it = items_[item];
    if (!option() && it.padding == Padding::Space) {
      pos = skipBlanks(pos);
    }
    std::size_t available = 0;
    while (pos + available < text_.size() && isDigit(text_[pos + available])) {
      ++available;
    }
    const std::size_t width = it.kind == Kind::Year ? 4 : 2;
    std::size_t shortest = 1;
    // In the CSV rules an unpadded field tries each length. "20230210" by "%Y%m%d" tries 1 to 8
    // digits for the year, and only 4 leaves the two each that month and day take.
    std::size_t longest = available;
    if (option()) {
      // A year needs its full width, four digits or two, while a month or day may have one. After
      // an apostrophe one digit will do for a year, but %Y refuses three: '5 is 2005 and '1993 is
      // 1993.
      const std::size_t least = afterApostrophe && isYear(it.kind) ? 1
                                : isYear(it.kind)                  ? width
                                                                   : 1;
      longest = std::min(available, width);
      if (longest < least || (afterApostrophe && it.kind == Kind::Year && longest == 3)) {
        return;
      }
      shortest = longest;
    } else if (it.padding == Padding::Zero) {
      shortest = longest = width;
      if (available < width) {
        return;
      }
    }
    int value = 0;
    for (std::size_t n = 1; n <= longest; ++n) {
      // Stops growing past 100000000, which keeps a long run of digits from overflowing int: the
      // largest step is from 100000000 to 1000000009. Such a value is far over the limit of 999999
      // for a year, so dayOf still refuses it.
      value = value > 100000000 ? value : value * 10 + (text_[pos + n - 1] - '0');
      if (n < shortest) {
        continue;
      }
      Found next = found;
      if (it.kind == Kind::Year) {
        next.year = afterApostrophe && n <= 2 ? 2000 + value : value;
      } else if (it.kind == Kind::YearOfCentury) {
        // Tests the value and not the digit count, as an unpadded field may have leading zeros:
        // 0093 is still 93.
        if (value > 99) {
          continue;
        }
        next.year = afterApostrophe ? 2000 + value : fullYear(value);
      } else if (it.kind == Kind::Month) {
        next.month = value;
      } else if (it.kind == Kind::Day) {
        next.day = value;
      }
      // A Kind::Number has changed nothing in next: its digits are only passed over.
      match(item + 1, pos + n, next);
    }
  }

  void zoneName(std::size_t item, std::size_t pos, const Found& found) {
    std::size_t end = pos;
    while (end < text_.size() &&
           ((text_[end] >= 'A' && text_[end] <= 'Z') || (text_[end] >= 'a' && text_[end] <= 'z'))) {
      ++end;
    }
    if (end > pos) {
      match(item + 1, end, found);
    } else {
      zoneOffset(item, pos, found);
    }
  }

  // "+HHMM" or "+HH:MM", either sign.
  void zoneOffset(std::size_t item, std::size_t pos, const Found& found) {
    if (pos >= text_.size() || (text_[pos] != '+' && text_[pos] != '-')) {
      return;
    }
    const auto digitsAt = [this](std::size_t at, std::size_t n) {
      for (std::size_t i = 0; i < n; ++i) {
        if (at + i >= text_.size() || !isDigit(text_[at + i])) {
          return false;
        }
      }
      return true;
    };
    // Bounds are tested in digitsAt, so an offset cut short is refused and not read past the end.
    // The offset does not shift the day.
    if (digitsAt(pos + 1, 4)) {
      match(item + 1, pos + 5, found);
    } else if (digitsAt(pos + 1, 2) && pos + 3 < text_.size() && text_[pos + 3] == ':' &&
               digitsAt(pos + 4, 2)) {
      match(item + 1, pos + 6, found);
    }
  }

  DateSyntax syntax_;
  DateFormat::BlankAt blankAt_;
  // A reference, as text_ is a view: the items and the text must outlive the Matcher, which holds
  // because parse makes and uses it in one expression.
  const std::vector<Item>& items_;
  std::string_view text_;
  // Goes no higher than 2 and is not reset, so a Matcher runs once. result_ is the answer only
  // when this ends at 1.
  int count_ = 0;
  CivilDate result_;
};

}  // namespace

int fullYear(int twoDigits) {
  // 69 gives 1969 and 68 gives 2068.
  return twoDigits >= 69 ? 1900 + twoDigits : 2000 + twoDigits;
}

std::size_t DateFormat::blankOrTab(std::string_view text, std::size_t pos) {
  return pos < text.size() && (text[pos] == ' ' || text[pos] == '\t') ? 1 : 0;
}

DateFormat DateFormat::compile(std::string_view format, DateSyntax syntax, BlankAt blankAt) {
  DateFormat compiled;
  compiled.items_ = Compiler(format, syntax).run();
  compiled.format_ = std::string(format);
  compiled.syntax_ = syntax;
  compiled.blankAt_ = blankAt;
  return compiled;
}

std::optional<CivilDate> DateFormat::parse(std::string_view text) const {
  return Matcher(syntax_, blankAt_, items_, text).run();
}

}  // namespace meridux
