#include "menus/error_trap.h"

#include "menus/key_chooser.h"

namespace meridux {

// No file needs closing here: the disk reads and writes files whole, and the
// printer's job is closed by the main menu that follows.
void ErrorTrap::handle(ErrorCode code) {
  Console& con = s_.console;
  switch (code) {
    case ErrorCode::FileNotFound:
      con.printText("");
      con.endLine();
      con.printText("Data file not found...<ENTER> to continue");
      con.endLine();
      // The number is not used; the field only waits for an accepted line.
      con.inputNumber("");
      return;
    case ErrorCode::DeviceFault:
    case ErrorCode::OutOfPaper:
      con.printText("");
      con.endLine();
      con.printText("Printer not available/ready...<ENTER> for return to menu");
      con.endLine();
      KeyChooser(s_).waitAnyKey();
      return;
    default:
      return;
  }
}

}  // namespace meridux
