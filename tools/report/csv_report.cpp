/*
 * Writes the report as CSV with CRLF line ends, one row for each account and month, all months of
 * an account together.
 */
#include "tools/export/csv.h"
#include "tools/export/money_text.h"
#include "tools/report/report_input.h"

namespace meridux::report {

std::string csvReport(const ReportInput& in) {
  std::string out = "account,name,month,actual,budget,over_under\r\n";
  for (char code = 'A'; code <= 'N'; ++code) {
    const std::optional<Decimal>& budget = in.budgetOf(code);
    for (const MonthFigures& m : in.table.months) {
      const Decimal& actual = actualOf(m, code);
      out += std::string(1, code) + "," + exporter::csvTextField(in.name(code)) + "," +
             monthKey(m.year, m.month) + "," + centsText(actual) + ",";
      if (budget) {
        out += centsText(*budget) + "," + centsText(actual - *budget);
      } else {
        // The comma keeps the row at six fields: without a budget, both budget and over_under are
        // left empty.
        out += ",";
      }
      out += "\r\n";
    }
  }
  return out;
}

}  // namespace meridux::report
