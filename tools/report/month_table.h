#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "books/decimal.h"
#include "menus/account_names.h"
#include "register/account_totals.h"
#include "register/register.h"
#include "tools/export/money_text.h"

// The register's entries added up by month and account, exactly, beside
// what the summary screen shows for the same month in single precision.
namespace meridux::report {

using exporter::centsText;
using exporter::groupedCents;

inline constexpr char kDepositsCode = 'D';

struct MonthRange {
  int first = 1;  // 1-12
  int last = 12;  // first-12
};

struct MonthFigures {
  int year = 0;  // 0 when no year is known
  int month = 0;
  std::array<Decimal, kAccountCount> accounts{};  // A to N, D included
  Decimal spent;                                  // the thirteen accounts other than D
  Decimal deposits;                               // account D
  Decimal net;                                    // deposits less spent
  // The checkbook balance at the month's end: balance entries and deposits
  // of this and every earlier month add, the other accounts subtract.
  Decimal balance;
  int entries = 0;
  // The month summary of the screen for this month.
  SummaryValues screen;
  float screenDebits = 0.0f;
  bool screenOverflows = false;  // the screen stops with Overflow instead
};

// A figure that the summary screen shows otherwise; code is an account, or
// 0 for the total debits.
struct ScreenDifference {
  int year = 0;
  int month = 0;
  char code = 0;
  std::string screenText;  // as the screen's picture writes it
  std::string exactText;   // exact, in cents
};

struct MonthTable {
  std::vector<MonthFigures> months;  // in date order
  std::vector<ScreenDifference> differences;
  int entriesWithoutMonth = 0;  // columns 1-2 are no month 1-12
  int amountsNotRead = 0;       // beyond what the program can read
};

// The months that hold at least one entry (1-12), in order.
std::vector<int> monthsWithEntries(const Register& reg);

// A register of a book and what the book makes of its entries (entry 1 at
// 0): the year of each, and whether it is counted here (see
// exporter::joinBook).
struct BookPart {
  const Register* reg = nullptr;
  std::vector<std::optional<int>> years;
  std::vector<bool> counted;
};

// The table for the months of the range in every year with entries, or for
// every month with entries, in date order. The month summary screen is
// compared where it adds up the same entries: a book of one register, and a
// month whose entries are all of one year.
MonthTable buildMonthTable(const std::vector<BookPart>& book, std::optional<MonthRange> range);
// One register whose entries are all of one year (0: not known).
MonthTable buildMonthTable(const Register& reg, std::optional<MonthRange> range, int year = 0);

// "Jan" to "Dec".
std::string monthName(int month);
// "Jun 2021"; "Jun" when the year is not known.
std::string monthHeading(int year, int month);
// "2021-06"; "06" when the year is not known.
std::string monthKey(int year, int month);

}  // namespace meridux::report
