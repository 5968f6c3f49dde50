#pragma once

#include <memory>
#include <string>

#include "console/console.h"
#include "console/printer.h"
#include "datafile/disk.h"
#include "menus/account_names.h"
#include "menus/app_state.h"
#include "menus/clock.h"
#include "menus/hardcopy_mode.h"
#include "menus/listing_state.h"
#include "register/register.h"

namespace meridux {

// Everything one run of the program holds: the devices, and the single
// instance of every piece of state the commands read and write.
struct Session {
  Session(Console& c, Printer& p, Disk& d, Clock& k) : console(c), printer(p), disk(d), clock(k) {}

  Console& console;
  Printer& printer;
  Disk& disk;
  Clock& clock;

  AppState state;
  AccountNames accounts;
  Register reg;
  ListingState listing;
  HardcopyMode hardcopy = HardcopyMode::Off;
  // The lock of the loaded register, held shared so that no companion tool
  // writes the register under the program's feet; none before a load.
  std::unique_ptr<RegisterLock> registerLock;

  // Prepared at start-up.
  std::string horizontalRule;
  std::string checkNumberHint;
  std::string amountPicture;
};

// A command of the main menu.
using Command = void (*)(Session&);

}  // namespace meridux
