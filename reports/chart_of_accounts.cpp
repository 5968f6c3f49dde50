#include "reports/chart_of_accounts.h"

#include <string>
#include <string_view>

#include "menus/key_chooser.h"
#include "register/commands/entry_input.h"

namespace meridux {

namespace {

// "   A - " for the first code of a line, "B - " for the second.
std::string codeLabel(std::string_view lead, char code) {
  std::string label(lead);
  label += code;
  label += " - ";
  return label;
}

}  // namespace

void showChartOfAccounts(Session& s) {
  Console& con = s.console;
  con.clear();
  con.printText("                          Chart Of Accounts");
  con.endLine();
  con.endLine();
  con.endLine();
  for (char first = 'A'; first <= 'M'; first = static_cast<char>(first + 2)) {
    const char second = static_cast<char>(first + 1);
    con.printText(codeLabel("   ", first));
    con.printText(s.accounts.name(first));
    // Where the second name starts depends on the first one's length.
    con.nextZone();
    con.printText(codeLabel("", second));
    con.printText(s.accounts.name(second));
    con.endLine();
  }
  con.endLine();
  con.printText("Any key to continue");
  con.endLine();
  KeyChooser(s).waitAnyKey();
  entryInput(s);
}

}  // namespace meridux
