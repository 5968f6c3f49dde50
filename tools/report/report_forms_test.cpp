/*
 * Checks that account names which look like formulas or hold quotes come out as plain text in the
 * CSV, HTML and SVG forms.
 */
#include <gtest/gtest.h>

#include "tools/report/report_input.h"

namespace meridux::report {
namespace {

TEST(ReportFormsTest, ANameASpreadsheetWouldRunIsWrittenAsText) {
  ReportInput in;
  for (char code = 'A'; code <= 'N'; ++code) {
    in.names[static_cast<std::size_t>(code - 'A')] = std::string("Account ") + code;
  }
  in.names[0] = "=HYPERLINK(\"http://x\")";
  in.names[1] = "-Loans";
  MonthFigures m;
  m.month = 4;
  in.table.months.push_back(m);
  const std::string csv = csvReport(in);
  // The apostrophe goes in front of the equals sign; the field is then quoted and its inner quotes
  // doubled because it contains quotes.
  EXPECT_NE(csv.find("\r\nA,\"'=HYPERLINK(\"\"http://x\"\")\",04,0.00,,\r\n"), std::string::npos)
      << csv;
  EXPECT_NE(csv.find("\r\nB,'-Loans,04,0.00,,\r\n"), std::string::npos) << csv;
  // The page and the chart escape the same names.
  EXPECT_EQ(htmlPage(in).find("\"http://x\""), std::string::npos);
  EXPECT_EQ(svgCharts(in, true).find("\"http://x\""), std::string::npos);
}

}  // namespace
}  // namespace meridux::report
