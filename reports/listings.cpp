#include "reports/listings.h"

#include <string>
#include <string_view>

#include "menus/control.h"
#include "menus/key_chooser.h"
#include "menus/listing_engine.h"
#include "register/entry_record.h"

namespace meridux {

namespace {

enum class Selector { Account, Subaccount };

// The tests read the entry text every time: no entry is ever parsed.
bool monthTest(const Session& s, const EntryRecord& record) {
  return recordMonth(record) == s.listing.monthFilter;
}

bool dateTest(const Session& s, const EntryRecord& record) {
  return recordDate(record) == s.listing.dateFilter;
}

bool notBalanceTest(const EntryRecord& record) {
  return recordAccount(record) != '$';
}

// A searched code of any length but one, or a record too short to hold the
// column, matches nothing.
bool codeEquals(char column, std::string_view searched) {
  return searched.size() == 1 && column != '\0' && column == searched[0];
}

bool codeTest(Selector selector, const EntryRecord& record, std::string_view searched) {
  const char column =
      selector == Selector::Account ? recordAccount(record) : recordSubaccount(record);
  return codeEquals(column, searched);
}

// The month field of G and I: a month outside 1-12 is asked for again.
float askMonthInRange(Console& con, std::string_view prompt) {
  float month = con.inputNumber(prompt);
  while (month < 1.0f || month > 12.0f) {
    con.endLine();
    month = con.inputNumber(prompt);
  }
  return month;
}

void setTotalLabel(Session& s, std::string_view searched) {
  s.listing.totalLabel = searched == "D" ? "Deposits" : "Debits  ";
}

// The "Searching for " line is for the screen only.
void writeSearchLine(Console& con, std::string_view name) {
  con.clear();
  con.printText("Searching for ");
  con.printText(name);
  con.endLine();
  con.endLine();
}

// Goes through the register in its order: an entry is written once for each
// test it passes, in the order of the tests, and the page is checked after
// every entry.
template <typename... Tests>
void listEntries(Session& s, void (*print)(Session&, int), const Tests&... tests) {
  for (int i = 1; i <= s.reg.count; ++i) {
    const EntryRecord& record = s.reg.record(i);
    ((tests(record) ? print(s, i) : void()), ...);
    checkPage(s);
  }
}

// The month and the date filter both run on every entry: in date mode a
// month-0 entry whose date also matches is listed twice.
template <typename Test>
void listInPeriod(Session& s, void (*print)(Session&, int), const Test& test) {
  listEntries(
      s, print, [&](const EntryRecord& r) { return monthTest(s, r) && test(r); },
      [&](const EntryRecord& r) { return dateTest(s, r) && test(r); });
}

// A listing's first screen: its title on a cleared screen.
void showTitle(Console& con, std::string_view title) {
  con.clear();
  con.printText(title);
  con.endLine();
}

[[noreturn]] void closeListing(Session& s) {
  printTotals(s);
  endListing(s);
}

}  // namespace

void listByPeriod(Session& s) {
  Console& con = s.console;
  KeyChooser chooser(s);
  showTitle(con, "List items by period");
  chooser.confirmAreYouSure();
  s.printer.setJobTitle("Meridux list by period");
  chooser.askHardcopy();

  con.clear();
  s.listing.listTotal = 0.0f;
  con.printText("List items by <M>onth or by <D>ate?");
  con.endLine();
  if (chooser.choose("MD", ChooserPrompt::With) == 1) {
    con.endLine();
    s.listing.monthFilter = askMonthInRange(con, "Month (1-12)");
  } else {
    s.listing.monthFilter = 0.0f;
    con.endLine();
    s.listing.dateFilter = con.inputText("DATE (MM-DD)");
  }

  con.clear();
  listInPeriod(s, printEntrySplit, notBalanceTest);
  closeListing(s);
}

void listByAccount(Session& s) {
  Console& con = s.console;
  KeyChooser chooser(s);
  showTitle(con, "Listing items by account");
  s.printer.setJobTitle("Meridux list by account");
  chooser.askHardcopy();

  con.printText("<A>ccount or <S>ubaccount");
  con.endLine();
  const Selector selector =
      chooser.choose("AS", ChooserPrompt::With) == 1 ? Selector::Account : Selector::Subaccount;

  con.endLine();
  con.printText("Search entire <F>ile, specific <M>onth, or <R>eturn to menu");
  con.endLine();
  const int scope = chooser.choose("FMR", ChooserPrompt::With);
  if (scope == 3) {
    throw ShowMainMenu{};
  }

  if (scope == 1) {
    con.endLine();
    con.printText("Entire file");
    con.endLine();
    const std::string searched = upperCase(con.inputText("Which account"));
    con.clear();
    setTotalLabel(s, searched);
    listEntries(s, printEntry,
                [&](const EntryRecord& r) { return codeTest(selector, r, searched); });
    closeListing(s);
  }

  con.endLine();
  con.printText("By <M>onth or by <D>ate");
  con.endLine();
  if (chooser.choose("MD", ChooserPrompt::With) == 1) {
    con.endLine();
    // No range test here: a month outside 1-12 simply lists nothing.
    s.listing.monthFilter = con.inputNumber("Month (1-12)");
  } else {
    con.endLine();
    s.listing.monthFilter = 0.0f;
    s.listing.dateFilter = con.inputText("Date (MM/DD)");
  }
  con.endLine();
  const std::string searched = upperCase(con.inputText("Which account"));
  con.clear();
  setTotalLabel(s, searched);
  listInPeriod(s, printEntry,
               [&](const EntryRecord& r) { return codeTest(selector, r, searched); });
  closeListing(s);
}

void listByName(Session& s) {
  Console& con = s.console;
  KeyChooser chooser(s);
  showTitle(con, "List by name");
  s.printer.setJobTitle("Meridux list by name");
  chooser.askHardcopy();

  con.printText("Search specific <M>onth, entire <F>ile, or <R>eturn to menu");
  con.endLine();
  con.endLine();
  const int scope = chooser.choose("MFR", ChooserPrompt::With);
  if (scope == 3) {
    throw ShowMainMenu{};
  }

  if (scope == 1) {
    con.endLine();
    s.listing.monthFilter = askMonthInRange(con, "Which month (1-12)");
    con.endLine();
    const std::string searched = upperCase(con.inputText("Which name"));
    writeSearchLine(con, searched);
    listEntries(s, printEntry, [&](const EntryRecord& r) {
      return monthTest(s, r) && recordNameStartsWith(r, searched);
    });
    closeListing(s);
  }

  con.endLine();
  const std::string searched = upperCase(con.inputText("Which name"));
  writeSearchLine(con, searched);
  listEntries(s, printEntry,
              [&](const EntryRecord& r) { return recordNameStartsWith(r, searched); });
  closeListing(s);
}

void listAllEntries(Session& s) {
  Console& con = s.console;
  con.clear();
  listEntries(s, printEntry, [](const EntryRecord&) { return true; });
  // The number typed here, normally nothing, is not used.
  con.inputNumber("<ENTER> to continue");
}

}  // namespace meridux
