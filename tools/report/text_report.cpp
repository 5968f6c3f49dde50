#include <functional>

#include "books/cp437_utf8.h"
#include "tools/export/money_text.h"
#include "tools/report/report_input.h"

namespace meridux::report {

namespace {

// Six months of 11 columns beside a 14-column label fill 80 columns.
constexpr std::size_t kLabelWidth = 14;
constexpr std::size_t kCellWidth = 11;
constexpr std::size_t kMonthsPerPage = 6;
constexpr std::size_t kPageWidth = kLabelWidth + kCellWidth * kMonthsPerPage;

// The text cut or padded to a number of characters (code points).
std::string fitted(std::string_view utf8, std::size_t width) {
  std::string out;
  std::size_t count = 0;
  for (std::size_t i = 0; i < utf8.size() && count < width; ++count) {
    const std::size_t end = utf8CharacterEnd(utf8, i);
    out.append(utf8.substr(i, end - i));
    i = end;
  }
  out.append(width - count, ' ');
  return out;
}

std::string cell(const std::string& text) {
  return text.size() < kCellWidth ? std::string(kCellWidth - text.size(), ' ') + text : " " + text;
}

// Cents with thousands separators where they fit the cell, plain otherwise.
std::string amountCell(const Decimal& value) {
  const std::string grouped = groupedCents(value);
  return cell(grouped.size() < kCellWidth ? grouped : centsText(value));
}

using Figure = std::function<std::string(const MonthFigures&)>;

struct Page {
  const ReportInput& in;
  std::vector<const MonthFigures*> months;
  std::string text;

  void row(std::string_view label, const Figure& figure) {
    std::string line = fitted(label, kLabelWidth - 1) + " ";
    for (const MonthFigures* m : months) {
      line += figure(*m);
    }
    text += line.substr(0, line.find_last_not_of(' ') + 1) + "\n";
  }

  void accountRows(char code, std::string_view label) {
    row(label, [code](const MonthFigures& m) { return amountCell(actualOf(m, code)); });
    if (const std::optional<Decimal>& budget = in.budgetOf(code)) {
      row("  budget", [&](const MonthFigures&) { return amountCell(*budget); });
      row("  over/under",
          [&](const MonthFigures& m) { return amountCell(actualOf(m, code) - *budget); });
    }
  }

  void write(int number, int pages) {
    const std::string title = "Meridux report: " + in.registerName;
    const std::string pageText = "page " + std::to_string(number) + " of " + std::to_string(pages);
    const std::size_t gap = kPageWidth > utf8Length(title) + pageText.size()
                                ? kPageWidth - utf8Length(title) - pageText.size()
                                : 1;
    text += title + std::string(gap, ' ') + pageText + "\n\n";
    row("", [](const MonthFigures& m) { return cell(monthName(m.month)); });
    text += std::string(kPageWidth, '-') + "\n";
    for (char code : spendingCodes()) {
      accountRows(code, in.name(code));
    }
    text += std::string(kPageWidth, '-') + "\n";
    row("Spent", [](const MonthFigures& m) { return amountCell(m.spent); });
    accountRows(kDepositsCode, in.name(kDepositsCode));
    row("Net", [](const MonthFigures& m) { return amountCell(m.net); });
    row("Balance", [](const MonthFigures& m) { return amountCell(m.balance); });
  }
};

}  // namespace

std::string textReport(const ReportInput& in) {
  const std::vector<MonthFigures>& months = in.table.months;
  std::string text;
  if (months.empty()) {
    text = "Meridux report: " + in.registerName + "\n\nNo entries in the months asked for.\n";
  }
  const int pages = static_cast<int>((months.size() + kMonthsPerPage - 1) / kMonthsPerPage);
  for (int p = 0; p < pages; ++p) {
    Page page{in, {}, {}};
    for (std::size_t i = static_cast<std::size_t>(p) * kMonthsPerPage;
         i < months.size() && page.months.size() < kMonthsPerPage; ++i) {
      page.months.push_back(&months[i]);
    }
    page.write(p + 1, pages);
    // A form feed starts each page after the first, as printers expect.
    text += (p > 0 ? "\f" : "") + page.text;
  }
  const std::vector<std::string> notes = reportNotes(in);
  if (!notes.empty()) {
    text += "\nAmounts are the exact sums of the entries' amount texts.\n";
    for (const std::string& note : notes) {
      text += "* " + note + "\n";
    }
  }
  return text;
}

}  // namespace meridux::report
