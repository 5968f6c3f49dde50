#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/testing/console_harness.h"

namespace meridux {
namespace {

using testing::ConsoleHarness;
using testing::KeysExhausted;

class LineEditorTest : public ::testing::Test {
 protected:
  // Edits one line with the keys of the script, which must end with {Enter}.
  std::string edit(std::string_view script) {
    h.keys.type(script);
    return LineEditor(h.console).readLine();
  }
  // Types keys without ENTER and stops when they run out, so the screen can be
  // looked at in the middle of the edit.
  void typeWithoutEnter(std::string_view script) {
    h.keys.type(script);
    EXPECT_THROW(LineEditor(h.console).readLine(), KeysExhausted);
  }

  ConsoleHarness h;
};

struct EditCase {
  const char* script;
  std::string line;
};

TEST_F(LineEditorTest, KeysEditTheLine) {
  const EditCase cases[] = {
      {"abc{Enter}", "abc"},
      {"{Enter}", ""},
      // Overwrite is the starting mode; Insert switches to inserting and back.
      {"Smith{Left}x{Enter}", "Smitx"},
      {"Smith{Left}{Ins}x{Enter}", "Smitxh"},
      {"abc{Home}{Ins}{Ins}x{Enter}", "xbc"},
      {"abc{Home}{Ins}xy{Enter}", "xyabc"},
      // Backspace: left of the editing position, or the first character at the start.
      {"abc{Bksp}{Enter}", "ab"},
      {"abc{Left}{Bksp}{Enter}", "ac"},
      {"abc{Home}{Bksp}{Enter}", "bc"},
      {"abc{Home}{Bksp}{Bksp}x{Enter}", "x"},
      {"{Bksp}{Enter}", ""},
      // Delete: the character at the editing position, nothing at the end.
      {"abc{Home}{Del}{Enter}", "bc"},
      {"abc{Del}{Enter}", "abc"},
      {"abc{Home}{Ins}{Del}x{Enter}", "xbc"},
      // Right moves over the text and adds blanks past its end.
      {"abc{Home}{Right}x{Enter}", "axc"},
      {"ab{Right}{Right}c{Enter}", "ab  c"},
      {"{Right}{Enter}", " "},
      {"{Left}{Left}ab{Enter}", "ab"},
      // Word moves: a word is a run of letters and digits.
      {"one two three{C-Left}x{Enter}", "one two xhree"},
      {"one two three{C-Left}{C-Left}x{Enter}", "one xwo three"},
      {"one two  {C-Left}x{Enter}", "one xwo  "},
      {"one two{Home}{C-Right}x{Enter}", "one xwo"},
      {"one two{Home}{C-Right}{C-Right}x{Enter}", "one twox"},
      {"12-31-1990{Home}{C-Right}x{Enter}", "12-x1-1990"},
      {"ab{Home}{C-Left}x{Enter}", "xb"},
      // Home, End, Ctrl+End, Escape.
      {"abc{Home}x{End}y{Enter}", "xbcy"},
      {"abcdef{Home}{Right}{Right}{C-End}x{Enter}", "abx"},
      {"abcdef{C-End}{Enter}", "abcdef"},
      {"abc{Esc}de{Enter}", "de"},
      {"abc{Home}{Ins}{Esc}xy{Enter}", "xy"},
      // Tab: blanks up to the next multiple of 8 from the start of the text.
      {"{Tab}x{Enter}", "        x"},
      {"abc{Tab}x{Enter}", "abc     x"},
      {"abcdefgh{Tab}x{Enter}", "abcdefgh        x"},
      {"abcdefghij{Home}{Right}{Tab}x{Enter}", "a       xj"},
      {"abc{Home}{Ins}{Tab}{Enter}", "        abc"},
      // Function keys and other extended keys are ignored.
      {"a{F1}{F10}{F11}{F12}{Up}{Down}{PgUp}{PgDn}{A-x}{C-Home}{S-Tab}b{Enter}", "ab"},
      // So are control characters other than the editing keys.
      {"a{^A}{^C}{^Z}{#10}{#127}b{Enter}", "ab"},
      // Code page 437 characters above 127 are typed like any other.
      {"{#130}t{#233}{Enter}", "\x82t\xe9"},
  };
  for (const auto& c : cases) {
    ConsoleHarness fresh;
    fresh.keys.type(c.script);
    EXPECT_EQ(LineEditor(fresh.console).readLine(), c.line) << "keys " << c.script;
  }
}

TEST_F(LineEditorTest, MovingKeysSwitchInsertModeOff) {
  // Each script turns insert mode on, then presses one moving key, then types x:
  // x must replace a character rather than push it to the right.
  const EditCase cases[] = {
      {"abcd{Ins}{Left}x{Enter}", "abcx"},     {"abcd{Home}{Ins}{Right}x{Enter}", "axcd"},
      {"ab cd{Ins}{C-Left}x{Enter}", "ab xd"}, {"ab cd{Home}{Ins}{C-Right}x{Enter}", "ab xd"},
      {"abcd{Ins}{Home}x{Enter}", "xbcd"},
  };
  for (const auto& c : cases) {
    ConsoleHarness fresh;
    fresh.keys.type(c.script);
    EXPECT_EQ(LineEditor(fresh.console).readLine(), c.line) << "keys " << c.script;
  }
}

TEST_F(LineEditorTest, EditingKeysKeepInsertMode) {
  EXPECT_EQ(edit("abcd{Home}{Ins}{Del}x{Bksp}yz{Enter}"), "yzbcd");
}

TEST_F(LineEditorTest, ShowsTheTextAtTheCursorAndFollowsTheEditingPosition) {
  h.console.writeRaw("Name? ");
  const int before = h.display.shows();
  typeWithoutEnter("Smith{Left}{Left}");
  EXPECT_EQ(h.line(1), "Name? Smith");
  EXPECT_EQ(h.cursorRow(), 1);
  EXPECT_EQ(h.cursorColumn(), 10);  // on the t
  // Every key is drawn before the next one is read.
  EXPECT_GE(h.display.shows() - before, 7);
}

TEST_F(LineEditorTest, BlanksTheCellsTheTextNoLongerCovers) {
  h.console.writeRaw("Name? ");
  typeWithoutEnter("abcdef{Home}{Del}{Del}");
  EXPECT_EQ(h.fullLine(1).substr(0, 14), "Name? cdef    ");
  EXPECT_EQ(h.cursorColumn(), 7);

  ConsoleHarness other;
  other.console.writeRaw("? ");
  other.keys.type("abc{Esc}");
  EXPECT_THROW(LineEditor(other.console).readLine(), KeysExhausted);
  EXPECT_EQ(other.line(1), "?");
  EXPECT_EQ(other.cursorColumn(), 3);
}

TEST_F(LineEditorTest, LeavesTheRestOfTheLineAlone) {
  h.console.writeRaw("0123456789");
  h.console.locate(1, 3);
  typeWithoutEnter("ab{Bksp}");
  // Only cells the text covered change: the b is blanked, the rest stays.
  EXPECT_EQ(h.line(1), "01a 456789");
}

TEST_F(LineEditorTest, TypedTextTakesTheCurrentColours) {
  h.console.setColour(14, 1);
  typeWithoutEnter("ab");
  EXPECT_EQ(h.foregroundAt(1, 1), 14);
  EXPECT_EQ(h.backgroundAt(1, 2), 1);
  EXPECT_EQ(h.foregroundAt(1, 3), 7);
}

TEST_F(LineEditorTest, EnterEndsTheLineAfterTheTextWhereverTheEditingPositionIs) {
  h.console.writeRaw("? ");
  EXPECT_EQ(edit("hello{Home}{Enter}"), "hello");
  EXPECT_EQ(h.line(1), "? hello");
  EXPECT_EQ(h.cursorRow(), 2);
  EXPECT_EQ(h.cursorColumn(), 1);
}

TEST_F(LineEditorTest, WrapsAtColumn80) {
  h.console.writeRaw(std::string(75, '.'));
  typeWithoutEnter("abcdefghij");
  EXPECT_EQ(h.text(1, 76, 5), "abcde");
  EXPECT_EQ(h.line(2), "fghij");
  EXPECT_EQ(h.cursorRow(), 2);
  EXPECT_EQ(h.cursorColumn(), 6);
}

TEST_F(LineEditorTest, EditsAcrossTheWrap) {
  h.console.writeRaw(std::string(75, '.'));
  typeWithoutEnter("abcdefghij{Home}{Ins}XY{Right}{Right}{Right}");
  EXPECT_EQ(h.text(1, 76, 5), "XYabc");
  EXPECT_EQ(h.line(2), "defghij");
  // Editing position 5, on the d at the start of line 2.
  EXPECT_EQ(h.cursorRow(), 2);
  EXPECT_EQ(h.cursorColumn(), 1);
}

TEST_F(LineEditorTest, ShrinkingAcrossTheWrapBlanksTheNextLine) {
  h.console.writeRaw(std::string(75, '.'));
  typeWithoutEnter("abcdefghij{Home}{C-End}");
  EXPECT_EQ(h.line(1), std::string(75, '.'));
  EXPECT_EQ(h.line(2), "");
  EXPECT_EQ(h.cursorRow(), 1);
  EXPECT_EQ(h.cursorColumn(), 76);
}

TEST_F(LineEditorTest, TextFillingColumn80WaitsInThePendingColumn) {
  h.console.writeRaw("? ");
  const std::string typed(78, 'x');
  typeWithoutEnter(typed);
  EXPECT_EQ(h.cursorRow(), 1);
  EXPECT_EQ(h.cursorColumn(), 81);
  EXPECT_EQ(h.line(2), "");
}

TEST_F(LineEditorTest, EnterAfterTextFillingColumn80LeavesNoEmptyLine) {
  h.console.writeRaw("? ");
  const std::string typed(78, 'x');
  EXPECT_EQ(edit(typed + "{Enter}"), typed);
  EXPECT_EQ(h.cursorRow(), 2);
  EXPECT_EQ(h.cursorColumn(), 1);
  h.console.printText("next");
  EXPECT_EQ(h.line(1), "? " + typed);
  EXPECT_EQ(h.line(2), "next");
}

TEST_F(LineEditorTest, StartsInThePendingColumnAfterAFullPromptLine) {
  h.console.writeRaw(std::string(80, '-'));
  typeWithoutEnter("ab{Home}");
  EXPECT_EQ(h.line(1), std::string(80, '-'));
  EXPECT_EQ(h.line(2), "ab");
  EXPECT_EQ(h.cursorRow(), 2);
  EXPECT_EQ(h.cursorColumn(), 1);
}

TEST_F(LineEditorTest, WrappingPastLine24ScrollsAndTheStartMovesUp) {
  h.console.locate(23, 1);
  h.console.writeRaw("above");
  h.console.locate(24, 1);
  h.console.writeRaw("? ");
  typeWithoutEnter(std::string(85, 'a'));
  EXPECT_EQ(h.line(22), "above");
  EXPECT_EQ(h.line(23), "? " + std::string(78, 'a'));
  EXPECT_EQ(h.line(24), "aaaaaaa");
  EXPECT_EQ(h.line(25), "");
  EXPECT_EQ(h.cursorRow(), 24);
  EXPECT_EQ(h.cursorColumn(), 8);
}

TEST_F(LineEditorTest, EditingAfterAScrollUsesTheMovedStart) {
  h.console.locate(24, 1);
  h.console.writeRaw("? ");
  h.keys.type(std::string(85, 'a') + "{Home}X");
  EXPECT_THROW(LineEditor(h.console).readLine(), KeysExhausted);
  EXPECT_EQ(h.line(23), "? X" + std::string(77, 'a'));
  EXPECT_EQ(h.cursorRow(), 23);
  EXPECT_EQ(h.cursorColumn(), 4);
}

TEST_F(LineEditorTest, ShrinkingAfterAScrollBlanksWithoutScrollingBack) {
  h.console.locate(24, 1);
  h.console.writeRaw("? ");
  h.keys.type(std::string(85, 'a') + "{Home}X{C-End}{Enter}");
  EXPECT_EQ(LineEditor(h.console).readLine(), "X");
  EXPECT_EQ(h.line(23), "? X");
  EXPECT_EQ(h.line(24), "");
  EXPECT_EQ(h.cursorRow(), 24);
  EXPECT_EQ(h.cursorColumn(), 1);
}

TEST_F(LineEditorTest, EnterAtTheBottomAfterAFullLineScrollsOnce) {
  h.console.locate(24, 1);
  h.console.writeRaw("? ");
  const std::string typed(78, 'z');
  EXPECT_EQ(edit(typed + "{Enter}"), typed);
  EXPECT_EQ(h.line(23), "? " + typed);
  EXPECT_EQ(h.line(24), "");
  EXPECT_EQ(h.cursorRow(), 24);
  EXPECT_EQ(h.cursorColumn(), 1);
}

TEST_F(LineEditorTest, TheLineHolds255CharactersAndRefusesMoreWithABeep) {
  h.console.writeRaw("? ");
  const std::string full(255, 'x');
  EXPECT_EQ(edit(full + "yz{Right}{Enter}"), full);
  EXPECT_EQ(h.display.beeps(), 3);
  // "? " and 255 characters cover 257 cells: three full lines and 17 cells.
  EXPECT_EQ(h.line(4), std::string(17, 'x'));
  EXPECT_EQ(h.cursorRow(), 5);
}

// A full line refuses every character, in overwrite mode too, even where it
// would only replace one; once a character is deleted, typing works again.
TEST_F(LineEditorTest, AFullLineRefusesEveryCharacterInEitherMode) {
  const std::string full(255, 'x');
  const struct {
    const char* keys;
    int beeps;
  } refused[] = {
      {"{Home}{Ins}a", 1},  // insert at the start
      {"{Home}b", 1},       // overwrite at the start
      {"{Left}c", 1},       // overwrite the last character
      {"{Home}{Tab}", 1},   // blanks over the first eight
      {"d{Right}", 2},      // at the end
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.keys);
    ConsoleHarness fresh;
    fresh.keys.type(full + c.keys + "{Enter}");
    EXPECT_EQ(LineEditor(fresh.console).readLine(), full);
    EXPECT_EQ(fresh.display.beeps(), c.beeps);
  }
  EXPECT_EQ(edit(full + "{Home}b{Del}c{End}{Bksp}{Ins}e{Enter}"),
            "c" + std::string(252, 'x') + "e");
  EXPECT_EQ(h.display.beeps(), 1);
}

TEST_F(LineEditorTest, TabStopsAtTheLimit) {
  const std::string start(250, 'x');
  EXPECT_EQ(edit(start + "{Tab}{Enter}"), start + "     ");
  EXPECT_EQ(h.display.beeps(), 1);
}

// Records which cells each drawing had to update.
class RecordingDisplay : public Display {
 public:
  void show(Screen& screen) override {
    int cells = 0;
    for (int r = 1; r <= Screen::kRows; ++r) {
      const auto& span = screen.dirtyRows()[static_cast<std::size_t>(r)];
      if (span.first <= span.last) {
        cells += span.last - span.first + 1;
      }
    }
    changedCells.push_back(cells);
    screen.clearDirty();
  }
  void beep() override {}
  std::vector<int> changedCells;
};

TEST(LineEditorDrawing, RedrawsOnlyWhatChanged) {
  testing::ScriptedKeys keys;
  RecordingDisplay display;
  Console console(keys, display);
  console.writeRaw("? ");
  keys.type("abcdef{Home}{Right}");
  // Overwriting one character, a cursor move, inserting, then deleting.
  keys.type("x{Right}{Ins}y{Del}");
  display.changedCells.clear();
  EXPECT_THROW(LineEditor(console).readLine(), KeysExhausted);
  // One drawing per key: a-f, Home, Right, x, Right, Ins, y, Del.
  const std::vector<int> expected = {1, 1, 1, 1, 1, 1, 0, 0, 1, 0, 0, 4, 3};
  EXPECT_EQ(display.changedCells, expected);
  EXPECT_EQ(console.screen().rowText(1).substr(0, 10), "? axcyef  ");
}

}  // namespace
}  // namespace meridux
