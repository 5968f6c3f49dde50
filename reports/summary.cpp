#include "reports/summary.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "console/number_text.h"
#include "menus/key_chooser.h"
#include "register/entry_record.h"

namespace meridux {

namespace {

constexpr char kDeposits = 'D';
constexpr char kBalanceEntry = '$';

bool isAccountCode(char code) {
  return code >= 'A' && code <= 'N';
}

std::size_t accountIndex(char code) {
  return static_cast<std::size_t>(code - 'A');
}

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

// The thirteen totals other than D as one sum in extended precision, stored
// in single precision. long double is the 80-bit x87 format on x86-64: the
// partial sums keep a 64-bit significand and are rounded to single only once.
float sumDebits(const AccountTotals& totals) {
  long double sum = 0.0L;
  for (char code = 'A'; code <= 'N'; ++code) {
    if (code != kDeposits) {
      sum += static_cast<long double>(totals[accountIndex(code)]);
    }
  }
  return static_cast<float>(sum);
}

struct SummaryValues {
  AccountTotals totals{};
  float summaryBalance = 0.0f;
};

// Adds up the register for the month filter. A month summary stops at the
// first entry of a later month: it relies on a register in date order.
SummaryValues addUp(const Session& s) {
  const float month = s.listing.monthFilter;
  SummaryValues v;
  for (int i = 1; i <= s.reg.count; ++i) {
    const EntryRecord& record = s.reg.record(i);
    float amount = 0.0f;
    if (month <= 0.0f) {
      amount = recordAmount(record);
    } else if (recordMonth(record) == month) {
      amount = recordAmount(record);
    }
    if (month > 0.0f && recordMonth(record) > month) {
      break;
    }
    const char code = recordAccount(record);
    if (isAccountCode(code)) {
      float& total = v.totals[accountIndex(code)];
      total = total + amount;
      if (month == 0.0f) {
        v.summaryBalance =
            code == kDeposits ? v.summaryBalance + amount : v.summaryBalance - amount;
      }
    } else if (code == kBalanceEntry && month == 0.0f) {
      v.summaryBalance = v.summaryBalance + amount;
    }
  }
  return v;
}

}  // namespace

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
    const bool paper = s.hardcopy == HardcopyMode::PrinterCopy;
    con.endLine();
    con.endLine();
    if (paper) {
      s.printer.endLine();
      s.printer.endLine();
    }
    for (char code = 'A'; code <= 'N'; ++code) {
      const float total = totals[accountIndex(code)];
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
  const SummaryValues v = addUp(s);
  printSummaryBlock(s, v.totals, v.summaryBalance);
}

}  // namespace meridux
