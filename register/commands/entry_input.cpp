#include "register/commands/entry_input.h"

#include <string>

#include "console/error_code.h"
#include "console/number_text.h"
#include "menus/key_chooser.h"
#include "menus/screen_colours.h"
#include "register/commands/entry_questions.h"
#include "register/entry_fields.h"

namespace meridux {

namespace {

// Which counter a stored entry moves.
enum class NumberSource { DepositSequence, CheckSequence, Manual };

struct TypedEntry {
  EntryFields fields;
  NumberSource source = NumberSource::Manual;
  // A manual number's value, worked out when it is typed so that storing
  // cannot fail half-way.
  float manualValue = 0.0f;
};

void showHeader(Console& con, int slot) {
  con.printText("ENTRY # ");
  con.printNumber(static_cast<float>(slot));
  con.endLine();
  con.printText("<ENTER> to return to menu");
  con.endLine();
  if (slot > RegisterCapacity - 1) {
    con.printText("Final entry!!!");
    con.endLine();
  }
  con.printText("");
  con.endLine();
}

void showNumberHints(Session& s) {
  Console& con = s.console;
  const int text = coloursInForce(s.state).foreground;
  const int highlight = highlightInForce(s.state);
  con.printText(s.checkNumberHint);
  con.endLine();
  con.setColour(highlight);
  con.printText("     N");
  con.setColour(text);
  con.printText(">ext check # in sequence...Or");
  con.endLine();
  con.setColour(highlight);
  con.printText("     #");
  con.setColour(text);
  con.printText("> Next deposit # in sequence");
  con.endLine();
}

// The next number of a sequence. From 10000 on the short form's sign blank
// is dropped so that the number still fits its five columns.
std::string sequenceText(float next) {
  std::string text = formatStr(next);
  if (text.size() > kNumberWidth && text.front() == ' ') {
    text.erase(0, 1);
  }
  return text;
}

// Asks the number until it fits the record and, typed by hand, its value
// fits the check counter.
void askNumber(Session& s, TypedEntry& entry) {
  Console& con = s.console;
  std::string& number = entry.fields.number;
  for (;;) {
    showNumberHints(s);
    const std::string typed = con.inputText("");
    if (typed == "#") {
      entry.source = NumberSource::DepositSequence;
      number = sequenceText(s.reg.lastDepositNumber + 1.0f);
    } else if (typed == "N" || typed == "n") {
      entry.source = NumberSource::CheckSequence;
      number = sequenceText(s.reg.lastCheckNumber + 1.0f);
    } else {
      entry.source = NumberSource::Manual;
      number = typed;
    }
    if (entry.source != NumberSource::Manual) {
      con.printText(number);
      con.endLine();
    }
    if (number.size() > kNumberWidth) {
      con.printText(kNumberTooLong);
      con.endLine();
      continue;
    }
    if (entry.source != NumberSource::Manual) {
      return;
    }
    const auto value = tryParseVal(number);
    if (const auto single = value ? tryToSingle(*value) : std::nullopt) {
      entry.manualValue = *single;
      return;
    }
    // Such as 1E50: the check counter cannot hold it. Asking again keeps
    // the entry being typed instead of abandoning the screen.
    con.printText(errorName(ErrorCode::Overflow));
    con.endLine();
  }
}

enum class DateAnswer { Accepted, Empty, TooLong };

DateAnswer askDate(Session& s, std::string& date) {
  Console& con = s.console;
  date = con.inputText("DATE (MM-DD)");
  if (date.empty()) {
    return DateAnswer::Empty;
  }
  if (date == "D" || date == "d") {
    date = s.state.systemDate.substr(0, kDateWidth);
    con.printText(date);
    con.endLine();
  }
  if (date.size() > kDateWidth) {
    con.printText(kDateTooLong);
    con.endLine();
    return DateAnswer::TooLong;
  }
  return DateAnswer::Accepted;
}

// Asks one whole entry, the header first; false when the date is left empty.
// A refused date or an entry the register file could not keep is asked again
// below, without clearing the screen.
bool typeEntry(Session& s, int slot, TypedEntry& entry) {
  Console& con = s.console;
  EntryFields& f = entry.fields;
  for (;;) {
    showHeader(con, slot);
    const DateAnswer date = askDate(s, f.date);
    if (date == DateAnswer::Empty) {
      return false;
    }
    if (date == DateAnswer::TooLong) {
      continue;
    }
    askNumber(s, entry);
    if (askRestOfEntry(con, f, {"Name", "Acct", "Subacct", "Amount $"})) {
      return true;
    }
  }
}

// Nothing here can fail, so the entry is stored whole with its counter, and
// nextIndex = count + 1 holds again before anything else can unwind.
void store(Session& s, int slot, const TypedEntry& entry) {
  Register& reg = s.reg;
  reg.setRecord(slot, buildRecord(entry.fields));
  s.state.status = StatusText::NewData;
  switch (entry.source) {
    case NumberSource::DepositSequence:
      reg.lastDepositNumber = reg.lastDepositNumber + 1.0f;
      break;
    case NumberSource::CheckSequence:
      reg.lastCheckNumber = reg.lastCheckNumber + 1.0f;
      break;
    case NumberSource::Manual:
      reg.lastCheckNumber = entry.manualValue;
      break;
  }
  reg.count = slot;
  reg.nextIndex = slot + 1;
}

}  // namespace

// count and nextIndex move with every stored entry, so when the screen ends
// (an empty date, slot 900 stored, or an error) they already stand at the
// last stored slot and the one after it.
void entryInput(Session& s) {
  Console& con = s.console;
  for (int slot = s.reg.nextIndex; slot <= RegisterCapacity; ++slot) {
    con.clear();
    TypedEntry entry;
    for (;;) {
      if (!typeEntry(s, slot, entry)) {
        return;
      }
      con.printText("Verify (y/n)");
      con.endLine();
      if (KeyChooser(s).askYesNo() == YesNo::Yes) {
        break;
      }
      con.clear();
      con.printText("Corrected entry");
      con.endLine();
    }
    store(s, slot, entry);
  }
}

}  // namespace meridux
