#include "menus/main/start_up.h"

#include <cstdio>
#include <string>
#include <vector>

#include "console/error_code.h"
#include "console/number_text.h"
#include "menus/config_file.h"
#include "menus/key_chooser.h"
#include "menus/main/main_menu.h"
#include "menus/screen_colours.h"

namespace meridux {

namespace {

// Its first 80 characters fill one line exactly, so "clock/calendar card. "
// and the field's "? " start the next.
constexpr std::string_view kSystemDatePrompt =
    "Input system date (MM-DD-YYYY)...<ENTER> key by itself will input date from     "
    "clock/calendar card. ";
static_assert(kSystemDatePrompt.size() == 101);

constexpr unsigned char kRuleCharacter = 196;

// A path as one shell word: as it stands when no shell gives any of its
// characters a meaning, else between single quotes.
std::string shellWord(const std::string& path) {
  constexpr std::string_view kPlain =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/._+-";
  if (!path.empty() && path.find_first_not_of(kPlain) == std::string::npos) {
    return path;
  }
  std::string word = "'";
  for (char c : path) {
    word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return word + "'";
}

// Before the error trap is armed a failure ends the program, after a report
// that says what failed and where, and what to do about it.
int reportStartUpFailure(Session& s,
                         ErrorCode code,
                         std::string_view where,
                         const std::vector<std::string>& advice = {}) {
  Console& con = s.console;
  con.printText(std::string(errorName(code)) + " (error " + std::to_string(errorNumber(code)) +
                ") " + std::string(where));
  con.endLine();
  for (const std::string& line : advice) {
    con.printText(line);
    con.endLine();
  }
  con.printText("Hit any key to return to system");
  con.endLine();
  KeyChooser(s).waitAnyKey();
  return 1;
}

void prepareTexts(Session& s) {
  s.horizontalRule = std::string(80, static_cast<char>(kRuleCharacter));
  s.checkNumberHint = "Enter check # manually...Or select...";
  s.amountPicture = std::string(kAmountPicture);
}

std::string clockDate(const CalendarDate& d) {
  char text[40];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", d.month, d.day, d.year);
  return text;
}

}  // namespace

// The console never writes line 25, so the function-key line stays off
// without anything to switch.
int startUp(Session& s) {
  s.console.clear();
  try {
    applyConfigFile(readConfigFile(s.disk), s.state, s.accounts);
  } catch (const ErrorCondition& e) {
    if (e.code() == ErrorCode::FileNotFound) {
      // Most often a first start: the install holds a sample to begin with.
      const std::string sample = installedSampleConfiguration();
      return reportStartUpFailure(
          s, e.code(), "reading MERIDUX.CFG",
          {"A sample is installed as " + sample,
           "Put it in this directory with:  cp " + shellWord(sample) + " ."});
    }
    return reportStartUpFailure(s, e.code(), "reading MERIDUX.CFG");
  }
  try {
    const ScreenColours colours = coloursInForce(s.state);
    s.console.setColour(colours.foreground, colours.background);
  } catch (const ErrorCondition& e) {
    return reportStartUpFailure(s, e.code(), "setting the screen colours");
  }
  // From here on the main menu's loop is the error trap.
  prepareTexts(s);
  s.console.clear();
  askSystemDate(s);
  s.reg.reset();
  s.state.status = StatusText::FileEmpty;
  runMainMenu(s);
  return 0;
}

std::string installedSampleConfiguration() {
  return MERIDUX_DATADIR "/MERIDUX.CFG";
}

void askSystemDate(Session& s) {
  Console& con = s.console;
  for (int i = 0; i < 2; ++i) {
    con.printText("");
    con.endLine();
  }
  std::string answer = con.inputText(kSystemDatePrompt);
  s.state.systemDate = answer.empty() ? clockDate(s.clock.today()) : std::move(answer);
}

void askSystemDateCommand(Session& s) {
  askSystemDate(s);
}

}  // namespace meridux
