#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace meridux {

// A day of the proleptic Gregorian calendar, as a bank writes it: no time of
// day and no time zone, so nothing about it depends on where it is read.
struct CivilDate {
  int year = 0;
  int month = 0;
  int day = 0;

  // Year, month, day: the order of the calendar.
  friend auto operator<=>(const CivilDate&, const CivilDate&) = default;
};

bool isLeapYear(int year);
// Days in a month 1-12 of the year.
int daysInMonth(int year, int month);
// A month 1-12 and a day of it, in any year (hledger's CSV dates reach far
// beyond 9999).
bool isCalendarDay(const CivilDate& date);
// A calendar day of the years 1 to 9999, as a statement's dates must be.
bool isValidDate(int year, int month, int day);
// Days since 1970-01-01 (negative before it).
long daysFromCivil(const CivilDate& date);

// "YYYY-MM-DD", the statement's form.
std::string isoText(const CivilDate& date);
std::optional<CivilDate> parseIsoDate(std::string_view text);
// Eight digits YYYYMMDD that make a real day, as an OFX date begins.
std::optional<CivilDate> parseCompactDate(std::string_view eightDigits);

// "MM-DD", the register's date column; "MM-DD-YYYY", a file date.
std::string registerDate(const CivilDate& date);
std::string fileDateText(const CivilDate& date);

// A register's entries hold a month and a day only. Their years come from
// registerYears (books/entry_years.h): the one the user gives (--year) for
// all of them, else each entry's import record, else the file date by
// yearNotAfter.
inline constexpr int kFirstRegisterYear = 1400;
inline constexpr int kLastRegisterYear = 9999;
// The year at the end of a file date ("01-15-1990"), when its last four
// characters (blanks after them aside) are one from 1400 to 9999.
std::optional<int> yearOfFileDate(std::string_view fileDate);
// A year as the user gives it: four digits, 1400 to 9999.
std::optional<int> parseRegisterYear(std::string_view text);
// The year of every entry: the given one, else the file date's.
std::optional<int> registerYear(std::optional<int> given, std::string_view fileDate);
// A file date "MM-DD-YYYY" (blanks around it aside) as a day of a register
// year; nothing for anything else.
std::optional<CivilDate> parseFileDate(std::string_view fileDate);
// The year of a month and day that come on or before the file date and
// nearest it: a register's entries never come after its file date. The file
// date's year, less one when the month and day are later in the year; for
// 29 February the nearest such year that has one.
int yearNotAfter(int month, int day, const CivilDate& fileDate);
// An entry's date text ("M-D", one or two digits each, blanks around it) as
// a day of the year; nothing when it is no real day in that year.
std::optional<CivilDate> entryDate(std::string_view dateText, int year);

}  // namespace meridux
