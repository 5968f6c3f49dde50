/*
 * Writes the lines of a listing to the screen and, in PrinterCopy mode, to the printer as well.
 * The entry functions keep the totals and the line count in s.listing, which checkPage and
 * printTotals then read. A caller prints entries, calling checkPage between them, and finishes
 * with the totals and endListing. Leaving for the main menu is done by throwing ShowMainMenu.
 */
#include "menus/listing_engine.h"

#include "console/number_text.h"
#include "menus/control.h"
#include "menus/key_chooser.h"
#include "register/entry_record.h"

namespace meridux {

namespace {

void writeEntryLine(TextDevice& out, const EntryRecord& record, float amount) {
  out.printText(recordLineText(record));
  out.printUsing(kAmountPicture, amount);
  out.endLine();
}

// Writes the line and returns its amount; the caller decides which total it joins.
float listEntry(Session& s, int i) {
  const EntryRecord& record = s.reg.record(i);
  const float amount = recordAmount(record);
  writeEntryLine(s.console, record, amount);
  if (s.hardcopy == HardcopyMode::PrinterCopy) {
    writeEntryLine(s.printer, record, amount);
  }
  return amount;
}

// Lines count only with hardcopy off, so checkPage does not pause in the other modes.
void countLine(Session& s) {
  if (s.hardcopy == HardcopyMode::Off) {
    s.listing.lineCount = s.listing.lineCount + 1.0f;
  }
}

void writeTotalLine(TextDevice& out, std::string_view label, float total) {
  // An eight-character label from column 33 ends at column 40, which puts the amount under the
  // dashes at column 41.
  out.tab(33);
  out.printText(label);
  out.printUsing(kAmountPicture, total);
  out.endLine();
}

}  // namespace

void printEntry(Session& s, int i) {
  const float amount = listEntry(s, i);
  s.listing.listTotal = s.listing.listTotal + amount;
  countLine(s);
}

void printEntrySplit(Session& s, int i) {
  const float amount = listEntry(s, i);
  // The account code alone decides; any other code joins listTotal.
  if (recordAccount(s.reg.record(i)) == 'D') {
    s.listing.depositTotal = s.listing.depositTotal + amount;
  } else {
    s.listing.listTotal = s.listing.listTotal + amount;
  }
  countLine(s);
}

void checkPage(Session& s) {
  // Twenty lines pass; the twenty-first brings the pause.
  if (!(s.listing.lineCount > 20.0f)) {
    return;
  }
  s.console.printText("<C>ontinue or return to <M>enu?");
  s.console.endLine();
  if (KeyChooser(s).choose("CM", ChooserPrompt::With) == 2) {
    throw ShowMainMenu{};
  }
  s.listing.lineCount = 0.0f;
  s.console.clear();
}

void printTotals(Session& s) {
  const bool paper = s.hardcopy == HardcopyMode::PrinterCopy;
  Console& con = s.console;
  con.tab(41);
  con.printText("-------------");
  con.endLine();
  if (paper) {
    s.printer.tab(41);
    s.printer.printText("-------------");
    s.printer.endLine();
  }
  const ListingState& l = s.listing;
  writeTotalLine(con, l.totalLabel, l.listTotal);
  // Without deposits the screen gets an empty line instead, so the footer always takes three rows
  // there. Paper leaves the row out and ends with an empty line in both cases.
  if (l.depositTotal > 0.0f) {
    writeTotalLine(con, "Deposits", l.depositTotal);
  } else {
    con.endLine();
  }
  if (paper) {
    writeTotalLine(s.printer, l.totalLabel, l.listTotal);
    if (l.depositTotal > 0.0f) {
      writeTotalLine(s.printer, "Deposits", l.depositTotal);
    }
    s.printer.endLine();
  }
}

void endListing(Session& s) {
  s.console.endLine();
  s.console.printText("   Press <ENTER> to continue");
  s.console.endLine();
  s.console.waitKey();
  throw ShowMainMenu{};
}

}  // namespace meridux
