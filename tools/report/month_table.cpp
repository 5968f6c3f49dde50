#include "tools/report/month_table.h"

#include <cmath>

#include "console/error_code.h"
#include "console/number_text.h"
#include "register/entry_record.h"
#include "tools/export/amounts.h"
#include "tools/export/money_text.h"

namespace meridux::report {

namespace {

std::size_t indexOf(char code) {
  return static_cast<std::size_t>(code - 'A');
}

// The month of columns 1-2 when it is a whole number from 1 to 12.
std::optional<int> entryMonth(const EntryRecord& record) {
  const float month = recordMonth(record);
  if (!(month >= 1.0f && month <= 12.0f) || month != std::trunc(month)) {
    return std::nullopt;
  }
  return static_cast<int>(month);
}

struct ReadEntry {
  int month = 0;
  char code = 0;
  Decimal amount;
};

// Every entry that has a month and an amount the program can read.
std::vector<ReadEntry> readEntries(const Register& reg, MonthTable& table) {
  std::vector<ReadEntry> entries;
  for (int i = 1; i <= reg.count; ++i) {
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
    entries.push_back({*month, recordAccount(record), amount.exact});
  }
  return entries;
}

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

void compareWithScreen(const MonthFigures& m, std::vector<ScreenDifference>& out) {
  auto compare = [&](char code, const Decimal& exact, float shown) {
    ScreenDifference d{m.month, code, screenText(shown), groupedCents(exact)};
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

MonthTable buildMonthTable(const Register& reg, std::optional<MonthRange> range) {
  MonthTable table;
  const std::vector<ReadEntry> entries = readEntries(reg, table);
  std::vector<int> months;
  if (range) {
    for (int m = range->first; m <= range->last; ++m) {
      months.push_back(m);
    }
  } else {
    months = monthsWithEntries(reg);
  }
  for (int month : months) {
    MonthFigures m;
    m.month = month;
    for (const ReadEntry& e : entries) {
      if (e.month <= month) {
        m.balance += balanceEffect(e);
      }
      if (e.month != month) {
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
    try {
      m.screen = addUpSummary(reg, static_cast<float>(month));
      m.screenDebits = sumDebits(m.screen.totals);
      compareWithScreen(m, table.differences);
    } catch (const ErrorCondition& e) {
      if (e.code() != ErrorCode::Overflow) {
        throw;
      }
      m.screenOverflows = true;
    }
    table.months.push_back(std::move(m));
  }
  return table;
}

}  // namespace meridux::report
