#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "books/civil_date.h"
#include "books/imported_file.h"
#include "register/register.h"

// The year of each entry of a register, which holds only months and days:
// one rule for every companion command.
namespace meridux {

// Within this many days of its statement date an entry can stand for a
// statement transaction (the import's matching takes the same).
inline constexpr long kImportRecordDays = 3;

struct RegisterYears {
  // One per entry, entry 1 at 0; nothing when no year is known.
  std::vector<std::optional<int>> years;
  // The import record that names each entry (an index into the records).
  std::vector<std::optional<std::size_t>> records;
  // Entries dated from the file date (or the year it ends in) alone.
  int guessed = 0;
  // Of those, the entries whose import record is dated after the file date.
  int recordsAfterFileDate = 0;
  // The dates of the import records that name entries, when they span more
  // than twelve months: a month and day could then fall in more than one year.
  std::optional<CivilDate> firstRecord;
  std::optional<CivilDate> lastRecord;
  bool spansMoreThanAYear = false;

  // The year of entry 1 to count.
  std::optional<int> yearOf(int entry) const { return years[static_cast<std::size_t>(entry - 1)]; }
  // What standard error says when the rule had to guess, in one line; empty
  // when it did not.
  std::string warning(std::string_view fileDate) const;
};

// The years of the register's entries: the given year (--year) for all of
// them; else the year of the import record that names the entry (of the same
// amount and direction, dated within kImportRecordDays of the entry, each
// record naming one entry), unless that would date it after the file date;
// else yearNotAfter the file date; else, for a file date that only ends in a
// year, that year.
RegisterYears registerYears(const Register& reg,
                            std::string_view fileDate,
                            std::optional<int> given,
                            const std::vector<ImportedRecord>& imported);

}  // namespace meridux
