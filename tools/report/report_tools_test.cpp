// The report's figures checked by established tools: hledger's monthly
// balances of the exported journal, xmllint on the SVG, and a real browser
// on the page.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <map>
#include <memory>
#include <regex>
#include <sstream>

#include "books/statement/testing/statement_files.h"
#include "datafile/data_file.h"
#include "register/entry_record.h"
#include "tools/export/export_program.h"
#include "tools/export/money_text.h"
#include "tools/export/testing/journal_fixture.h"
#include "tools/export/testing/tools.h"
#include "tools/import/import_program.h"
#include "tools/report/report_input.h"
#include "tools/report/report_program.h"

namespace meridux::report {
namespace {

using exporter::testing::decimalOf;
using exporter::testing::findTool;
using exporter::testing::linesOf;
using exporter::testing::quotedFields;
using exporter::testing::runTool;
using exporter::testing::ToolRun;
using meridux::testing::TempDirectory;

// A year of a household's entries: a salary and rent each month, groceries
// weekly, a few irregular bills, and an opening balance. The amounts have
// cents that single precision cannot hold exactly.
std::unique_ptr<Register> yearOfEntries() {
  // Record numbers start at 1, hence the increment before each use. The year comes to 95 entries:
  // the opening balance, seven in each month, four insurance bills and six fuel bills.
  auto reg = std::make_unique<Register>();
  int n = 0;
  auto add = [&](int month, int day, const char* name, const char* account, std::string amount) {
    // Five characters of "MM-DD" and the terminating zero.
    char date[6];
    std::snprintf(date, sizeof date, "%02d-%02d", month, day);
    reg->setRecord(++n, buildRecord(date, "", name, account, "*", amount));
  };
  add(1, 1, "OPENING BALANCE", "$", "1523.17");
  for (int month = 1; month <= 12; ++month) {
    add(month, 1, "PAYROLL", "D", "2150.00");
    add(month, 2, "RENT", "A", "975.00");
    for (int week = 0; week < 4; ++week) {
      // Dollars run from 60 to 99 and cents from 10 to 99, so the cents have two digits without
      // padding. January's first week gives 60 + 7 = 67 and 10 + 31 = 41, which is 67.41.
      add(month, 3 + 7 * week, "CORNER GROCERY", "F",
          std::to_string(60 + (month * 7 + week * 13) % 40) + "." +
              std::to_string(10 + (month * 31 + week * 17) % 90));
    }
    if (month % 3 == 0) {
      add(month, 15, "INSURANCE CO", "I", "312.45");
    }
    if (month % 2 == 1) {
      // The remainder keeps the last part to one digit, so November gives 41.31 and not 41.311.
      add(month, 20, "FILLING STATION", "B", "41.3" + std::to_string(month % 10));
    }
    add(month, 28, "ATM CASH", "M", "60.00");
  }
  // Loops over a register run from 1 to count, so entries beyond it would not be seen; nextIndex
  // is the place after the last one.
  reg->count = n;
  reg->nextIndex = n + 1;
  return reg;
}

// The same entries in two shapes: a register file in a directory of its own for the programs to
// read, and the register in memory to compute expected figures from.
struct Written {
  TempDirectory dir;
  std::string registerPath;
  std::unique_ptr<Register> reg = yearOfEntries();

  Written() {
    // The file date is what puts the entries, which carry only month and day, in 2025.
    dir.write("YEAR.HOM", dataFileBytes("12-31-2025", 0.0f, *reg));
    registerPath = (dir.path() / "YEAR.HOM").string();
  }

  // Runs the whole program with YEAR.HOM as the last argument and returns its standard output. A
  // failing run is recorded with its error text, but the caller still goes on with whatever was
  // written.
  std::string report(const std::vector<std::string>& args) const {
    std::ostringstream out;
    std::ostringstream err;
    std::vector<std::string> all = args;
    all.push_back("YEAR.HOM");
    EXPECT_EQ(runReport(all, out, err, dir.path().string()), kExitDone) << err.str();
    return out.str();
  }
};

// Account and month ("2025-03") to total, from "hledger bal -M".
std::map<std::pair<std::string, int>, Decimal> hledgerMonths(const std::string& hledger,
                                                             const std::string& journal) {
  // --flat gives full account names, -E keeps accounts whose balance is zero, and --layout=bare
  // moves the commodity to a column of its own, so that the amount cells are bare numbers.
  const ToolRun run = runTool({hledger, "-f", journal, "bal", "-M", "--flat", "-E", "--no-total",
                               "-O", "csv", "--layout=bare"});
  EXPECT_EQ(run.status, 0) << run.err;
  const auto lines = linesOf(run.out);
  std::map<std::pair<std::string, int>, Decimal> totals;
  // lines[0] is read next and needs at least one line. The function returns a value, so ASSERT is
  // not available to stop it.
  if (lines.empty()) {
    ADD_FAILURE() << "no output from hledger";
    return totals;
  }
  const auto header = quotedFields(lines[0]);  // account, commodity, months...
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const auto fields = quotedFields(lines[i]);
    // Columns 0 and 1 are the account and the commodity. The second bound keeps a row longer than
    // the header from reading past it.
    for (std::size_t c = 2; c < fields.size() && c < header.size(); ++c) {
      // "2025-03" gives 3. The year is dropped from the key and the value is assigned, not added,
      // so this fits a journal of one year and one commodity.
      const int month = std::stoi(header[c].substr(5, 2));
      totals[{fields[0], month}] = decimalOf(fields[c]);
    }
  }
  return totals;
}

// The report's months against hledger's on the journal that meridux-export
// writes of the same register. Balance entries ($) add to the checking
// account in the month of each.
void expectMonthsAsHledger(const TempDirectory& dir, const std::string& name, const Register& reg) {
  // A missing tool fails the test instead of skipping it. ASSERT leaves only this function, not
  // the test that called it.
  const std::string hledger = findTool("hledger");
  ASSERT_FALSE(hledger.empty()) << "hledger is not installed";
  std::ostringstream journal;
  std::ostringstream err;
  ASSERT_EQ(exporter::runExport({name}, journal, err, dir.path().string()), 0) << err.str();
  dir.write("register.journal", journal.str());
  const auto months = hledgerMonths(hledger, (dir.path() / "register.journal").string());

  const MonthTable table = buildMonthTable(reg, std::nullopt);
  ASSERT_FALSE(table.months.empty());
  const auto names = exporter::defaultAccountNames();
  for (const MonthFigures& m : table.months) {
    for (char code = 'A'; code <= 'N'; ++code) {
      // The directory has no configuration file, so the exported journal uses the default names
      // too.
      const std::string& accountName = names[static_cast<std::size_t>(code - 'A')];
      const std::string account = code == 'D' ? "income:" + accountName : "expenses:" + accountName;
      // An account that hledger does not list for the month is expected to be zero, which still
      // checks that the report shows nothing there.
      const auto found = months.find({account, m.month});
      // hledger reports income as a negative amount.
      const Decimal expected =
          found == months.end() ? Decimal() : (code == 'D' ? -found->second : found->second);
      EXPECT_EQ(actualOf(m, code), expected) << account << " month " << m.month;
    }
    Decimal balanceEntries;
    for (int i = 1; i <= reg.count; ++i) {
      const EntryRecord& r = reg.record(i);
      // The month comes back as a float; whole numbers this small are exact in it, so comparing
      // with == holds.
      if (recordAccount(r) == '$' && recordMonth(r) == static_cast<float>(m.month)) {
        // The amount starts at offset 40 of the record, after the account and mark columns.
        balanceEntries += decimalOf(r.substr(40));
      }
    }
    // The net leaves out balance entries while the checking account includes them, so they are
    // added back. at() throws if the month is absent, where a lookup with a default would hide it.
    EXPECT_EQ(months.at({"assets:checking", m.month}), m.net + balanceEntries) << m.month;
  }
}

// A register that meridux-import made of one of libofx's sample statements
// (money out to account M).
struct Imported {
  TempDirectory dir;
  std::unique_ptr<Register> reg = std::make_unique<Register>();

  explicit Imported(const std::string& sample) {
    dir.write("statement.ofx", importer::testing::sampleBytes(sample));
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(importer::runImport({"--debit-account", "M", "BANK.HOM", "statement.ofx"}, out, err,
                                  dir.path().string()),
              0)
        << err.str();
    // The register is read back from the file the import wrote, so the comparison covers what was
    // stored on disk.
    readDataFile(dir.read("BANK.HOM"), *reg);
  }
};

TEST(ReportToolsTest, EveryMonthAgreesWithHledgerOnTheExportedJournal) {
  Written w;
  // Checked first because the comparison walks only the months in the table and would not notice a
  // missing one.
  ASSERT_EQ(buildMonthTable(*w.reg, std::nullopt).months.size(), 12u);
  expectMonthsAsHledger(w.dir, "YEAR.HOM", *w.reg);
}

TEST(ReportToolsTest, TheMonthsOfAnImportedBankStatementAgreeWithHledger) {
  for (const char* sample : {"fake1.ofx", "fake2.ofx", "fake3.ofx"}) {
    SCOPED_TRACE(sample);
    Imported bank(sample);
    // Makes sure the statement really was imported; with a handful of entries the agreement below
    // would show little.
    ASSERT_GT(bank.reg->count, 100);
    // June to September 2021.
    EXPECT_EQ(monthsWithEntries(*bank.reg), (std::vector<int>{6, 7, 8, 9}));
    expectMonthsAsHledger(bank.dir, "BANK.HOM", *bank.reg);
  }
}

// Recomputes, for each account and month, how far single precision sums may stray from the exact
// total, and holds the screen's figure to that.
void expectWithinSinglePrecisionBound(const Register& reg) {
  const MonthTable table = buildMonthTable(reg, std::nullopt);
  for (const MonthFigures& m : table.months) {
    for (char code = 'A'; code <= 'N'; ++code) {
      // Each amount rounded to single precision and each of the month's
      // partial sums rounded again: at most half a unit in the last place
      // of each, 2^-24 of its size.
      double bound = 0;
      double partial = 0;
      for (int i = 1; i <= reg.count; ++i) {
        const EntryRecord& r = reg.record(i);
        if (recordMonth(r) == static_cast<float>(m.month) && recordAccount(r) == code) {
          const double amount = std::stod(r.substr(40));
          // The partial sum grows before it enters the bound, as it is the result of the addition
          // that gets rounded. For 100 and then 50 the bound is (100 + 100 + 50 + 150) / 2^24,
          // about 0.000024.
          partial += amount;
          bound += (std::abs(amount) + std::abs(partial)) * std::ldexp(1.0, -24);
        }
      }
      const double screen = m.screen.totals[static_cast<std::size_t>(code - 'A')];
      // The small constant leaves room for the rounding of the double arithmetic used in this
      // check itself.
      EXPECT_LE(std::abs(screen - actualOf(m, code).toDouble()), bound + 1e-12)
          << code << " month " << m.month;
    }
  }
}

TEST(ReportToolsTest, TheSummaryScreenStaysWithinItsSinglePrecisionBound) {
  // The temporary lives until the end of the full expression, so its register stays valid
  // throughout the call.
  expectWithinSinglePrecisionBound(*Written().reg);
  Imported bank("fake1.ofx");
  expectWithinSinglePrecisionBound(*bank.reg);
}

TEST(ReportToolsTest, TheChartsAreValidSvgWithABarPerAccountAndMonth) {
  const std::string xmllint = findTool("xmllint");
  ASSERT_FALSE(xmllint.empty()) << "xmllint is not installed";
  Written w;
  w.dir.write("charts.svg", w.report({"--format", "svg"}));
  // With --noout, xmllint parses the file and prints only its complaints, so standard error has to
  // stay empty.
  const ToolRun run = runTool({xmllint, "--noout", (w.dir.path() / "charts.svg").string()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.err.empty()) << run.err;
  const std::string svg = w.dir.read("charts.svg");
  const std::regex bar("<rect class=\"bar\" data-account=\"([A-N])\" data-month=\"(2025-\\d\\d)\"");
  const auto bars =
      std::distance(std::sregex_iterator(svg.begin(), svg.end(), bar), std::sregex_iterator());
  // Thirteen spending accounts, deposits left out, over twelve months: 156. A month without
  // spending has its bar too, since insurance is paid in only four.
  EXPECT_EQ(bars, 13 * 12);
  EXPECT_EQ(svg.find("<script"), std::string::npos);
  EXPECT_NE(svg.find("<polyline class=\"balance\""), std::string::npos);
}

// Chromium, headless, on a file; as root it needs its sandbox off.
std::vector<std::string> chromium(const std::string& binary, const std::string& profile) {
  // The profile lies in the test's temporary directory, so a run neither reads nor changes the
  // user's own browser profile.
  std::vector<std::string> args = {binary,
                                   "--headless",
                                   "--disable-gpu",
                                   "--no-first-run",
                                   "--disable-background-networking",
                                   "--disable-component-update",
                                   "--disable-sync",
                                   "--user-data-dir=" + profile};
  if (::geteuid() == 0) {
    args.push_back("--no-sandbox");
  }
  return args;
}

TEST(ReportToolsTest, ThePageRendersInARealBrowserWithTheTableAndTheBars) {
  const std::string browser = findTool("chromium");
  ASSERT_FALSE(browser.empty()) << "chromium is not installed";
  Written w;
  // Two budget lines are enough for the page to show the over/under figures looked for below.
  w.dir.write("B.TXT", "F 300\nA 975\n");
  w.dir.write("page.html", w.report({"--format", "html", "--budget", "B.TXT"}));
  const std::string page = "file://" + (w.dir.path() / "page.html").string();
  const std::string profile = (w.dir.path() / "profile").string();

  std::vector<std::string> dump = chromium(browser, profile);
  // --dump-dom prints the document as the browser holds it after parsing, so markup it repaired or
  // dropped would show up here.
  dump.insert(dump.end(), {"--dump-dom", page});
  const ToolRun dom = runTool(dump);
  ASSERT_EQ(dom.status, 0) << dom.err;
  // Every figure of the table is in the laid-out document, in its cell.
  // The file date 12-31-2025 puts every entry in 2025.
  const MonthTable table = buildMonthTable(*w.reg, std::nullopt, 2025);
  for (const MonthFigures& m : table.months) {
    const std::string month = monthKey(m.year, m.month);
    for (char code = 'A'; code <= 'N'; ++code) {
      // The cell is matched as one string, so the order of its attributes and the thousands commas
      // are part of what is checked.
      const std::string cell = "<td class=\"amount\" data-account=\"" + std::string(1, code) +
                               "\" data-month=\"" + month + "\">" +
                               groupedCents(actualOf(m, code)) + "</td>";
      EXPECT_NE(dom.out.find(cell), std::string::npos) << cell;
    }
  }
  EXPECT_NE(dom.out.find("over/under"), std::string::npos);
  const std::regex bar("<rect class=\"bar\"");
  EXPECT_EQ(std::distance(std::sregex_iterator(dom.out.begin(), dom.out.end(), bar),
                          std::sregex_iterator()),
            13 * 12);

  std::vector<std::string> shot = chromium(browser, profile);
  const std::string png = (w.dir.path() / "page.png").string();
  shot.insert(shot.end(), {"--screenshot=" + png, "--window-size=1024,1600", page});
  ASSERT_EQ(runTool(shot).status, 0);
  // The picture is not blank: many colours, as a table and charts give.
  const std::string python = findTool("python3");
  ASSERT_FALSE(python.empty());
  // Reads the PNG by hand: 8 bytes of signature, then chunks of a length, a tag, the body and a
  // checksum, which is 12 bytes besides the body. It samples every eighth row and column, skips
  // the filter byte that starts each row, and counts distinct values. Colour types other than 2
  // and 6 raise a KeyError and fail the run.
  const ToolRun colours = runTool({python, "-c", R"(
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
pos, idat, width, height, kind = 8, b'', 0, 0, 0
while pos < len(data):
    size, tag = struct.unpack('>I4s', data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + size]
    if tag == b'IHDR':
        width, height, depth, kind = struct.unpack('>IIBB', body[:10])
    elif tag == b'IDAT':
        idat += body
    pos += 12 + size
raw = zlib.decompress(idat)
channels = {2: 3, 6: 4}[kind]
stride = width * channels + 1
pixels = set()
for y in range(0, height, 8):
    row = raw[y * stride + 1:(y + 1) * stride]
    for x in range(0, width, 8):
        pixels.add(row[x * channels:x * channels + 3])
print(len(pixels))
)",
                                   png});
  // Checked before the conversion, because stoi throws when the script has printed no number.
  ASSERT_EQ(colours.status, 0) << colours.err;
  // The filtered bytes of a blank picture take one or two values (2 measured
  // for an empty page); a table with charts gives hundreds.
  EXPECT_GT(std::stoi(colours.out), 20) << "screenshot looks blank";
}

}  // namespace
}  // namespace meridux::report
