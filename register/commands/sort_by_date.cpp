#include "register/commands/sort_by_date.h"

namespace meridux {

namespace {

// One pass over every neighbouring pair; true when it exchanged any. The keys
// are worked out afresh at each comparison: none is kept.
bool sortPass(Register& reg) {
  bool swapped = false;
  const std::span<EntryRecord> entries = reg.entries(1, reg.count);
  for (std::size_t i = 0; i + 1 < entries.size(); ++i) {
    if (sortsAfter(entries[i], entries[i + 1])) {
      std::swap(entries[i], entries[i + 1]);
      swapped = true;
    }
  }
  return swapped;
}

}  // namespace

void sortByDate(Session& s) {
  Console& con = s.console;
  con.clear();
  con.printText("Sorting entries by date....DO NOT disturb!");
  con.endLine();
  bool swapped = true;
  for (int pass = 1; swapped; ++pass) {
    con.present();
    swapped = sortPass(s.reg);
    // Written over the last pass's number in place: only these cells change.
    con.locate(10, 10);
    con.printText("Pass no. ");
    con.printNumber(static_cast<float>(pass));
  }
  con.endLine();
  con.printText("Sorting by date finished");
  con.endLine();
  con.inputNumber("<ENTER> to continue");
}

}  // namespace meridux
