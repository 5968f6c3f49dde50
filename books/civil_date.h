#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace meridux::importer {

// A day of the proleptic Gregorian calendar, as a bank writes it: no time of
// day and no time zone, so nothing about it depends on where it is read.
struct CivilDate {
  int year = 0;
  int month = 0;
  int day = 0;

  friend bool operator==(const CivilDate&, const CivilDate&) = default;
};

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

}  // namespace meridux::importer
