/*
 * Shows what each account adds up to, for one month or for the whole register, with total debits
 * and the checkbook balance. The figures are worked out once, before anything but the heading is
 * written; the block then shows them on the console and, in printer copy mode, on paper. A capital
 * Y at the closing prompt repeats the same figures under a typed title.
 */
#include "reports/summary.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "console/number_text.h"
#include "menus/key_chooser.h"
#include "register/account_totals.h"

namespace meridux {

namespace {

// The amount goes to the next print zone, so its column depends on where the label ends; the
// blanks closing the two total labels count too.
void writeAmountLine(TextDevice& out, std::string_view label, float amount) {
  out.tab(20);
  out.printText(label);
  out.nextZone();
  out.printUsing(kAmountPicture, amount);
  out.endLine();
}

void writeHeading(TextDevice& out, float monthFilter) {
  if (monthFilter > 0.0f) {
    out.tab(28);
    out.printText("Month ");
    out.printNumber(monthFilter);
    out.printText(" summary");
  } else {
    out.tab(34);
    out.printText("File summary");
  }
  out.endLine();
}

}  // namespace

// A month above 0 is named, 0 stands for the whole file, and a negative one gets no heading at
// all.
void printSummaryHeading(Session& s) {
  const float month = s.listing.monthFilter;
  if (month < 0.0f) {
    return;
  }
  writeHeading(s.console, month);
  if (s.hardcopy == HardcopyMode::PrinterCopy) {
    writeHeading(s.printer, month);
  }
}

void printSummaryBlock(Session& s, const AccountTotals& totals, float summaryBalance) {
  Console& con = s.console;
  for (;;) {
    // Read again on each pass, because a reprint changes the mode.
    const bool paper = s.hardcopy == HardcopyMode::PrinterCopy;
    con.endLine();
    con.endLine();
    if (paper) {
      s.printer.endLine();
      s.printer.endLine();
    }
    for (char code = 'A'; code <= 'N'; ++code) {
      // 'A' is index 0 and 'N' index 13, so totals must hold fourteen values.
      const float total = totals[static_cast<std::size_t>(code - 'A')];
      writeAmountLine(con, s.accounts.name(code), total);
      if (paper) {
        writeAmountLine(s.printer, s.accounts.name(code), total);
      }
    }
    const float totalDebits = sumDebits(totals);
    if (paper) {
      s.printer.endLine();
      writeAmountLine(s.printer, "Total debits   ", totalDebits);
      writeAmountLine(s.printer, "Checkbook bal  ", summaryBalance);
      s.state.balance = summaryBalance;
      s.printer.endLine();
      s.printer.endLine();
    }
    con.endLine();
    writeAmountLine(con, "Total debits   ", totalDebits);
    writeAmountLine(con, "Checkbook bal  ", summaryBalance);
    // Showing a summary also overwrites the session's balance, even for a single month.
    s.state.balance = summaryBalance;
    con.endLine();
    con.printText("   Press <ENTER> to continue");
    con.endLine();

    // Not upper-cased: only a capital Y asks for the reprint.
    if (con.waitKey() != "Y") {
      return;
    }
    // The reprint is for the screen only: nothing more goes to the paper.
    s.hardcopy = HardcopyMode::ScreenReprint;
    const std::string reportTitle = con.inputText("REPORT TITLE");
    con.endLine();
    con.endLine();
    con.printText(reportTitle);
    con.endLine();
    printSummaryHeading(s);
  }
}

void showSummary(Session& s) {
  Console& con = s.console;
  con.clear();
  con.printText("Summaries");
  con.endLine();
  con.endLine();
  s.printer.setJobTitle("Meridux summary");
  KeyChooser(s).askHardcopy();
  // No range test: any month is taken.
  s.listing.monthFilter = con.inputNumber("Month (0 FOR FILE)");
  con.clear();
  printSummaryHeading(s);
  const SummaryValues v = addUpSummary(s.reg, s.listing.monthFilter);
  printSummaryBlock(s, v.totals, v.summaryBalance);
}

}  // namespace meridux
