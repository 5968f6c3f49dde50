#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "console/testing/console_harness.h"
#include "datafile/posix_disk.h"
#include "menus/clock.h"
#include "menus/session.h"
#include "tests/support/temp_directory.h"

namespace meridux::testing {

// The keys that answer the entry screen's fields: date, number, name,
// account, subaccount and amount, each ended by Enter.
std::string entryKeys(std::string_view date,
                      std::string_view number,
                      std::string_view name = "Shop",
                      std::string_view account = "a",
                      std::string_view subaccount = "",
                      std::string_view amount = "1");

// The whole program, headless: scripted keys, a captured printer, a temporary
// directory as the current directory and a fixed clock (15 January 1990).
struct ProgramHarness {
  ProgramHarness();

  ConsoleHarness io;
  TempDirectory dir;
  PosixDisk disk{dir.path().string()};
  FixedClock clock{{1990, 1, 15}};
  Session session{io.console, io.printer, disk, clock};

  // A configuration file: heading, colours and fourteen names ("Account A"...).
  void writeConfig(std::string_view heading = "Test heading",
                   int text = 7,
                   int background = 0,
                   int highlight = 15);

  // Runs start-up and the menu with the keys until they run out (true) or the
  // program ends (false).
  bool start(std::string_view keys);
  // Runs the main menu with the session as it stands, as above.
  bool runMenu(std::string_view keys);

  // A state as start-up leaves it, without running it: a date, account names,
  // prepared texts, the empty register.
  void prepareSession();

  // Appends entries to the register and settles the count.
  void addEntries(const std::vector<std::string>& records);

  int exitStatus = -1;
};

}  // namespace meridux::testing
