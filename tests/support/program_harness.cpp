/*
 * Runs the program's start-up and main menu on scripted keys, and builds the configuration file,
 * session and register entries a test begins with. A test first sets up what it needs, with
 * writeConfig or with prepareSession and addEntries. It then calls start or runMenu, which queue
 * the keys on the console and run the program on the one shared session.
 */
#include "tests/support/program_harness.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

#include "menus/control.h"
#include "menus/main/main_menu.h"
#include "menus/main/start_up.h"

namespace meridux::testing {

std::string entryKeys(std::string_view date,
                      std::string_view number,
                      std::string_view name,
                      std::string_view account,
                      std::string_view subaccount,
                      std::string_view amount) {
  std::string keys;
  for (std::string_view field : {date, number, name, account, subaccount, amount}) {
    keys += field;
    keys += "{Enter}";
  }
  return keys;
}

ProgramHarness::ProgramHarness() = default;

void ProgramHarness::writeConfig(std::string_view heading,
                                 int text,
                                 int background,
                                 int highlight) {
  std::string cfg;
  auto line = [&cfg](std::string_view item) {
    cfg += item;
    cfg += "\r\n";
  };
  line(heading);
  line(std::to_string(text));
  line(std::to_string(background));
  line(std::to_string(highlight));
  for (char c = 'A'; c <= 'N'; ++c) {
    line(std::string("Account ") + c);
  }
  dir.write("MERIDUX.CFG", cfg);
}

// Running out of keys surfaces as an exception that unwinds the program from wherever it was
// reading, and the session keeps the state reached so far. exitStatus is assigned only when
// startUp returns, so after a true result it still holds its earlier value.
bool ProgramHarness::start(std::string_view keys) {
  io.keys.type(keys);
  try {
    exitStatus = startUp(session);
    return false;
  } catch (const KeysExhausted&) {
    return true;
  }
}

bool ProgramHarness::runMenu(std::string_view keys) {
  io.keys.type(keys);
  try {
    runMainMenu(session);
    return false;
  } catch (const KeysExhausted&) {
    return true;
  }
}

void ProgramHarness::prepareSession() {
  session.state.systemDate = "01-15-1990";
  for (char c = 'A'; c <= 'N'; ++c) {
    session.accounts.setName(c, std::string("Account ") + c);
  }
  session.horizontalRule = std::string(80, '\xC4');
  session.checkNumberHint = "Enter check # manually...Or select...";
  session.amountPicture = "##,###,###.##";
  session.reg.reset();
  session.state.status = StatusText::FileEmpty;
}

void ProgramHarness::addEntries(const std::vector<std::string>& records) {
  for (const auto& r : records) {
    // Slots count from 1, so the count goes up before the record is stored: with two entries
    // present, the next lands in slot 3 and nextIndex ends at 4.
    session.reg.count += 1;
    session.reg.setRecord(session.reg.count, r);
  }
  session.reg.nextIndex = session.reg.count + 1;
}

}  // namespace meridux::testing
