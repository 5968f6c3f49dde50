/*
 * Loads registers with their marks, years and import records, then joins them so that an entry
 * carried into a later register counts once. Each register is compared only with the counted
 * entries of those before it, so the book must list them oldest first. A match drops the later
 * copy and hands its mark to the first one. Dropped entries keep their place, so entry i stays at
 * index i - 1.
 */
#include "tools/export/book.h"

#include "books/message_text.h"
#include "books/text_convert.h"
#include "datafile/clearing_marks.h"
#include "register/entry_record.h"
#include "tools/companion/command_line.h"
#include "tools/companion/input_file.h"
#include "tools/export/amounts.h"
#include "tools/export/entry_columns.h"
#include "tools/export/journal.h"

namespace meridux::exporter {

namespace {

using companion::Failure;

// The entries that the reconciliation marks beside the register call cleared
// or reconciled; none when there are no marks.
std::vector<bool> clearedEntries(const std::string& dataFile, const Register& reg, Disk& disk) {
  const companion::RegisterMarks m = companion::readRegisterMarks(disk, dataFile, reg);
  if (!m.bytes) {
    return {};
  }
  // Balance entries count as cleared, as the reconciliation counts them.
  std::vector<bool> cleared;
  for (int i = 1; i <= reg.count; ++i) {
    cleared.push_back(m.marks.entries[static_cast<std::size_t>(i - 1)] != Mark::None ||
                      recordAccount(reg.record(i)) == kBalanceEntryCode);
  }
  return cleared;
}

// An empty vector, as for a register read without marks, makes every entry uncleared.
bool clearedAt(const BookRegister& r, int entry) {
  const auto at = static_cast<std::size_t>(entry - 1);
  return at < r.cleared.size() && r.cleared[at];
}

std::optional<CivilDate> dateOf(const BookRegister& r, int entry) {
  const std::optional<int> year = r.years.yearOf(entry);
  return year ? entryDate(std::string_view(r.reg->record(entry)).substr(0, 5), *year)
              : std::nullopt;
}

// Null when the entry has no import record; otherwise it points into r.imported and is good only
// while that vector is unchanged.
const ImportedRecord* recordOf(const BookRegister& r, int entry) {
  const auto k = r.years.records[static_cast<std::size_t>(entry - 1)];
  return k ? &r.imported[*k] : nullptr;
}

// The day of the register's first balance forward: entries of an earlier
// register after it are the ones a close carries whatever their marks.
std::optional<CivilDate> closingDayOf(const BookRegister& r) {
  // Only the first balance forward is looked at: if its date is not known the result is empty, and
  // joinBook then counts all of this register's entries.
  for (int i = 1; i <= r.reg->count; ++i) {
    if (isBalanceForward(r.reg->record(i))) {
      return dateOf(r, i);
    }
  }
  return std::nullopt;
}

}  // namespace

bool isBalanceForward(const EntryRecord& record) {
  return recordAccount(record) == kBalanceEntryCode &&
         trimmed(entryColumns(record).name) == kBalanceForwardName;
}

BookRegister readBookRegister(Disk& disk,
                              const std::string& path,
                              std::optional<int> given,
                              bool withMarks) {
  return readBookRegister(disk, path, companion::readRegisterFile(disk, path), given, withMarks);
}

BookRegister readBookRegister(Disk& disk,
                              const std::string& path,
                              std::string bytes,
                              std::optional<int> given,
                              bool withMarks) {
  BookRegister r;
  r.path = path;
  r.header = companion::loadRegister(std::move(bytes), path, *r.reg);
  r.imported = companion::readImportRecords(disk, path);
  // The years are worked out from the header's file date and the import records, so both must be
  // loaded before.
  r.years = registerYears(*r.reg, r.header.fileDate, given, r.imported);
  if (withMarks) {
    r.cleared = clearedEntries(path, *r.reg, disk);
  }
  return r;
}

std::vector<std::vector<BookEntry>> joinBook(const std::vector<BookRegister>& book) {
  std::vector<std::vector<BookEntry>> out;
  // Where each counted entry stands: register and entry.
  std::vector<std::pair<std::size_t, int>> counted;
  for (std::size_t k = 0; k < book.size(); ++k) {
    const BookRegister& r = book[k];
    std::vector<BookEntry> entries;
    const std::optional<CivilDate> closingDay = k > 0 ? closingDayOf(r) : std::nullopt;
    // An earlier entry is matched at most once per register: with two equal carriable records
    // before and three here, two are carried and the third counts as new. The flags start afresh
    // for each register, as a later one may carry the same entry again.
    std::vector<bool> taken(counted.size(), false);
    for (int i = 1; i <= r.reg->count; ++i) {
      const EntryRecord& record = r.reg->record(i);
      BookEntry e{true, r.years.yearOf(i), clearedAt(r, i), {}};
      if (k > 0 && closingDay && isBalanceForward(record)) {
        e.counted = false;
        e.leftOut = "the balance forward of the registers before";
        entries.push_back(std::move(e));
        continue;
      }
      for (std::size_t c = 0; k > 0 && closingDay && c < counted.size(); ++c) {
        const auto [ck, ci] = counted[c];
        if (taken[c] || ck == k || book[ck].reg->record(ci) != record) {
          continue;
        }
        BookEntry& first = out[ck][static_cast<std::size_t>(ci - 1)];
        const std::optional<CivilDate> firstDate = dateOf(book[ck], ci);
        // A cleared entry with a checking amount qualifies only when dated strictly after the
        // closing day; without a known date it does not.
        const bool carriable =
            !first.cleared || !checkingAmount(record) || (firstDate && *firstDate > *closingDay);
        const ImportedRecord* a = recordOf(book[ck], ci);
        const ImportedRecord* b = recordOf(r, i);
        // Import records can part two equal entries only when both have one.
        if (!carriable || (a && b && !a->sameTransaction(*b))) {
          continue;
        }
        taken[c] = true;
        // The newer mark replaces the older, so the next register's test sees whether the entry
        // was cleared here.
        first.cleared = e.cleared;
        e.counted = false;
        e.leftOut = "carried from " + printable(book[ck].path) + ", counted there";
        break;
      }
      entries.push_back(std::move(e));
    }
    out.push_back(std::move(entries));
    // Added only once the register is done, so equal entries within one register never match each
    // other. Carried copies stay out, so a third register's copy is matched to the first.
    for (int i = 1; i <= r.reg->count; ++i) {
      if (out[k][static_cast<std::size_t>(i - 1)].counted) {
        counted.emplace_back(k, i);
      }
    }
  }
  return out;
}

}  // namespace meridux::exporter
