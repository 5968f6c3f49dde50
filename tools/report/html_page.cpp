/*
 * Builds the report as one HTML page with its style sheet inside it. htmlPage writes the head, the
 * table, the notes and the charts in that order, and leaves the table to Table, which appends row
 * after row to its own string. Text from the register or the notes goes through xmlEscaped, while
 * the charts are put in as markup.
 */
#include <functional>

#include "tools/export/money_text.h"
#include "tools/report/markup.h"
#include "tools/report/report_input.h"

namespace meridux::report {

namespace {

// The class names here are the ones that cells() and htmlPage write, so a change to one needs the
// other. A wide table scrolls inside .table-wrap instead of widening the page.
constexpr const char* kStyle = R"(<style>
body{font-family:system-ui,-apple-system,"Segoe UI",Roboto,sans-serif;margin:1rem;color:#222;background:#fff;line-height:1.4}
h1{font-size:1.4rem;margin:0 0 .5rem}
h2{font-size:1.1rem;margin:1.5rem 0 .5rem}
.table-wrap{overflow-x:auto}
table{border-collapse:collapse;font-variant-numeric:tabular-nums}
th,td{padding:.2rem .5rem;border-bottom:1px solid #ddd;white-space:nowrap}
th{text-align:left}
thead th{text-align:right;border-bottom:2px solid #999}
thead th:first-child{text-align:left}
td.amount{text-align:right}
tr.budget td,tr.over-under td{color:#555;font-size:.9em}
tr.budget th,tr.over-under th{font-weight:normal;padding-left:1.5rem;color:#555}
td.over{color:#a00}
tr.total th,tr.total td{font-weight:bold;border-top:2px solid #999}
figure{margin:1.5rem 0}
svg.charts{width:100%;height:auto;max-width:960px;display:block}
@media (max-width:600px){body{margin:.5rem}th,td{padding:.15rem .3rem}}
@media print{body{margin:0}.table-wrap{overflow:visible}table,figure{break-inside:avoid}}
</style>
)";

// Good for one write() only, as out is never cleared. It holds a reference to the input, which
// must outlive it.
struct Table {
  const ReportInput& in;
  std::string out;

  // Appends one row: the label, then the figure of each month in table order, which keeps the
  // cells under their headings. A code of 0 marks a row that belongs to no single account, and its
  // cells get no data-account.
  void cells(std::string_view rowClass,
             std::string_view label,
             char code,
             const std::function<Decimal(const MonthFigures&)>& figure,
             bool markOver = false) {
    out += "<tr class=\"" + std::string(rowClass) + "\"><th scope=\"row\">" + xmlEscaped(label) +
           "</th>";
    for (const MonthFigures& m : in.table.months) {
      const Decimal value = figure(m);
      // Strictly above zero, so an amount that just meets its budget is not marked: 400.00 against
      // 400.00 gives 0.00.
      const bool over = markOver && value > Decimal();
      out += "<td class=\"amount" + std::string(over ? " over" : "") + "\"";
      if (code != 0) {
        out += " data-account=\"" + std::string(1, code) + "\"";
      }
      out += " data-month=\"" + monthKey(m.year, m.month) + "\">" + groupedCents(value) + "</td>";
    }
    out += "</tr>\n";
  }

  // Writes one row for the account, or three when it has a budget: actual, budget, and actual less
  // budget.
  void account(char code) {
    cells("account", in.name(code), code,
          [code](const MonthFigures& m) { return actualOf(m, code); });
    if (const std::optional<Decimal>& budget = in.budgetOf(code)) {
      // The lambdas may hold the budget by reference because cells() calls them before it returns.
      cells("budget", "budget", code, [&](const MonthFigures&) { return *budget; });
      cells(
          "over-under", "over/under", code,
          [&](const MonthFigures& m) { return actualOf(m, code) - *budget; }, true);
    }
  }

  // Deposits come after the "Spent" total because they are not part of it; "Net" and "Balance"
  // then draw on both.
  std::string write() {
    out += "<div class=\"table-wrap\"><table>\n<thead><tr><th scope=\"col\">Account</th>";
    for (const MonthFigures& m : in.table.months) {
      out += "<th scope=\"col\">" + monthHeading(m.year, m.month) + "</th>";
    }
    out += "</tr></thead>\n<tbody>\n";
    for (char code : spendingCodes()) {
      account(code);
    }
    cells("total", "Spent", 0, [](const MonthFigures& m) { return m.spent; });
    account(kDepositsCode);
    cells("total", "Net", 0, [](const MonthFigures& m) { return m.net; });
    cells("total", "Balance", 0, [](const MonthFigures& m) { return m.balance; });
    out += "</tbody>\n</table></div>\n";
    return out;
  }
};

}  // namespace

std::string htmlPage(const ReportInput& in) {
  // Kept unescaped here and escaped at each of its two uses; escaping it here as well would show
  // references such as &amp; to the reader.
  const std::string title = "Meridux report: " + in.registerName;
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>" +
      xmlEscaped(title) + "</title>\n" + kStyle + "</head>\n<body>\n";
  out += "<h1>" + xmlEscaped(title) + "</h1>\n";
  if (in.table.months.empty()) {
    out += "<p>No entries in the months asked for.</p>\n";
  } else {
    out += "<p>Month by month, in exact sums of the entries' amounts.</p>\n";
    out += Table{in, {}}.write();
  }
  const std::vector<std::string> notes = reportNotes(in);
  if (!notes.empty()) {
    out += "<h2>Notes</h2>\n<ul class=\"notes\">\n";
    for (const std::string& note : notes) {
      out += "<li>" + xmlEscaped(note) + "</li>\n";
    }
    out += "</ul>\n";
  }
  // Written even when there are no months and the table has given way to a sentence.
  out += "<h2>Charts</h2>\n<figure>\n" + svgCharts(in, false) +
         "<figcaption>Spending by account and month; the checkbook balance at the end of each "
         "month.</figcaption>\n</figure>\n</body>\n</html>\n";
  return out;
}

}  // namespace meridux::report
