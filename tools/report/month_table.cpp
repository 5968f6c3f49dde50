/*
 * Adds up register entries by month and account in exact decimals and sets the result beside the
 * single-precision summary screen. buildMonthTable first has readEntries turn each part of the
 * book into plain entries, then settles which months get a row, and then goes through all entries
 * once per month. Years and months travel as one number, year * 12 + month, so that their order is
 * date order. Entries that cannot be used are counted in the table.
 */
#include "tools/report/month_table.h"

#include <cmath>
#include <set>

#include "console/error_code.h"
#include "console/number_text.h"
#include "register/entry_record.h"
#include "tools/export/amounts.h"
#include "tools/export/money_text.h"

namespace meridux::report {

namespace {

// Only for codes A to N; other codes must be ruled out first, as with isAccountCode.
std::size_t indexOf(char code) {
  return static_cast<std::size_t>(code - 'A');
}

// The month of columns 1-2 when it is a whole number from 1 to 12.
std::optional<int> entryMonth(const EntryRecord& record) {
  const float month = recordMonth(record);
  // Written as a negated range so that a NaN, which fails every comparison, is refused too.
  if (!(month >= 1.0f && month <= 12.0f) || month != std::trunc(month)) {
    return std::nullopt;
  }
  return static_cast<int>(month);
}

struct ReadEntry {
  int year = 0;
  int month = 0;
  char code = 0;
  Decimal amount;

  int key() const { return year * 12 + month; }
};

// Every counted entry that has a month and an amount the program can read.
void readEntries(const BookPart& part, MonthTable& table, std::vector<ReadEntry>& entries) {
  const Register& reg = *part.reg;
  for (int i = 1; i <= reg.count; ++i) {
    const auto at = static_cast<std::size_t>(i - 1);
    // An entry beyond the end of counted is taken as counted, so an empty list means that every
    // entry counts.
    if (at < part.counted.size() && !part.counted[at]) {
      continue;
    }
    const EntryRecord& record = reg.record(i);
    const std::optional<int> month = entryMonth(record);
    if (!month) {
      ++table.entriesWithoutMonth;
      continue;
    }
    const exporter::AmountReading amount = exporter::readAmount(record);
    if (amount.problem == exporter::AmountReading::Problem::Overflow) {
      ++table.amountsNotRead;
      continue;
    }
    // An entry without a known year gets 0, which puts it before every dated entry in the running
    // balance.
    const int year = at < part.years.size() ? part.years[at].value_or(0) : 0;
    entries.push_back({year, *month, recordAccount(record), amount.exact});
  }
}

// What an entry adds to the checkbook balance: a deposit of 50.00 gives 50.00, the same amount
// under F gives -50.00, and a code that is neither an account nor a balance entry gives zero.
Decimal balanceEffect(const ReadEntry& e) {
  if (e.code == exporter::kBalanceEntryCode || e.code == kDepositsCode) {
    return e.amount;
  }
  return exporter::isAccountCode(e.code) ? -e.amount : Decimal();
}

std::string screenText(float value) {
  const std::string text = formatUsing(kAmountPicture, value);
  const auto first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first);
}

// Compares the written texts, not the numbers, so a rounding error too small to show in the
// picture is no difference.
void compareWithScreen(const MonthFigures& m, std::vector<ScreenDifference>& out) {
  auto compare = [&](char code, const Decimal& exact, float shown) {
    ScreenDifference d{m.year, m.month, code, screenText(shown), groupedCents(exact)};
    if (d.screenText != d.exactText) {
      out.push_back(std::move(d));
    }
  };
  for (char code = 'A'; code <= 'N'; ++code) {
    compare(code, m.accounts[indexOf(code)], m.screen.totals[indexOf(code)]);
  }
  compare(0, m.spent, m.screenDebits);
}

}  // namespace

std::string monthName(int month) {
  static constexpr const char* kNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  return month >= 1 && month <= 12 ? kNames[month - 1] : "?";
}

std::vector<int> monthsWithEntries(const Register& reg) {
  std::array<bool, 13> seen{};
  for (int i = 1; i <= reg.count; ++i) {
    if (const std::optional<int> month = entryMonth(reg.record(i))) {
      seen[static_cast<std::size_t>(*month)] = true;
    }
  }
  std::vector<int> months;
  for (int m = 1; m <= 12; ++m) {
    if (seen[static_cast<std::size_t>(m)]) {
      months.push_back(m);
    }
  }
  return months;
}

std::string monthHeading(int year, int month) {
  return year > 0 ? monthName(month) + " " + std::to_string(year) : monthName(month);
}

std::string monthKey(int year, int month) {
  const std::string mm = (month < 10 ? "0" : "") + std::to_string(month);
  return year > 0 ? std::to_string(year) + "-" + mm : mm;
}

MonthTable buildMonthTable(const std::vector<BookPart>& book, std::optional<MonthRange> range) {
  MonthTable table;
  std::vector<ReadEntry> entries;
  for (const BookPart& part : book) {
    readEntries(part, table, entries);
  }
  // The months as year * 12 + month, in order.
  std::set<int> keys;
  std::set<int> years;
  for (const ReadEntry& e : entries) {
    keys.insert(e.key());
    years.insert(e.year);
  }
  // A range replaces the months found, so months without entries get rows too: March to April with
  // entries in 2020 and 2021 gives four rows. With no entries at all, year 0 stands in and the
  // range still gives its rows.
  if (range) {
    keys.clear();
    if (years.empty()) {
      years.insert(0);
    }
    for (const int year : years) {
      for (int m = range->first; m <= range->last; ++m) {
        keys.insert(year * 12 + m);
      }
    }
  }
  // A month number of one register whose entries are all of one year is
  // what the summary screen adds up for it.
  std::array<std::set<int>, 13> yearsOfMonth;
  for (const ReadEntry& e : entries) {
    yearsOfMonth[static_cast<std::size_t>(e.month)].insert(e.year);
  }
  for (const int key : keys) {
    MonthFigures m;
    // The 1 is taken off because months run from 1 to 12. December 2021 is 24264: 24263 / 12 gives
    // 2021 and leaves month 12, where 24264 / 12 would give 2022 and month 0.
    m.year = (key - 1) / 12;
    m.month = key - m.year * 12;
    for (const ReadEntry& e : entries) {
      // Must come before the test for the month itself: the balance takes in all earlier entries,
      // also those of months outside the range.
      if (e.key() <= key) {
        m.balance += balanceEffect(e);
      }
      if (e.key() != key) {
        continue;
      }
      ++m.entries;
      if (exporter::isAccountCode(e.code)) {
        m.accounts[indexOf(e.code)] += e.amount;
      }
    }
    for (char code = 'A'; code <= 'N'; ++code) {
      if (code != kDepositsCode) {
        m.spent += m.accounts[indexOf(code)];
      }
    }
    m.deposits = m.accounts[indexOf(kDepositsCode)];
    m.net = m.deposits - m.spent;
    const std::set<int>& sameMonth = yearsOfMonth[static_cast<std::size_t>(m.month)];
    if (book.size() == 1 && sameMonth.size() <= 1) {
      try {
        m.screen = addUpSummary(*book.front().reg, static_cast<float>(m.month));
        m.screenDebits = sumDebits(m.screen.totals);
        compareWithScreen(m, table.differences);
      } catch (const ErrorCondition& e) {
        // Only an overflow is an expected outcome of the screen's sums. The month then keeps its
        // exact figures and is flagged; any other error goes on to the caller.
        if (e.code() != ErrorCode::Overflow) {
          throw;
        }
        m.screenOverflows = true;
      }
    }
    table.months.push_back(std::move(m));
  }
  return table;
}

// Makes a book of one part in which each entry has the given year; the empty counted list lets
// every entry count.
MonthTable buildMonthTable(const Register& reg, std::optional<MonthRange> range, int year) {
  return buildMonthTable(
      {BookPart{
          &reg, std::vector<std::optional<int>>(static_cast<std::size_t>(reg.count), year), {}}},
      range);
}

}  // namespace meridux::report
