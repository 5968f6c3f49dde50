/*
 * Checks, reads and writes calendar dates in the ISO, compact, register (MM-DD) and file
 * (MM-DD-YYYY) forms. The readers test length, separators and digits first, then convert the
 * pieces and check that the day exists. Register dates carry no year, so it comes from the caller
 * or from the file's date. Years read from file dates must also lie in the register's range.
 */
#include "books/civil_date.h"

#include "books/text_convert.h"

#include <charconv>
#include <initializer_list>

namespace meridux {

namespace {

bool allDigits(std::string_view text) {
  for (const char c : text) {
    if (c < '0' || c > '9') {
      return false;
    }
  }
  // Empty text is refused, so a missing month or day, as in "-5", does not pass as 0.
  return !text.empty();
}

// Expects digits only and has no overflow check; the callers test the text first and pass at most
// four digits.
int number(std::string_view digits) {
  int n = 0;
  for (const char c : digits) {
    n = n * 10 + (c - '0');
  }
  return n;
}

std::optional<CivilDate> checked(int year, int month, int day) {
  if (!isValidDate(year, month, day)) {
    return std::nullopt;
  }
  return CivilDate{year, month, day};
}

std::optional<int> registerYearOf(std::string_view fourDigits) {
  if (fourDigits.size() != 4 || !allDigits(fourDigits)) {
    return std::nullopt;
  }
  const int year = number(fourDigits);
  if (year < kFirstRegisterYear || year > kLastRegisterYear) {
    return std::nullopt;
  }
  return year;
}

struct Padded {
  int value;
  std::size_t width;
};

// The numbers joined by "-", each as printf's %0Nd writes it: at least
// `width` characters, zeros after any sign.
std::string dashed(std::initializer_list<Padded> numbers) {
  std::string out;
  for (const Padded& n : numbers) {
    if (!out.empty()) {
      out += '-';
    }
    char buffer[16];
    const auto done = std::to_chars(buffer, buffer + sizeof buffer, n.value);
    const std::string_view digits(buffer, static_cast<std::size_t>(done.ptr - buffer));
    // The sign goes out before the zeros but counts towards the width: -5 at width 4 gives "-005".
    const std::size_t sign = n.value < 0 ? 1 : 0;
    out += digits.substr(0, sign);
    if (digits.size() < n.width) {
      out.append(n.width - digits.size(), '0');
    }
    out += digits.substr(sign);
  }
  return out;
}

}  // namespace

bool isLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must be 1 to 12, since it indexes the table; isCalendarDay tests that before it
  // calls here.
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

bool isCalendarDay(const CivilDate& date) {
  return date.month >= 1 && date.month <= 12 && date.day >= 1 &&
         date.day <= daysInMonth(date.year, date.month);
}

bool isValidDate(int year, int month, int day) {
  // The year limits are set here alone; isCalendarDay takes a date of any year.
  return year >= 1 && year <= 9999 && isCalendarDay(CivilDate{year, month, day});
}

// Howard Hinnant's days_from_civil.
long daysFromCivil(const CivilDate& date) {
  // Years are counted from March, which puts the leap day at the end of the year; January and
  // February belong to the year before.
  const long y = date.year - (date.month <= 2 ? 1 : 0);
  // Division truncates towards zero, so negative years are shifted by 399 to round down to their
  // 400-year era.
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long m = date.month;
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + date.day - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era has 146097 days, and the last term makes 1970-01-01 day 0: era 4 gives 584388, the day
  // within it is 135080, and the sum is 719468.
  return era * 146097 + doe - 719468;
}

std::string isoText(const CivilDate& date) {
  return dashed({{date.year, 4}, {date.month, 2}, {date.day, 2}});
}

std::optional<CivilDate> parseIsoDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !allDigits(text.substr(0, 4)) ||
      !allDigits(text.substr(5, 2)) || !allDigits(text.substr(8, 2))) {
    return std::nullopt;
  }
  return checked(number(text.substr(0, 4)), number(text.substr(5, 2)), number(text.substr(8, 2)));
}

std::optional<CivilDate> parseCompactDate(std::string_view eightDigits) {
  if (eightDigits.size() != 8 || !allDigits(eightDigits)) {
    return std::nullopt;
  }
  return checked(number(eightDigits.substr(0, 4)), number(eightDigits.substr(4, 2)),
                 number(eightDigits.substr(6, 2)));
}

std::string registerDate(const CivilDate& date) {
  return dashed({{date.month, 2}, {date.day, 2}});
}

std::string fileDateText(const CivilDate& date) {
  return dashed({{date.month, 2}, {date.day, 2}, {date.year, 4}});
}

std::optional<int> yearOfFileDate(std::string_view fileDate) {
  const std::string_view text = trimmed(fileDate);
  if (text.size() < 4) {
    return std::nullopt;
  }
  // Only the last four characters are looked at, so the rest of the file date may have any form;
  // parseFileDate is the strict reader.
  return registerYearOf(text.substr(text.size() - 4));
}

std::optional<int> parseRegisterYear(std::string_view text) {
  return registerYearOf(text);
}

std::optional<int> registerYear(std::optional<int> given, std::string_view fileDate) {
  // A given year wins and is not checked against the register's range here.
  return given ? given : yearOfFileDate(fileDate);
}

std::optional<CivilDate> parseFileDate(std::string_view fileDate) {
  const std::string_view text = trimmed(fileDate);
  if (text.size() != 10 || text[2] != '-' || text[5] != '-' || !allDigits(text.substr(0, 2)) ||
      !allDigits(text.substr(3, 2))) {
    return std::nullopt;
  }
  const auto year = registerYearOf(text.substr(6));
  if (!year) {
    return std::nullopt;
  }
  return checked(*year, number(text.substr(0, 2)), number(text.substr(3, 2)));
}

int yearNotAfter(int month, int day, const CivilDate& fileDate) {
  int year = fileDate.year;
  // An entry cannot be later than its file, so 12-30 in a file of 01-15-1990 belongs to 1989.
  if (CivilDate{year, month, day} > fileDate) {
    --year;
  }
  // Steps back to a year that has the day: 02-29 with the same file date goes from 1989 to 1988.
  // The lower bound ends the loop for a day that no year has, such as 02-30, and the year returned
  // then does not make a real date.
  while (!isCalendarDay(CivilDate{year, month, day}) && year > kFirstRegisterYear) {
    --year;
  }
  return year;
}

// As the entry screen asks for a date: a month and a day of that month.
std::optional<CivilDate> entryDate(std::string_view dateText, int year) {
  const std::string_view text = trimmed(dateText);
  const auto dash = text.find('-');
  if (dash == std::string_view::npos) {
    return std::nullopt;
  }
  const std::string_view month = text.substr(0, dash);
  // The split is at the first dash, so a second one lands in the day and fails the digit test.
  // One-digit numbers pass: "1-5" is January 5.
  const std::string_view day = text.substr(dash + 1);
  if (!allDigits(month) || !allDigits(day) || month.size() > 2 || day.size() > 2) {
    return std::nullopt;
  }
  const CivilDate date{year, number(month), number(day)};
  // The year matters only for 02-29, which is refused unless it is a leap year.
  if (!isCalendarDay(date)) {
    return std::nullopt;
  }
  return date;
}

}  // namespace meridux
