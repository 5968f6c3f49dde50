/*
 * Checks the CSV writer at three levels: the quoting of a single field, whole rows built from
 * small registers, and a full file read back by an independent CSV parser. The row tests compare
 * exact text, so column order, CR LF line ends and number forms are all pinned. The last test
 * needs python3 and is skipped without it.
 */
#include "tools/export/csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/export/testing/journal_fixture.h"

namespace meridux::exporter::testing {
namespace {

TEST(CsvTest, FieldsAreQuotedWhenTheyMustBe) {
  // Inner double quotes are doubled before the field is wrapped, so the three characters "Q"
  // become seven. Blanks force quotes only at the ends, not inside. The last case shows that a
  // semicolon does not, and that an equals sign past the start is left alone.
  const struct {
    std::string_view field;
    std::string_view written;
  } cases[] = {
      {"PLAIN", "PLAIN"},
      {"", ""},
      {"SMITH, JOHN", "\"SMITH, JOHN\""},
      {"\"Q\"", "\"\"\"Q\"\"\""},
      {"A\"B", "\"A\"\"B\""},
      {"LINE\r\nEND", "\"LINE\r\nEND\""},
      {" LEAD", "\" LEAD\""},
      {"TRAIL ", "\"TRAIL \""},
      {"IN SIDE", "IN SIDE"},
      {"$12;=1+2", "$12;=1+2"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(csvField(c.field), c.written) << c.field;
  }
}

// Texts that a spreadsheet would run as formulas are written as texts; the
// numbers of the numeric columns and amount texts that are numbers are not.
TEST(CsvTest, TextsThatLookLikeFormulasGetALeadingQuote) {
  // The expected row holds date, item number, name, account, subaccount, amount text,
  // single-precision amount, signed amount and ISO date. For =X, Y the single quote goes in first
  // and the comma then makes csvField wrap the result, so it stands inside the double quotes. The
  // amount text -1+2 is no plain number and gets the quote, yet its numeric prefix still reads as
  // -1, which account A turns into 1.00. Accounts = and - count nowhere, so their signed amount is
  // empty.
  const struct {
    EntryRecord record;
    std::string_view row;  // after the entry number
  } cases[] = {
      {entry("01-05", "101", "=1+2", "A", "25.00"),
       "01-05,101,'=1+2,A,*,25.00,25,-25.00,1990-01-05"},
      {entry("01-05", "", "+SUM(A1:A9)", "A", "1"), "01-05,,'+SUM(A1:A9),A,*,1,1,-1.00,1990-01-05"},
      {entry("01-05", "", "-2+3", "A", "1"), "01-05,,'-2+3,A,*,1,1,-1.00,1990-01-05"},
      {entry("01-05", "", "@NOW", "A", "1"), "01-05,,'@NOW,A,*,1,1,-1.00,1990-01-05"},
      // A tab or a CR is written as its code page 437 glyph, which runs nothing.
      {entry("01-05", "", "\tTAB", "A", "1"), "01-05,,\u25cbTAB,A,*,1,1,-1.00,1990-01-05"},
      {entry("01-05", "", "\rCR", "A", "1"),
       "01-05,,\u266a"
       "CR,A,*,1,1,-1.00,1990-01-05"},
      // A name is a text even when it reads as a number.
      {entry("01-05", "", "-5", "A", "1"), "01-05,,'-5,A,*,1,1,-1.00,1990-01-05"},
      {entry("01-05", "", "A=B", "A", "1"), "01-05,,A=B,A,*,1,1,-1.00,1990-01-05"},
      {entry("01-05", "", "=X, Y", "A", "1"), "01-05,,\"'=X, Y\",A,*,1,1,-1.00,1990-01-05"},
      {entry("01-05", "", "Codes", "=", "1", "+"), "01-05,,CODES,'=,'+,1,1,,1990-01-05"},
      {entry("01-05", "", "Codes", "-", "1", "@"), "01-05,,CODES,'-,'@,1,1,,1990-01-05"},
      // Amount texts that are numbers stay, whatever their sign.
      {entry("01-05", "", "Refund", "A", "-12.50"),
       "01-05,,REFUND,A,*,-12.50,-12.5,12.50,1990-01-05"},
      {entry("01-05", "", "Plus", "A", "+5"), "01-05,,PLUS,A,*,+5,5,-5.00,1990-01-05"},
      {entry("01-05", "", "Power", "A", "-1E3"), "01-05,,POWER,A,*,-1E3,-1000,1000.00,1990-01-05"},
      {entry("01-05", "", "Point", "A", "-.5"), "01-05,,POINT,A,*,-.5,-0.5,0.50,1990-01-05"},
      {entry("01-05", "", "Sum", "A", "-1+2"), "01-05,,SUM,A,*,'-1+2,-1,1.00,1990-01-05"},
      {entry("01-05", "", "Cmd", "A", "=cmd"), "01-05,,CMD,A,*,'=CMD,0,0.00,1990-01-05"},
      {entry("01-05", "", "Sign", "A", "-"), "01-05,,SIGN,A,*,'-,0,0.00,1990-01-05"},
      {entry("01-05", "", "Exp", "A", "-1E"), "01-05,,EXP,A,*,'-1E,-1,1.00,1990-01-05"},
      // So do item numbers and dates that are numbers; others are texts.
      {entry("01-05", "-5", "Item", "A", "1"), "01-05,-5,ITEM,A,*,1,1,-1.00,1990-01-05"},
      {entry("01-05", "=A1", "Item", "A", "1"), "01-05,'=A1,ITEM,A,*,1,1,-1.00,1990-01-05"},
      {entry("=1+2", "", "Date", "A", "1"), "'=1+2,,DATE,A,*,1,1,-1.00,1990-01-01"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    const ExportOutput out = writeCsv(*registerOf({c.record}), 1990);
    // The register holds one entry, so the row's number is 1.
    EXPECT_EQ(out.text, std::string(kCsvHeader) + "\r\n1," + std::string(c.row) + "\r\n");
  }
}

TEST(CsvTest, SummaryExampleWholeText) {
  // One entry of each kind: the balance entry and the deposit add to the checkbook balance, and
  // account A subtracts, so only the rent has a negative signed amount. The amount column takes
  // the shortest form (600), the signed one at least two places (600.00).
  const auto reg = registerOf({entry("01-01", "", "Opening balance", "$", "600.00"),
                               entry("01-05", "1", "Salary", "D", "300.00"),
                               entry("02-01", "101", "Rent", "A", "200.00")});
  const ExportOutput out = writeCsv(*reg, 1990);
  EXPECT_EQ(out.text,
            "entry,date,item_number,name,account,subaccount,amount_text,amount,signed_amount,"
            "iso_date\r\n"
            "1,01-01,,OPENING BALANCE,$,*,600.00,600,600.00,1990-01-01\r\n"
            "2,01-05,1,SALARY,D,*,300.00,300,300.00,1990-01-05\r\n"
            "3,02-01,101,RENT,A,*,200.00,200,-200.00,1990-02-01\r\n");
  EXPECT_TRUE(out.warnings.empty());

  // Without a year there is no ISO date, and a warning says so.
  const ExportOutput noYear = writeCsv(*reg, std::nullopt);
  EXPECT_EQ(linesOf(noYear.text)[3], "3,02-01,101,RENT,A,*,200.00,200,-200.00,");
  // Fatal on a mismatch, because the next line indexes the list.
  ASSERT_EQ(noYear.warnings.size(), 1u);
  EXPECT_EQ(noYear.warnings[0], "no year known (give one with --year): iso_date left empty");
}

// Python's csv module reads every field back as the register holds it; each
// row comes back as JSON (non-ASCII as \u escapes) for comparison.
TEST(CsvTest, AStandardReaderGetsEveryFieldBack) {
  const std::string python = findTool("python3");
  if (python.empty()) {
    GTEST_SKIP() << "python3 is not installed: skipped";
  }
  // The records aim at the limits of the amount columns and of single precision. Only eight
  // characters are read, so 1234567.89 gives 1234567 and 12345.678 gives 12345.67. 16777217 rounds
  // to 16777216 as a single while the signed amount stays exact. 1E50 overflows and leaves both
  // amounts empty; $12 has no numeric prefix and reads as 0. The short record ends before the
  // amount columns, so its amount is 0 and its signed amount empty.
  const ExportOutput out =
      writeCsv(*registerOf({
                   entry("01-05", "101", "Smith, John", "A", "25.00"),
                   entry("01-06", "", "\"Quoted\" name", "B", "1E3", "X"),
                   entry("3-7", "#", "Caf\x82 \x9b", "C", "$12"),
                   entry("01-07", "102", "Line\rFeed\n\tx", "D", "-0.10", ","),
                   entry("12/31", "1 2", "  Leading and trailing  ", "E", "1234567.89"),
                   "01-08 SHORT",
                   entry("01-09", "", "Huge", "F", "1E50"),
                   entry("01-10", "", "Tiny", "G", "1E-40"),
                   entry("01-11", "", "Tenth", "H", "0.1", "\""),
                   entry("01-12", "", "Beyond 2^24", "I", "16777217"),
                   entry("01-13", "", "Nine", "J", "12345.678"),
               }),
               1990);
  TempDirectory dir;
  dir.write("register.csv", out.text);
  // The empty newline setting leaves the line ends to the csv module, and strict makes it raise an
  // error on malformed quoting instead of guessing.
  dir.write("read.py",
            "import csv, json, sys\n"
            "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
            "    for row in csv.reader(f, strict=True):\n"
            "        print(json.dumps(row))\n");
  const ToolRun run =
      runTool({python, (dir.path() / "read.py").string(), (dir.path() / "register.csv").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> expected = {
      R"(["entry", "date", "item_number", "name", "account", "subaccount", "amount_text", "amount", "signed_amount", "iso_date"])",
      R"(["1", "01-05", "101", "SMITH, JOHN", "A", "*", "25.00", "25", "-25.00", "1990-01-05"])",
      R"(["2", "01-06", "", "\"QUOTED\" NAME", "B", "X", "1E3", "1000", "-1000.00", "1990-01-06"])",
      R"(["3", "3-7", "#", "CAF\u00c9 \u00a2", "C", "*", "$12", "0", "0.00", "1990-03-07"])",
      R"(["4", "01-07", "102", "LINE\u266aFEED\u25d9\u25cbX", "D", ",", "-0.10", "-0.1", "-0.10", "1990-01-07"])",
      R"(["5", "12/31", "1 2", "  LEADING AND TRAILING", "E", "*", "1234567.89", "1234567", "-1234567.00", "1990-12-01"])",
      R"(["6", "01-08", "SHOR", "", "", "", "", "0", "", "1990-01-08"])",
      R"(["7", "01-09", "", "HUGE", "F", "*", "1E50", "", "", "1990-01-09"])",
      R"(["8", "01-10", "", "TINY", "G", "*", "1E-40", "0.0000000000000000000000000000000000000001", "-0.0000000000000000000000000000000000000001", "1990-01-10"])",
      R"(["9", "01-11", "", "TENTH", "H", "\"", "0.1", "0.1", "-0.10", "1990-01-11"])",
      R"(["10", "01-12", "", "BEYOND 2^24", "I", "*", "16777217", "16777216", "-16777217.00", "1990-01-12"])",
      R"(["11", "01-13", "", "NINE", "J", "*", "12345.678", "12345.67", "-12345.67", "1990-01-13"])",
  };
  EXPECT_EQ(linesOf(run.out), expected) << out.text;
  ASSERT_EQ(out.warnings.size(), 1u);
  // Only the 1E50 entry counts as an overflow; the tiny 1E-40 still fits in a single.
  EXPECT_EQ(out.warnings[0], "amounts the program cannot hold (Overflow), left empty: 1 entry");
}

}  // namespace
}  // namespace meridux::exporter::testing
