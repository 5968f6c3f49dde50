#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "menus/account_names.h"
#include "tools/report/budget.h"
#include "tools/report/month_table.h"

namespace meridux::report {

// Everything a report form is written from.
struct ReportInput {
  std::string registerName;                        // for headings, UTF-8
  std::array<std::string, kAccountCount> names{};  // A to N, UTF-8
  MonthTable table;
  Budget budget;

  const std::string& name(char code) const { return names[static_cast<std::size_t>(code - 'A')]; }
  const std::optional<Decimal>& budgetOf(char code) const {
    return budget.monthly[static_cast<std::size_t>(code - 'A')];
  }
};

// The thirteen accounts other than deposits, in code order.
std::vector<char> spendingCodes();

// What an account's figure of a month is: the month's total.
const Decimal& actualOf(const MonthFigures& m, char code);

// The lines that explain the figures: where the summary screen shows a
// month otherwise, and the entries left out. Empty when there is nothing to
// say.
std::vector<std::string> reportNotes(const ReportInput& in);

// The forms. The SVG stands alone as a file when standalone, and is written
// to be placed inside an HTML page otherwise.
std::string textReport(const ReportInput& in);
std::string csvReport(const ReportInput& in);
std::string svgCharts(const ReportInput& in, bool standalone);
std::string htmlPage(const ReportInput& in);

}  // namespace meridux::report
