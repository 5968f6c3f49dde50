// The whole program, headless, watched drawing by drawing: nothing written
// is still waiting to be drawn when the program reads a key, and each entry
// of a load or a save and each pass of the sort is a drawing of its own, on
// the screen before the work that follows it.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/printer.h"
#include "console/testing/captured_printer.h"
#include "console/testing/scripted_keys.h"
#include "datafile/posix_disk.h"
#include "menus/main/start_up.h"
#include "menus/session.h"
#include "tests/support/program_harness.h"

namespace meridux::testing {
namespace {

// A display that keeps the rows of each drawing, and keys that note every
// read made while something shown was not yet drawn.
class DrawingWatch : public Display, public KeySource {
 public:
  void show(Screen& screen) override {
    last_ = &screen;
    undrawn_ = true;
    screen.clearDirty();
  }
  void present() override {
    if (undrawn_ && last_ != nullptr) {
      std::vector<std::string> rows;
      for (int row = 1; row <= 25; ++row) {
        rows.push_back(last_->rowText(row));
      }
      drawings.push_back(std::move(rows));
    }
    undrawn_ = false;
  }
  void beep() override {}
  std::string readKey(bool wait) override {
    if (undrawn_) {
      ++readsBeforeDrawing;
    }
    return keys.readKey(wait);
  }

  ScriptedKeys keys;
  std::vector<std::vector<std::string>> drawings;
  int readsBeforeDrawing = 0;

 private:
  Screen* last_ = nullptr;
  bool undrawn_ = false;
};

// Entries from the end of the year back to its start: one pass of the sort
// for each, nearly.
std::string reversedRegister(int count) {
  std::string bytes = "01-10-1990\r\n 0 \r\n 0 \r\n 0 \r\n " + std::to_string(count) + " \r\n";
  for (int i = 0; i < count; ++i) {
    const int day = 28 - i;
    bytes += "12-" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "      PAYEE" +
             std::string(21, ' ') + "A* 1.00\r\n";
  }
  return bytes;
}

using Drawings = std::vector<std::vector<std::string>>;

// What followed the label in row 10, column 10, in each drawing that showed
// it, in order.
std::vector<std::string> progress(const Drawings& drawings, const std::string& label) {
  std::vector<std::string> out;
  for (const std::vector<std::string>& d : drawings) {
    const std::string& row = d[9];
    if (row.compare(9, label.size(), label) == 0) {
      out.push_back(row.substr(9 + label.size(), row.find_last_not_of(' ') - 8 - label.size()));
    }
  }
  return out;
}

// How many drawings showed the text at the start of the row.
int drawingsShowing(const Drawings& drawings, int row, const std::string& text) {
  int shown = 0;
  for (const std::vector<std::string>& d : drawings) {
    shown += d[static_cast<std::size_t>(row - 1)].starts_with(text) ? 1 : 0;
  }
  return shown;
}

std::vector<std::string> numbers(int first, int last) {
  std::vector<std::string> out;
  for (int i = first; i <= last; ++i) {
    out.push_back(std::to_string(i));
  }
  return out;
}

// The whole program in a folder with a configuration, watched.
class DrawingProgramTest : public ::testing::Test {
 protected:
  DrawingProgramTest() {
    ProgramHarness config;
    config.writeConfig();
    dir.write("MERIDUX.CFG", config.dir.read("MERIDUX.CFG"));
  }

  DrawingWatch watch;
  Console console{watch, watch};
  CapturedPrinter port;
  Printer printer{port};
  TempDirectory dir;
  PosixDisk disk{dir.path().string()};
  FixedClock clock{{1990, 1, 15}};
  Session session{console, printer, disk, clock};
};

TEST_F(DrawingProgramTest, EachEntryAndEachPassIsADrawingAndNoKeyIsReadBeforeOne) {
  constexpr int kEntries = 20;
  dir.write("MAINACCT.HOM", reversedRegister(kEntries));

  // Date, load, sort, the file summary, save, exit.
  watch.keys.type("01-15-1990{Enter}by1f{Enter}en0{Enter}{Enter}cy1x");
  EXPECT_EQ(startUp(session), 0);

  EXPECT_EQ(watch.readsBeforeDrawing, 0);
  EXPECT_EQ(drawingsShowing(watch.drawings, 8, "RECORDING  20  ENTRIES"), kEntries + 1);
  EXPECT_EQ(progress(watch.drawings, "  Reading entry # "), numbers(1, kEntries));
  EXPECT_EQ(progress(watch.drawings, "  Recording entry # "), numbers(1, kEntries));
  // The sort reversed the twenty entries in twenty passes; the last pass
  // number is drawn with the end of the sort.
  EXPECT_EQ(progress(watch.drawings, "Pass no.  "), numbers(1, kEntries));
}

// With no entry to record, the save's count line is its only progress: the
// main menu must not be drawn over it before it reaches the terminal.
TEST_F(DrawingProgramTest, TheSaveOfAnEmptyRegisterDrawsItsCountLine) {
  watch.keys.type("01-15-1990{Enter}cy1x");
  EXPECT_EQ(startUp(session), 0);

  EXPECT_EQ(dir.read("MAINACCT.HOM"), "01-15-1990\r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n");
  EXPECT_EQ(drawingsShowing(watch.drawings, 8, "RECORDING  0  ENTRIES"), 1);
  EXPECT_EQ(progress(watch.drawings, "  Recording entry # "), std::vector<std::string>{});
}

}  // namespace
}  // namespace meridux::testing
