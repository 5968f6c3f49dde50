/*
 * Runs tables of inputs and expected results through the calendar checks, the date texts and the
 * rules for a register's year. A loop names its row in the failure message and goes on after a
 * failure, since the EXPECT macros do not stop a test. The tests share no state. Where an entry's
 * date is made, registerYear comes first and entryDate follows only when it gave a year.
 */
#include "books/civil_date.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace meridux {
namespace {

TEST(CivilDateTest, LeapYearsAndTheDaysOfEachMonth) {
  // 1900 and 2100 divide by 100 but not by 400, so they have no 29 February; 1600, 2000 and year 0
  // divide by 400 and have one. 999996 is leap by the rule of four alone.
  const struct {
    int year;
    bool leap;
  } years[] = {{1900, false}, {2000, true}, {2024, true}, {2100, false},
               {2023, false}, {1600, true}, {0, true},    {999996, true}};
  for (const auto& y : years) {
    EXPECT_EQ(isLeapYear(y.year), y.leap) << y.year;
    EXPECT_EQ(daysInMonth(y.year, 2), y.leap ? 29 : 28) << y.year;
  }
  const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (int month = 1; month <= 12; ++month) {
    EXPECT_EQ(daysInMonth(2023, month), days[month - 1]) << month;
    EXPECT_EQ(daysInMonth(2024, month), month == 2 ? 29 : days[month - 1]) << month;
  }
}

TEST(CivilDateTest, RealDaysAndTheYearsAStatementTakes) {
  // The two answers part only where the day is real but its year is outside 1 to 9999. 123456
  // divides by 4 and not by 100, so its 29 February is real.
  const struct {
    CivilDate date;
    bool calendarDay;  // any year
    bool valid;        // years 1 to 9999
  } cases[] = {
      {{2024, 2, 29}, true, true},   {{2023, 2, 29}, false, false},  {{1900, 2, 29}, false, false},
      {{2000, 2, 29}, true, true},   {{2100, 2, 29}, false, false},  {{2023, 4, 30}, true, true},
      {{2023, 4, 31}, false, false}, {{2023, 12, 31}, true, true},   {{2023, 1, 32}, false, false},
      {{2023, 1, 0}, false, false},  {{2023, 0, 1}, false, false},   {{2023, 13, 1}, false, false},
      {{1, 1, 1}, true, true},       {{9999, 12, 31}, true, true},   {{0, 1, 1}, true, false},
      {{10000, 1, 1}, true, false},  {{123456, 2, 29}, true, false}, {{-1, 1, 1}, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.date.year) + "-" + std::to_string(c.date.month) + "-" +
                 std::to_string(c.date.day));
    EXPECT_EQ(isCalendarDay(c.date), c.calendarDay);
    EXPECT_EQ(isValidDate(c.date.year, c.date.month, c.date.day), c.valid);
  }
  // The parentheses keep the commas inside the braces from splitting the macro's arguments. An
  // earlier field outweighs the later ones: 31 December 2023 comes before 1 January 2024 though
  // its month and day are larger.
  EXPECT_LT((CivilDate{2023, 12, 31}), (CivilDate{2024, 1, 1}));
  EXPECT_LT((CivilDate{2024, 1, 31}), (CivilDate{2024, 2, 1}));
  EXPECT_LT((CivilDate{2024, 2, 1}), (CivilDate{2024, 2, 2}));
}

TEST(CivilDateTest, DaysAndTexts) {
  EXPECT_EQ(daysFromCivil({1970, 1, 1}), 0);
  // 2000 is a leap year, so 29 February lies between the two days; a common year would give 1.
  EXPECT_EQ(daysFromCivil({2000, 3, 1}) - daysFromCivil({2000, 2, 28}), 2);
  EXPECT_EQ(daysFromCivil({2022, 1, 2}) - daysFromCivil({2021, 12, 30}), 3);
  EXPECT_EQ(parseCompactDate("20230210"), (CivilDate{2023, 2, 10}));
  EXPECT_EQ(parseCompactDate("20230230"), std::nullopt);
  EXPECT_EQ(parseIsoDate("2023-02-10"), (CivilDate{2023, 2, 10}));
  EXPECT_EQ(parseIsoDate("2023-2-10"), std::nullopt);
  EXPECT_EQ(registerDate({2023, 2, 5}), "02-05");
  EXPECT_EQ(fileDateText({2023, 2, 5}), "02-05-2023");
  // Zeros before a short year, as printf's %04d writes them, and none cut
  // from a long one.
  EXPECT_EQ(isoText({42, 11, 30}), "0042-11-30");
  EXPECT_EQ(fileDateText({7, 1, 1}), "01-01-0007");
  EXPECT_EQ(isoText({12345, 1, 9}), "12345-01-09");
  // The minus sign counts toward the width of four, which leaves room for three digits.
  EXPECT_EQ(isoText({-5, 1, 1}), "-005-01-01");
}

TEST(CivilDateTest, YearOfTheFileDate) {
  // Only the end is read, so slashes or a bare year will do, but "1/15/90" ends in "5/90", which
  // is not four digits. 0999 is below 1400.
  const struct {
    std::string_view fileDate;
    std::optional<int> year;
  } cases[] = {
      {"01-15-1990", 1990},   {"1/15/1990", 1990},  {"2024", 2024},
      {"01-15-1990  ", 1990}, {"1/15/90", {}},      {"", {}},
      {"01-15-0999", {}},     {"01-15-19a0", {}},   {"today", {}},
      {"12-31-9999", 9999},   {"01-01-1400", 1400},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(yearOfFileDate(c.fileDate), c.year) << "\"" << c.fileDate << "\"";
  }
}

TEST(CivilDateTest, AYearAsTheUserGivesIt) {
  const struct {
    std::string_view text;
    std::optional<int> year;
  } cases[] = {
      {"2024", 2024}, {"1400", 1400}, {"9999", 9999}, {"1399", {}},  {"0999", {}},
      {"90", {}},     {"02024", {}},  {"20a4", {}},   {" 2024", {}}, {"", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseRegisterYear(c.text), c.year) << "\"" << c.text << "\"";
  }
}

// Every entry is in the one year, whichever side of the file date's month
// and day it falls on: January's file date does not put December's entries
// in the year before, nor December's January's in the year after.
TEST(CivilDateTest, TheYearOfARegistersEntries) {
  // A given year outranks the file date and serves where that has none, as with "today". 29
  // February still needs a leap year: 2023 given refuses it though the file date is in 2024.
  const struct {
    std::optional<int> given;  // --year
    std::string_view fileDate;
    std::string_view entry;
    std::optional<std::string> date;  // nullopt when there is no year or no real day
  } cases[] = {
      {{}, "01-15-1990", "01-14", "1990-01-14"},
      {{}, "01-15-1990", "01-15", "1990-01-15"},
      {{}, "01-15-1990", "01-16", "1990-01-16"},
      {{}, "01-15-1990", "12-31", "1990-12-31"},
      {{}, "01-02-2024", "12-30", "2024-12-30"},
      {{}, "12-20-1990", "01-02", "1990-01-02"},
      {{}, "12-20-1990", "12-19", "1990-12-19"},
      {{}, "12-20-1990", "12-21", "1990-12-21"},
      {{}, "12-31-2023", "02-29", {}},
      {{}, "12-31-2024", "02-29", "2024-02-29"},
      {2024, "01-15-1990", "02-29", "2024-02-29"},
      {2024, "12-20-1990", "01-02", "2024-01-02"},
      {2023, "12-31-2024", "02-29", {}},
      {2024, "today", "3-5", "2024-03-05"},
      {{}, "today", "3-5", {}},
      {{}, "1/15/90", "01-14", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.fileDate) + " " + std::string(c.entry));
    const std::optional<int> year = registerYear(c.given, c.fileDate);
    const std::optional<CivilDate> date = year ? entryDate(c.entry, *year) : std::nullopt;
    // The explicit type gives both arms of the conditional one type, so an absent date compares
    // equal to an absent expectation.
    EXPECT_EQ(date ? std::optional<std::string>(isoText(*date)) : std::nullopt, c.date);
  }
}

TEST(CivilDateTest, AnEntrysDateText) {
  // 1992 is a leap year, which lets 02-29 pass. Each part takes one or two digits, so 003-15 fails
  // on its length though its value is 3.
  const struct {
    std::string_view text;
    std::optional<CivilDate> date;  // in 1992
  } cases[] = {
      {"03-15", CivilDate{1992, 3, 15}},
      {"3-15", CivilDate{1992, 3, 15}},
      {" 1-5 ", CivilDate{1992, 1, 5}},
      {"02-29", CivilDate{1992, 2, 29}},
      {"02-30", {}},
      {"04-31", {}},
      {"13-05", {}},
      {"00-05", {}},
      {"01-00", {}},
      {"003-15", {}},
      {"03-015", {}},
      {"3/15", {}},
      {"1.-03", {}},
      {"-5", {}},
      {"3-", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(entryDate(c.text, 1992), c.date) << "\"" << c.text << "\"";
  }
}

}  // namespace
}  // namespace meridux
