#include "books/statement/csv_date.h"

#include <array>
#include <cstdio>

#include "books/statement/csv_text.h"

namespace meridux::statement::csv {

namespace {

using Kind = DateFormat::Kind;
using Padding = DateFormat::Padding;

constexpr std::array<std::string_view, 12> kMonths = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
constexpr std::array<std::string_view, 7> kWeekdays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                       "Thursday", "Friday", "Saturday"};

bool isLeap(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysIn(int month, int year) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeap(year) ? 29 : kDays[month - 1];
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

char lowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool startsWithIgnoringCase(std::string_view text, std::size_t pos, std::string_view word) {
  if (text.size() - pos < word.size()) {
    return false;
  }
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (lowerAscii(text[pos + i]) != lowerAscii(word[i])) {
      return false;
    }
  }
  return true;
}

// The fields a parse has found so far; -1 for none.
struct Found {
  int year = -1;
  int yearOfCentury = -1;
  int month = -1;
  int day = -1;
};

// The day a parse gives, when it is a real one; what is not given is the
// first of January 1970.
std::optional<Day> build(const Found& found) {
  Day d;
  if (found.year >= 0) {
    d.year = found.year;
  } else if (found.yearOfCentury >= 0) {
    if (found.yearOfCentury > 99) {
      return std::nullopt;
    }
    d.year = found.yearOfCentury + (found.yearOfCentury < 69 ? 2000 : 1900);
  }
  d.month = found.month >= 0 ? found.month : 1;
  d.day = found.day >= 0 ? found.day : 1;
  if (d.year > 999999 || d.month < 1 || d.month > 12 || d.day < 1 ||
      d.day > daysIn(d.month, d.year)) {
    return std::nullopt;
  }
  return d;
}

// Every way the format reads the value; a value that reads as two real
// days is ambiguous, as it is to Haskell's parser.
class DateMatcher {
 public:
  DateMatcher(const std::vector<DateFormat::Item>& items, std::string_view value)
      : items_(items), value_(value) {}

  // Counts the complete parses that give a real day, stopping at two.
  int run(Day& result) {
    match(0, skipSpaces(value_, 0), Found{});
    result = result_;
    return count_;
  }

 private:
  void match(std::size_t item, std::size_t pos, Found found) {
    if (count_ >= 2) {
      return;
    }
    if (item == items_.size()) {
      if (skipSpaces(value_, pos) == value_.size()) {
        if (const auto day = build(found)) {
          ++count_;
          result_ = *day;
        }
      }
      return;
    }
    const DateFormat::Item& it = items_[item];
    switch (it.kind) {
      case Kind::Literal:
        if (pos < value_.size() && value_[pos] == it.literal) {
          match(item + 1, pos + 1, found);
        }
        return;
      case Kind::Blank:
        if (const std::size_t n = spaceAt(value_, pos)) {
          // The last blank of a run in the format takes every blank left.
          const bool last = item + 1 == items_.size() || items_[item + 1].kind != Kind::Blank;
          match(item + 1, last ? skipSpaces(value_, pos + n) : pos + n, found);
        }
        return;
      case Kind::MonthName:
      case Kind::MonthAbbreviation:
        for (std::size_t m = 0; m < kMonths.size(); ++m) {
          const std::string_view name =
              it.kind == Kind::MonthName ? kMonths[m] : kMonths[m].substr(0, 3);
          if (startsWithIgnoringCase(value_, pos, name)) {
            Found next = found;
            next.month = static_cast<int>(m) + 1;
            match(item + 1, pos + name.size(), next);
          }
        }
        return;
      case Kind::WeekdayName:
      case Kind::WeekdayAbbreviation:
        for (const std::string_view day : kWeekdays) {
          const std::string_view name = it.kind == Kind::WeekdayName ? day : day.substr(0, 3);
          if (startsWithIgnoringCase(value_, pos, name)) {
            match(item + 1, pos + name.size(), found);
          }
        }
        return;
      case Kind::AmPm:
        if (startsWithIgnoringCase(value_, pos, "AM") ||
            startsWithIgnoringCase(value_, pos, "PM")) {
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
        number(item, pos, found);
        return;
    }
  }

  void number(std::size_t item, std::size_t pos, const Found& found) {
    const DateFormat::Item& it = items_[item];
    if (it.padding == Padding::Space) {
      pos = skipSpaces(value_, pos);
    }
    std::size_t available = 0;
    while (pos + available < value_.size() && isDigit(value_[pos + available])) {
      ++available;
    }
    const std::size_t width = it.kind == Kind::Year ? 4 : 2;
    std::size_t shortest = 1;
    std::size_t longest = available;
    if (it.padding == Padding::Zero) {
      shortest = longest = width;
      if (available < width) {
        return;
      }
    }
    int value = 0;
    for (std::size_t n = 1; n <= longest; ++n) {
      value = value > 100000000 ? value : value * 10 + (value_[pos + n - 1] - '0');
      if (n < shortest) {
        continue;
      }
      Found next = found;
      if (it.kind == Kind::Year) {
        next.year = value;
      } else if (it.kind == Kind::YearOfCentury) {
        next.yearOfCentury = value;
      } else if (it.kind == Kind::Month) {
        next.month = value;
      } else if (it.kind == Kind::Day) {
        next.day = value;
      }
      match(item + 1, pos + n, next);
    }
  }

  void zoneName(std::size_t item, std::size_t pos, const Found& found) {
    std::size_t end = pos;
    while (end < value_.size() && ((value_[end] >= 'A' && value_[end] <= 'Z') ||
                                   (value_[end] >= 'a' && value_[end] <= 'z'))) {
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
    if (pos >= value_.size() || (value_[pos] != '+' && value_[pos] != '-')) {
      return;
    }
    const auto digitsAt = [this](std::size_t at, std::size_t n) {
      for (std::size_t i = 0; i < n; ++i) {
        if (at + i >= value_.size() || !isDigit(value_[at + i])) {
          return false;
        }
      }
      return true;
    };
    if (digitsAt(pos + 1, 4)) {
      match(item + 1, pos + 5, found);
    } else if (digitsAt(pos + 1, 2) && pos + 3 < value_.size() && value_[pos + 3] == ':' &&
               digitsAt(pos + 4, 2)) {
      match(item + 1, pos + 6, found);
    }
  }

  const std::vector<DateFormat::Item>& items_;
  std::string_view value_;
  int count_ = 0;
  Day result_;
};

}  // namespace

std::string Day::iso() const {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  return text;
}

DateFormat::DateFormat(std::string_view format) {
  int years = 0;
  int months = 0;
  int days = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c != '%') {
      Item item;
      item.kind = c == ' ' || (c >= '\t' && c <= '\r') ? Kind::Blank : Kind::Literal;
      item.literal = c;
      items_.push_back(item);
      continue;
    }
    if (++i >= format.size()) {
      throw std::string("a lone % at the end");
    }
    char modifier = 0;
    if (format[i] == '-' || format[i] == '_' || format[i] == '0') {
      modifier = format[i];
      if (++i >= format.size()) {
        throw std::string("a lone % at the end");
      }
    }
    const char conversion = format[i];
    Item item;
    switch (conversion) {
      case 'Y':
        item = {Kind::Year, Padding::None};
        ++years;
        break;
      case 'y':
        item = {Kind::YearOfCentury, Padding::Zero};
        ++years;
        break;
      case 'm':
        item = {Kind::Month, Padding::Zero};
        ++months;
        break;
      case 'b':
      case 'h':
        item = {Kind::MonthAbbreviation};
        ++months;
        break;
      case 'B':
        item = {Kind::MonthName};
        ++months;
        break;
      case 'd':
        item = {Kind::Day, Padding::Zero};
        ++days;
        break;
      case 'e':
        item = {Kind::Day, Padding::Space};
        ++days;
        break;
      case 'a':
        item = {Kind::WeekdayAbbreviation};
        break;
      case 'A':
        item = {Kind::WeekdayName};
        break;
      case 'H':
      case 'M':
      case 'S':
      case 'I':
        item = {Kind::Number, Padding::Zero};
        break;
      case 'k':
      case 'l':
        item = {Kind::Number, Padding::Space};
        break;
      case 'p':
      case 'P':
        item = {Kind::AmPm};
        break;
      case 'Z':
        item = {Kind::ZoneName};
        break;
      case 'z':
        item = {Kind::ZoneOffset};
        break;
      case '%':
        item = {Kind::Literal, Padding::Zero, '%'};
        break;
      case 'T':
      case 'R':
      case 'F':
      case 'D': {
        if (modifier != 0) {
          throw std::string("%") + modifier + conversion + " is not supported";
        }
        const std::string_view expansion = conversion == 'T'   ? "%H:%M:%S"
                                           : conversion == 'R' ? "%H:%M"
                                           : conversion == 'F' ? "%Y-%m-%d"
                                                               : "%m/%d/%y";
        const DateFormat inner(expansion);
        items_.insert(items_.end(), inner.items_.begin(), inner.items_.end());
        years += conversion == 'F' || conversion == 'D';
        months += conversion == 'F' || conversion == 'D';
        days += conversion == 'F' || conversion == 'D';
        continue;
      }
      default:
        throw std::string("%") + (modifier != 0 ? std::string(1, modifier) : "") + conversion +
            " is not supported";
    }
    const bool numeric = item.kind == Kind::Year || item.kind == Kind::YearOfCentury ||
                         item.kind == Kind::Month || item.kind == Kind::Day ||
                         item.kind == Kind::Number;
    if (modifier != 0) {
      if (!numeric || (item.kind == Kind::Year && modifier != '-')) {
        throw std::string("%") + modifier + conversion + " is not supported";
      }
      item.padding = modifier == '-'   ? Padding::None
                     : modifier == '_' ? Padding::Space
                                       : Padding::Zero;
    }
    items_.push_back(item);
  }
  if (years > 1 || months > 1 || days > 1) {
    throw std::string("the year, the month or the day is given twice");
  }
}

std::optional<Day> DateFormat::parse(std::string_view value) const {
  Day day;
  if (DateMatcher(items_, value).run(day) != 1) {
    return std::nullopt;
  }
  return day;
}

std::optional<Day> parseDefaultDate(std::string_view value) {
  static const DateFormat kFormats[] = {DateFormat("%Y/%-m/%-d"), DateFormat("%Y-%-m-%-d"),
                                        DateFormat("%Y.%-m.%-d")};
  for (const DateFormat& format : kFormats) {
    if (auto day = format.parse(value)) {
      return day;
    }
  }
  return std::nullopt;
}

}  // namespace meridux::statement::csv
