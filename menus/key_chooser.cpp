/*
 * Reads single keys for the menus and builds the fixed questions on that. Every choice goes
 * through choose, which repeats until a key is valid and echoes it. A No to confirmAreYouSure
 * leaves the running command by throwing ShowMainMenu.
 */
#include "menus/key_chooser.h"

#include <string>

#include "console/keys.h"
#include "menus/control.h"

namespace meridux {

int KeyChooser::choose(std::string_view validKeys, ChooserPrompt prompt) {
  Console& con = s_.console;
  if (prompt == ChooserPrompt::With) {
    con.printText("");
    con.endLine();
    con.printText("Your choice? -->");
  }
  for (;;) {
    std::string key = con.waitKey();
    // Folds small letters to capitals: 'c' (99) becomes 'C' (67). Valid keys must therefore be
    // given as capitals.
    if (static_cast<unsigned char>(key[0]) > 96) {
      key = std::string(1, static_cast<char>(static_cast<unsigned char>(key[0]) - 32));
    }
    // A key still longer than one character matches no menu item and is refused.
    const auto pos = key.size() == 1 ? validKeys.find(key[0]) : std::string_view::npos;
    if (pos == std::string_view::npos) {
      con.printText(kWrongKeyMessage);
      continue;
    }
    if (key[0] != keys::kEnter) {
      con.printText(key);
    }
    return static_cast<int>(pos) + 1;
  }
}

YesNo KeyChooser::askYesNo() {
  Console& con = s_.console;
  // choose has already echoed Y or N; the text below completes the word.
  if (choose("YN", ChooserPrompt::Without) == 1) {
    con.printText("es");
    con.endLine();
    return YesNo::Yes;
  }
  con.printText("o");
  con.endLine();
  return YesNo::No;
}

void KeyChooser::confirmAreYouSure() {
  s_.console.printText(" Are you sure? (Y/n)");
  s_.console.endLine();
  if (askYesNo() == YesNo::No) {
    throw ShowMainMenu{};
  }
}

void KeyChooser::askHardcopy() {
  Console& con = s_.console;
  con.printText("");
  con.endLine();
  con.printText("  Hardcopy needed? (Y,n)");
  con.endLine();
  if (askYesNo() == YesNo::No) {
    s_.hardcopy = HardcopyMode::Off;
    return;
  }
  s_.hardcopy = HardcopyMode::PrinterCopy;
  con.printText("");
  con.endLine();
  con.printText("  Insure printer is ready...<ENTER> to continue");
  con.endLine();
  // The printer gets its first output only after this key.
  waitAnyKey();
  for (int i = 0; i < 3; ++i) {
    s_.printer.endLine();
  }
}

void KeyChooser::waitAnyKey() {
  s_.console.waitKey();
}

}  // namespace meridux
