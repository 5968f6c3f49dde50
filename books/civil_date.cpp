#include "books/civil_date.h"

#include <cstdio>

namespace meridux::importer {

namespace {

bool isLeap(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeap(year) ? 29 : kDays[month - 1];
}

bool allDigits(std::string_view text) {
  for (const char c : text) {
    if (c < '0' || c > '9') {
      return false;
    }
  }
  return !text.empty();
}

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

template <typename... Ints>
std::string format(const char* pattern, Ints... values) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, pattern, values...);
  return buffer;
}

}  // namespace

bool isValidDate(int year, int month, int day) {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= daysInMonth(year, month);
}

// Howard Hinnant's days_from_civil.
long daysFromCivil(const CivilDate& date) {
  const long y = date.year - (date.month <= 2 ? 1 : 0);
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long m = date.month;
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + date.day - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

std::string isoText(const CivilDate& date) {
  return format("%04d-%02d-%02d", date.year, date.month, date.day);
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
  return format("%02d-%02d", date.month, date.day);
}

std::string fileDateText(const CivilDate& date) {
  return format("%02d-%02d-%04d", date.month, date.day, date.year);
}

}  // namespace meridux::importer
