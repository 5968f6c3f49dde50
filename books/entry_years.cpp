/*
 * Works out a calendar year for entries whose own text gives only a month and day. Entries and
 * import records are reduced to comparable keys; in register order, an entry takes the nearest
 * unused record of equal amount and direction within the day limit. Without one, or when its year
 * would put the entry after the file date, the year comes from the file date. A year given by the
 * caller bypasses all of this. The counts and record dates gathered on the way are what the
 * warning line is later built from.
 */
#include "books/entry_years.h"

#include <cmath>
#include <cstdlib>

#include "books/message_text.h"
#include "console/error_code.h"
#include "console/number_text.h"
#include "register/entry_record.h"

namespace meridux {

namespace {

// What an entry can be matched by: its day of the year, its amount as the
// program reads it, and whether it is money in.
struct EntryKey {
  int month = 0;
  int day = 0;
  float amount = 0.0f;
  bool in = false;
};

// Only accounts A to N give a key, so a balance entry ("$") can match no import record. D is the
// one account that counts as money in.
std::optional<EntryKey> entryKey(const EntryRecord& record) {
  // In a leap year, so that 02-29 is a day.
  const auto date = entryDate(std::string_view(record).substr(0, 5), 2000);
  const char code = recordAccount(record);
  if (!date || code < 'A' || code > 'N') {
    return std::nullopt;
  }
  try {
    return EntryKey{date->month, date->day, recordAmount(record), code == 'D'};
  } catch (const ErrorCondition&) {
    // An amount that cannot be read costs the entry its key, not the whole register its years.
    return std::nullopt;
  }
}

struct RecordKey {
  CivilDate date;
  float amount = 0.0f;
  bool in = false;
};

std::optional<RecordKey> recordKey(const ImportedRecord& r) {
  const auto date = parseIsoDate(r.date);
  if (!date || r.amount.empty()) {
    return std::nullopt;
  }
  // The amount loses its sign and is narrowed to single precision, so that it can equal an entry's
  // float exactly; the sign becomes the direction. "-28.58" gives 28.58 with in false.
  return RecordKey{*date, toSingle(std::fabs(parseVal(r.amount))), r.amount.front() != '-'};
}

// The entry's year nearest the record's date, and how many days lie between.
struct Nearest {
  int year = 0;
  long days = 0;
};

std::optional<Nearest> nearestTo(const EntryKey& e, const CivilDate& date) {
  std::optional<Nearest> best;
  // The neighbouring years matter around New Year: for 12-30 and a record of 2022-01-02, 2021 is 3
  // days away and 2022 is 362.
  for (int year = date.year - 1; year <= date.year + 1; ++year) {
    const CivilDate d{year, e.month, e.day};
    // 02-29 is tried only in leap years, so near 2022 it finds no year at all.
    if (!isCalendarDay(d)) {
      continue;
    }
    const long days = std::labs(daysFromCivil(d) - daysFromCivil(date));
    if (!best || days < best->days) {
      best = Nearest{year, days};
    }
  }
  return best;
}

// A year later, 29 February as 28 February.
CivilDate yearAfter(const CivilDate& d) {
  CivilDate next{d.year + 1, d.month, d.day};
  if (!isCalendarDay(next)) {
    next.day = daysInMonth(next.year, next.month);
  }
  return next;
}

}  // namespace

RegisterYears registerYears(const Register& reg,
                            std::string_view fileDate,
                            std::optional<int> given,
                            const std::vector<ImportedRecord>& imported) {
  RegisterYears out;
  const auto count = static_cast<std::size_t>(reg.count);
  out.years.assign(count, given);
  out.records.assign(count, std::nullopt);
  if (given) {
    // No record is matched and guessed stays 0, so the warning is empty too.
    return out;
  }
  const std::optional<CivilDate> saved = parseFileDate(fileDate);
  const std::optional<int> fileYear = yearOfFileDate(fileDate);

  // Unreadable records keep an empty slot, so that one index serves keys, used and imported alike.
  std::vector<std::optional<RecordKey>> keys;
  keys.reserve(imported.size());
  for (const ImportedRecord& r : imported) {
    keys.push_back(recordKey(r));
  }
  std::vector<bool> used(imported.size(), false);

  for (std::size_t i = 0; i < count; ++i) {
    const EntryRecord& record = reg.record(static_cast<int>(i) + 1);
    const std::optional<EntryKey> e = entryKey(record);
    std::optional<Nearest> best;
    std::size_t bestRecord = 0;
    for (std::size_t k = 0; e && k < keys.size(); ++k) {
      if (used[k] || !keys[k] || keys[k]->amount != e->amount || keys[k]->in != e->in) {
        continue;
      }
      const std::optional<Nearest> n = nearestTo(*e, keys[k]->date);
      // The strict comparison lets the earlier record win when two are equally near.
      if (n && n->days <= kImportRecordDays && (!best || n->days < best->days)) {
        best = n;
        bestRecord = k;
      }
    }
    if (best) {
      // The record is spent even if the file date rejects its year below, so a later entry alike
      // cannot claim it.
      used[bestRecord] = true;
      out.records[i] = bestRecord;
      const CivilDate recordDate = keys[bestRecord]->date;
      out.firstRecord = out.firstRecord ? std::min(*out.firstRecord, recordDate) : recordDate;
      out.lastRecord = out.lastRecord ? std::max(*out.lastRecord, recordDate) : recordDate;
      // With file date 01-03-2021, an entry 06-15 matched to 2021-06-15 fails here, is counted,
      // and falls through to get 2020.
      if (!saved || CivilDate{best->year, e->month, e->day} <= *saved) {
        out.years[i] = best->year;
        continue;
      }
      ++out.recordsAfterFileDate;
    }
    if (saved) {
      const auto date = entryDate(std::string_view(record).substr(0, 5), 2000);
      // An entry without a real day goes by the month columns 1-2 give, as
      // the journal places it.
      const float month = recordMonth(record);
      if (date) {
        out.years[i] = yearNotAfter(date->month, date->day, *saved);
      } else if (month >= 1.0f && month <= 12.0f && month == std::trunc(month)) {
        out.years[i] = yearNotAfter(static_cast<int>(month), 1, *saved);
      } else {
        out.years[i] = saved->year;
      }
    } else {
      out.years[i] = fileYear;
    }
    if (out.years[i]) {
      ++out.guessed;
    }
  }
  // Exactly one year apart does not count as more.
  out.spansMoreThanAYear =
      out.firstRecord && out.lastRecord && yearAfter(*out.firstRecord) < *out.lastRecord;
  return out;
}

std::string RegisterYears::warning(std::string_view fileDate) const {
  if (guessed == 0) {
    return {};
  }
  std::string text = "the year of " + std::to_string(guessed) +
                     (guessed == 1 ? " entry" : " entries") + " is a guess from the file date \"" +
                     printable(fileDate) + "\"";
  if (recordsAfterFileDate > 0) {
    text += " (" + std::to_string(recordsAfterFileDate) +
            " of them with an import record dated after it)";
  }
  if (spansMoreThanAYear) {
    text += ", and the import records span more than twelve months (" + isoText(*firstRecord) +
            " to " + isoText(*lastRecord) + ")";
  } else {
    text += ": no import record names them";
  }
  return text;
}

}  // namespace meridux
