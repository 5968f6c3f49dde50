#include "register/commands/change_entry.h"

#include <string>

#include "menus/key_chooser.h"
#include "menus/listing_engine.h"
#include "register/commands/entry_questions.h"
#include "register/entry_fields.h"

namespace meridux {

namespace {

// The first entry in register order whose item number is exactly the typed
// one, or 0 when none is.
int findItem(const Register& reg, float wanted) {
  for (int i = 1; i <= reg.count; ++i) {
    if (static_cast<double>(wanted) == recordItemNumber(reg.record(i))) {
      return i;
    }
  }
  return 0;
}

// Asks a text until check() accepts it; check() writes the refusal line.
template <typename Check>
std::string askUntil(Console& con, std::string_view prompt, Check check) {
  for (;;) {
    std::string typed = con.inputText(prompt);
    if (const std::string_view refusal = check(typed); !refusal.empty()) {
      con.printText(refusal);
      con.endLine();
      continue;
    }
    return typed;
  }
}

// An empty date is refused here: stored it would give a record that begins
// with five blanks, and a changed entry must keep a date of its own.
std::string_view dateRefusal(const std::string& date) {
  if (date.empty()) {
    return "Month & day needed";
  }
  return date.size() > kDateWidth ? kDateTooLong : std::string_view();
}

std::string_view numberRefusal(const std::string& number) {
  return number.size() > kNumberWidth ? kNumberTooLong : std::string_view();
}

// All six fields anew, until they make a record the register file can keep.
EntryFields askFields(Console& con) {
  for (;;) {
    EntryFields f;
    f.date = askUntil(con, "DATE ", dateRefusal);
    f.number = askUntil(con, "ITEM #", numberRefusal);
    if (askRestOfEntry(con, f, {"NAME", "ACCOUNT", "SUBACCT", "AMOUNT"})) {
      return f;
    }
  }
}

}  // namespace

void changeEntry(Session& s) {
  Console& con = s.console;
  con.clear();
  con.printText("Correct or change an entry");
  con.endLine();
  const float wanted = con.inputNumber("What item #");
  con.printText("Current data");
  con.endLine();
  const int position = findItem(s.reg, wanted);
  if (position == 0) {
    con.printText("No entry has that item #...<ENTER> to continue");
    con.endLine();
    KeyChooser(s).waitAnyKey();
    return;
  }
  printEntry(s, position);
  con.printText("CORRECTED ENTRY # ");
  con.printNumber(static_cast<float>(position));
  con.endLine();
  for (;;) {
    s.reg.setRecord(position, buildRecord(askFields(con)));
    // Set with the write, not at the confirmation: an amount that overflows
    // when the new line is shown ends the command here, and the changed entry
    // must still make the exit warn.
    s.state.status = StatusText::ItemChanged;
    con.printText("CORRECTED");
    con.endLine();
    printEntry(s, position);
    con.printText("Is this correct?  (Y/n)");
    con.endLine();
    if (KeyChooser(s).askYesNo() == YesNo::Yes) {
      return;
    }
  }
}

}  // namespace meridux
