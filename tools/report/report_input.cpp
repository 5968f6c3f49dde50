/*
 * Holds what the report forms share: the list of spending accounts, the lookup of an account's
 * figure, and the notes under the figures. The notes are built from the finished MonthTable, with
 * differences first, then overflowing months, then the counts of entries left out.
 */
#include "tools/report/report_input.h"

#include "tools/export/money_text.h"

namespace meridux::report {

std::vector<char> spendingCodes() {
  std::vector<char> codes;
  for (char code = 'A'; code <= 'N'; ++code) {
    // Leaves A to C and E to N, thirteen codes.
    if (code != kDepositsCode) {
      codes.push_back(code);
    }
  }
  return codes;
}

const Decimal& actualOf(const MonthFigures& m, char code) {
  return m.accounts[static_cast<std::size_t>(code - 'A')];
}

std::vector<std::string> reportNotes(const ReportInput& in) {
  std::vector<std::string> notes;
  const MonthTable& t = in.table;
  for (const ScreenDifference& d : t.differences) {
    // Code 0 marks the total and is no account letter; passing it to name() would index outside
    // the names.
    const std::string what = d.code == 0 ? std::string("Total debits") : in.name(d.code);
    notes.push_back(monthHeading(d.year, d.month) + " " + what +
                    ": the month summary screen shows " + d.screenText + " (exact " + d.exactText +
                    ")");
  }
  for (const MonthFigures& m : t.months) {
    if (m.screenOverflows) {
      notes.push_back(monthHeading(m.year, m.month) +
                      ": the month summary screen stops with Overflow");
    }
  }
  if (t.entriesWithoutMonth > 0) {
    notes.push_back(std::to_string(t.entriesWithoutMonth) +
                    " entries whose date has no month 1-12 are left out");
  }
  if (t.amountsNotRead > 0) {
    notes.push_back(std::to_string(t.amountsNotRead) +
                    " entries whose amount the program cannot read (Overflow) are left out");
  }
  return notes;
}

}  // namespace meridux::report
