/*
 * Checks how the configuration file is split into its eighteen items, which files are refused, and
 * where the items end up. Most cases build the file as a string and parse it directly. The bound
 * is also tried with a real file through program start-up, where the error has to reach the screen
 * and the exit status.
 */
#include "menus/config_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "console/error_code.h"
#include "tests/support/program_harness.h"

namespace meridux {
namespace {

// Ends each item with CR LF, so an item without an unquoted comma takes exactly one line.
std::string lines(std::initializer_list<std::string_view> items) {
  std::string out;
  for (auto item : items) {
    out += item;
    out += "\r\n";
  }
  return out;
}

// The account names that complete a file after its heading and three colours: 4 + 14 = 18 items.
std::string fourteenNames() {
  std::string out;
  for (char c = 'A'; c <= 'N'; ++c) {
    out += std::string("Name ") + c + "\r\n";
  }
  return out;
}

TEST(ConfigFile, ReadsTheEighteenItemsInOrder) {
  // The blanks around the heading are there to be trimmed; those inside it must stay.
  const ConfigFile cfg =
      parseConfigFile(lines({"  Household - J. Q. Public  ", "14", "1", "15"}) + fourteenNames());
  EXPECT_EQ(cfg.ownerHeading, "Household - J. Q. Public");
  EXPECT_EQ(cfg.textColour, 14.0f);
  EXPECT_EQ(cfg.backgroundColour, 1.0f);
  EXPECT_EQ(cfg.highlightColour, 15.0f);
  EXPECT_EQ(cfg.accountNames[0], "Name A");
  EXPECT_EQ(cfg.accountNames[13], "Name N");
}

// An unquoted comma ends the heading: every later item moves by one and the
// last line is never read.
TEST(ConfigFile, CommaInTheHeadingShiftsEveryItem) {
  std::string file = lines({"Smith, John", "14", "1", "15"});
  for (int line = 5; line <= 18; ++line) {
    file += "Line " + std::to_string(line) + "\r\n";
  }
  const ConfigFile cfg = parseConfigFile(file);
  EXPECT_EQ(cfg.ownerHeading, "Smith");
  EXPECT_EQ(cfg.textColour, 0.0f);  // "John" does not begin with a number
  EXPECT_EQ(cfg.backgroundColour, 14.0f);
  EXPECT_EQ(cfg.highlightColour, 1.0f);
  EXPECT_EQ(cfg.accountNames[0], "15");
  EXPECT_EQ(cfg.accountNames[1], "Line 5");
  EXPECT_EQ(cfg.accountNames[13], "Line 17");
}

TEST(ConfigFile, QuotedHeadingKeepsItsComma) {
  // The quotes make the heading one item, so nothing shifts. The extra last line shows that text
  // after the eighteenth item is no error.
  const ConfigFile cfg = parseConfigFile(lines({"\"Smith, John\"", "7", "0", "15"}) +
                                         fourteenNames() + "ignored, items\r\n");
  EXPECT_EQ(cfg.ownerHeading, "Smith, John");
  EXPECT_EQ(cfg.textColour, 7.0f);
  EXPECT_EQ(cfg.accountNames[13], "Name N");
}

TEST(ConfigFile, ColoursAreKeptAsTyped) {
  // Parsing checks no range: a fraction and a negative number come through unchanged, and a word
  // reads as 0.
  const ConfigFile cfg = parseConfigFile(lines({"H", "7.5", "abc", "-3"}) + fourteenNames());
  EXPECT_EQ(cfg.textColour, 7.5f);
  EXPECT_EQ(cfg.backgroundColour, 0.0f);
  EXPECT_EQ(cfg.highlightColour, -3.0f);
}

TEST(ConfigFile, FewerThanEighteenItemsIsInputPastEndOfFile) {
  const std::string seventeen = lines({"H", "7", "0", "15"}) + fourteenNames();
  // The string above holds all eighteen items; cutting it at the start of "Name N" leaves
  // seventeen. The empty and the all-blank file must fail in the same way, as neither holds even a
  // heading.
  const std::string cut = seventeen.substr(0, seventeen.rfind("Name N"));
  for (const std::string& file : {cut, std::string(), std::string("   ")}) {
    try {
      parseConfigFile(file);
      ADD_FAILURE() << "no error for " << file.size() << " bytes";
    } catch (const ErrorCondition& e) {
      EXPECT_EQ(e.code(), ErrorCode::InputPastEndOfFile);
    }
  }
}

// Whatever may follow the eighteen items, a file past the bound is refused
// before it is read further: a huge one at start-up ends in the report.
TEST(ConfigFile, AFileBeyondTheBoundIsRefused) {
  const std::string items = lines({"H", "7", "0", "15"}) + fourteenNames();
  // Blanks pad the file to exactly kConfigFileMaxBytes, the largest size accepted, since only a
  // larger one raises. The single blank added below crosses the bound.
  const std::string atBound = items + std::string(kConfigFileMaxBytes - items.size(), ' ');
  EXPECT_EQ(parseConfigFile(atBound).accountNames[13], "Name N");
  try {
    parseConfigFile(atBound + " ");
    ADD_FAILURE() << "a file one byte past the bound was read";
  } catch (const ErrorCondition& e) {
    EXPECT_EQ(e.code(), ErrorCode::OutOfMemory);
  }

  // The same refusal through start-up, which must report the error and end with a nonzero status
  // instead of showing the menu.
  testing::ProgramHarness h;
  h.writeConfig();
  {
    // A gibibyte past the items, in no room on the disk.
    const int fd = ::open((h.dir.path() / "MERIDUX.CFG").c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t{1} << 30), 0);
    ::close(fd);
  }
  EXPECT_FALSE(h.start("{Esc}x"));
  EXPECT_EQ(h.io.line(1), "Out of memory (error 7) reading MERIDUX.CFG") << h.io.dump();
  EXPECT_EQ(h.io.line(2), "Hit any key to return to system");
  EXPECT_NE(h.exitStatus, 0);
}

TEST(ConfigFile, ApplyPutsTheItemsInTheirPlaces) {
  ConfigFile cfg;
  cfg.ownerHeading = "Heading";
  cfg.textColour = 14.0f;
  cfg.backgroundColour = 1.0f;
  cfg.highlightColour = 15.0f;
  // Each name carries its index, so a name stored under the wrong code would show.
  for (std::size_t i = 0; i < cfg.accountNames.size(); ++i) {
    cfg.accountNames[i] = "Account " + std::to_string(i);
  }
  AppState state;
  AccountNames names;
  applyConfigFile(cfg, state, names);
  EXPECT_EQ(state.ownerHeading, "Heading");
  EXPECT_EQ(state.textColour, 14.0f);
  EXPECT_EQ(state.backgroundColour, 1.0f);
  EXPECT_EQ(state.highlightColour, 15.0f);
  EXPECT_EQ(names.name('A'), "Account 0");
  EXPECT_EQ(names.name('D'), "Account 3");
  EXPECT_EQ(names.name('N'), "Account 13");
}

}  // namespace
}  // namespace meridux
