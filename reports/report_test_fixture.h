#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "console/testing/scripted_keys.h"
#include "menus/control.h"
#include "register/entry_record.h"
#include "tests/support/program_harness.h"

namespace meridux::testing {

// How a command run by a test ended.
enum class Ended { Returned, MainMenu, KeysRanOut };

// A session as start-up leaves it, with account names "Account A".."Account N",
// for running one report command directly.
class ReportTest : public ::testing::Test {
 protected:
  ReportTest() { h.prepareSession(); }

  Session& s() { return h.session; }

  // Types the keys and runs the command until it ends or the keys run out.
  Ended run(Command command, std::string_view keys) {
    h.io.keys.type(keys);
    try {
      command(h.session);
      return Ended::Returned;
    } catch (const ShowMainMenu&) {
      return Ended::MainMenu;
    } catch (const KeysExhausted&) {
      return Ended::KeysRanOut;
    }
  }

  // What the main menu resets before every command.
  void resetAsMenu() {
    s().listing.reset();
    s().hardcopy = HardcopyMode::Off;
  }

  std::string line(int row) const { return h.io.line(row); }
  const std::string& printed() const { return h.io.printerPort.bytes(); }
  std::string dump() const { return h.io.dump(); }

  ProgramHarness h;
};

inline std::string spaces(std::size_t n) {
  return std::string(n, ' ');
}

// The tests write each record as the register holds it, column by column:
//   1-5 date, 6-10 item number (right-aligned), 11 blank, 12-36 name (25),
//   37 blank, 38 account, 39 subaccount, 40 blank, 41- amount.
//   "02-03   12 RENT                      A* 25.50"

// An item number in columns 6-10, right-aligned.
inline std::string item(int number) {
  const std::string text = std::to_string(number);
  return spaces(5 - text.size()) + text;
}

// The listing line of a record: its first 40 columns, then the amount as the
// picture writes it (13 columns).
inline std::string listed(const EntryRecord& record, std::string_view amount13) {
  return record.substr(0, 40) + std::string(amount13);
}

}  // namespace meridux::testing
