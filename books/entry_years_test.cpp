/*
 * Tests the choice of a year for entries that hold only a month and day, from the date helpers up
 * to the warning text. The first tests check the file date rule and its parsing alone. The later
 * ones build a small register and a list of import records through the helpers below, run
 * registerYears on them, and compare the years, the guess count and the warning. Each register is
 * built afresh, so no test depends on another.
 */
#include "books/entry_years.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "register/entry_record.h"

namespace meridux {
namespace {

// The year wanted is the latest one in which the month and day exist and do not fall after the
// file date. For 01-15-2021 that makes 01-15 still 2021, but 01-16 already 2020.
TEST(EntryYearsTest, TheYearAFileDateGivesAMonthAndDay) {
  const struct {
    std::string_view fileDate;
    int month;
    int day;
    int year;
  } cases[] = {
      // A file date in January: the rest of the year is the year before.
      {"01-15-2021", 1, 14, 2021},
      {"01-15-2021", 1, 15, 2021},
      {"01-15-2021", 1, 16, 2020},
      {"01-15-2021", 12, 31, 2020},
      {"01-01-2025", 1, 1, 2025},
      {"01-01-2025", 12, 31, 2024},
      // In December: nearly all of its own year.
      {"12-20-2021", 1, 2, 2021},
      {"12-20-2021", 12, 19, 2021},
      {"12-20-2021", 12, 20, 2021},
      {"12-21-2021", 12, 22, 2020},
      {"12-31-2021", 12, 31, 2021},
      // 29 February: the nearest year on or before the file date that has one.
      {"01-15-2021", 2, 29, 2020},
      {"12-20-2021", 2, 29, 2020},
      {"03-01-2023", 2, 29, 2020},
      {"02-28-2024", 2, 29, 2020},
      {"02-29-2024", 2, 29, 2024},
      {"03-01-2024", 2, 29, 2024},
      {"01-10-2101", 2, 29, 2096},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.fileDate) + " " + std::to_string(c.month) + "-" +
                 std::to_string(c.day));
    const std::optional<CivilDate> fileDate = parseFileDate(c.fileDate);
    // Stops here on an unreadable date, since the next lines dereference it.
    ASSERT_TRUE(fileDate);
    EXPECT_EQ(yearNotAfter(c.month, c.day, *fileDate), c.year);
    // Checks the table itself: a wanted year that lies after the file date would be a mistake in
    // the row.
    EXPECT_LE((CivilDate{c.year, c.month, c.day}), *fileDate);
  }
}

// Spaces around the date are accepted, but the digits must be full width, the separators hyphens
// and the day a real one. The year 0999 is refused although it has four digits.
TEST(EntryYearsTest, FileDates) {
  EXPECT_EQ(parseFileDate("01-03-2027"), (CivilDate{2027, 1, 3}));
  EXPECT_EQ(parseFileDate(" 12-31-1999  "), (CivilDate{1999, 12, 31}));
  for (const std::string_view bad : {"02-30-2024", "1-3-2027", "01-03-27", "13-01-2020", "today",
                                     "01/03/2027", "01-03-0999", ""}) {
    EXPECT_FALSE(parseFileDate(bad)) << bad;
  }
}

std::unique_ptr<Register> registerOf(const std::vector<EntryRecord>& records) {
  auto reg = std::make_unique<Register>();
  for (const EntryRecord& r : records) {
    // Records are numbered from 1, so the raised count is the number of the record being stored.
    reg->count += 1;
    reg->setRecord(reg->count, r);
  }
  return reg;
}

// Only the date, account and amount vary, since these are what the year rule reads. In these tests
// "A" stands for money out and "D" for money in.
EntryRecord entry(std::string_view date, std::string_view account, std::string_view amount) {
  return buildRecord(date, "", "PAYEE", account, "*", amount);
}

// The id is made from the date just to have one; matching looks at the date and the amount alone.
// A leading "-" in the amount means money out.
ImportedRecord imported(std::string_view date, std::string_view amount) {
  return ImportedRecord{std::string(date), std::string(amount), "", "ID" + std::string(date)};
}

// Runs the whole rule without a given year, so that each row shows which source won: an import
// record, the file date, or neither.
TEST(EntryYearsTest, AnEntrysYearByItsImportRecordElseByTheFileDate) {
  using Years = std::vector<std::optional<int>>;
  // In the balance row the record has the entry's very date and amount, yet "$" keeps it from
  // matching, so all three entries are guesses. There 02-29 goes back to 2020, the last leap year
  // before the file date, and month 13 simply takes the file date's year.
  const struct {
    const char* what;
    std::string_view fileDate;
    std::vector<EntryRecord> entries;
    std::vector<ImportedRecord> records;
    Years years;
    int guessed;
  } cases[] = {
      {"a 2021 statement saved in 2027: the records' year, none after the file date",
       "01-03-2027",
       {entry("06-15", "A", "28.58"), entry("09-01", "D", "1000.00")},
       {imported("2021-06-15", "-28.58"), imported("2021-09-01", "1000.00")},
       {2021, 2021},
       0},
      {"the same without the records: the year before the file date's",
       "01-03-2027",
       {entry("06-15", "A", "28.58"), entry("09-01", "D", "1000.00")},
       {},
       {2026, 2026},
       2},
      {"a matched entry three days from its record, across the new year",
       "03-01-2022",
       {entry("12-30", "A", "5.00"), entry("01-04", "A", "5.00")},
       {imported("2022-01-02", "-5.00"), imported("2022-01-05", "-5.00")},
       {2021, 2022},
       0},
      {"four days are too far; another amount or direction names no entry",
       "03-01-2022",
       {entry("12-29", "A", "5.00"), entry("01-05", "A", "5.01"), entry("01-06", "D", "5.00")},
       {imported("2022-01-02", "-5.00"), imported("2021-01-05", "-5.00"),
        imported("2021-01-06", "-5.00")},
       {2021, 2022, 2022},
       3},
      {"one record names one entry: the second of two alike is a guess",
       "01-15-2021",
       {entry("06-01", "A", "9.00"), entry("06-01", "A", "9.00")},
       {imported("2019-06-01", "-9.00")},
       {2019, 2020},
       1},
      {"a record that would date its entry after the file date gives way",
       "01-03-2021",
       {entry("06-15", "A", "28.58")},
       {imported("2021-06-15", "-28.58")},
       {2020},
       1},
      {"a balance entry and an unreal date go by the file date",
       "12-31-2023",
       {entry("01-01", "$", "100.00"), entry("02-29", "A", "1.00"), entry("13-01", "A", "1.00")},
       {imported("2023-01-01", "100.00")},
       {2023, 2020, 2023},
       3},
      {"a file date that only ends in a year gives that year",
       "Jan 2024",
       {entry("06-15", "A", "28.58"), entry("07-01", "A", "1.00")},
       {imported("2023-06-15", "-28.58")},
       {2023, 2024},
       1},
      {"no year at all", "today", {entry("06-15", "A", "28.58")}, {}, {std::nullopt}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto reg = registerOf(c.entries);
    const RegisterYears y = registerYears(*reg, c.fileDate, std::nullopt, c.records);
    EXPECT_EQ(y.years, c.years);
    // The count tells apart what the years cannot: 12-29 is 2021 both by the record four days away
    // and by the file date, and only the 3 guesses show that the record was not used.
    EXPECT_EQ(y.guessed, c.guessed);
    // A warning must appear exactly when something was guessed; with "today" no year is known, so
    // there is nothing to warn of.
    EXPECT_EQ(y.warning(c.fileDate).empty(), c.guessed == 0);
  }
}

// The record would give 2021 and the file date 2026 for the first entry, so 1999 shows that the
// given year beats both.
TEST(EntryYearsTest, TheGivenYearTakesEveryEntryAndGuessesNothing) {
  const auto reg = registerOf({entry("06-15", "A", "28.58"), entry("12-31", "D", "1.00")});
  const RegisterYears y =
      registerYears(*reg, "01-03-2027", 1999, {imported("2021-06-15", "-28.58")});
  EXPECT_EQ(y.years, (std::vector<std::optional<int>>{1999, 1999}));
  EXPECT_EQ(y.warning("01-03-2027"), "");
}

// The four entries cover a record rejected by the file date, two accepted records and an entry
// without a record, so the text has both of its optional parts.
TEST(EntryYearsTest, WhatStandardErrorSaysOfAGuess) {
  const auto reg = registerOf({entry("06-15", "A", "28.58"), entry("07-01", "A", "1.00"),
                               entry("02-01", "A", "2.00"), entry("01-10", "A", "3.00")});
  RegisterYears y =
      registerYears(*reg, "01-03-2021", std::nullopt,
                    {imported("2021-06-15", "-28.58"), imported("2019-07-01", "-1.00"),
                     imported("2020-02-01", "-2.00")});
  // The first entry keeps its record although the year of that record was refused.
  EXPECT_EQ(y.records, (std::vector<std::optional<std::size_t>>{0, 1, 2, std::nullopt}));
  // 2021-06-15 lies after the file date, so the first entry falls back to 2020. The last has no
  // record, and 01-10 comes after 01-03, which makes it 2020 as well.
  EXPECT_EQ(y.years, (std::vector<std::optional<int>>{2020, 2019, 2020, 2020}));
  EXPECT_TRUE(y.spansMoreThanAYear);
  EXPECT_EQ(y.warning("01-03-2021"),
            "the year of 2 entries is a guess from the file date \"01-03-2021\" (1 of them with an "
            "import record dated after it), and the import records span more than twelve months "
            "(2019-07-01 to 2021-06-15)");
  // With a single matched record the first and last dates are the same, so there is no span, and
  // the other three entries are guesses.
  y = registerYears(*reg, "12-31-2021", std::nullopt, {imported("2021-06-15", "-28.58")});
  EXPECT_FALSE(y.spansMoreThanAYear);
  EXPECT_EQ(y.warning("12-31-2021"),
            "the year of 3 entries is a guess from the file date \"12-31-2021\": no import record "
            "names them");
}

}  // namespace
}  // namespace meridux
