/*
 * Checks the key decoder and its sequence functions against what curses would deliver, without
 * starting a curses screen. The decoder tests are tables of cases: run() plays the steps of a case
 * through feed() and idle() and joins the events, and expectCases() compares them. The cases of a
 * table share one decoder, so each has to end with nothing held, or its leftover would change the
 * next one. The last four tests call the sequence functions directly. Expected scan codes are
 * written as numbers, not as the constants of keys.h, so a changed constant fails here.
 */
#include "console/backend/key_decoder.h"

#define NCURSES_NOMACROS
#include <curses.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace meridux {
namespace {

// One step of what curses delivers; no input means "nothing more at once".
using Step = std::optional<KeyInput>;
// The empty optional makes run() call idle(), the pause after which a held Escape counts as typed.
const Step kIdle = std::nullopt;

Step ch(char32_t c) {
  return KeyInput::character(c);
}
Step code(int c) {
  return KeyInput::keyCode(c);
}

KeyEvent key(std::string k) {
  return KeyEvent{KeyEvent::Kind::Key, std::move(k)};
}
// Built from a character list because a string literal would end at the leading zero and leave an
// empty key.
KeyEvent ext(int scan) {
  return key(std::string{'\0', static_cast<char>(scan)});
}
// Both carry an empty key, and the comparison covers kind and key, so an event with stray text
// would not match.
const KeyEvent kRefused{KeyEvent::Kind::Refused, {}};
const KeyEvent kResize{KeyEvent::Kind::Resize, {}};

// The name serves only to tell the cases apart in failure messages.
struct Case {
  const char* name;
  std::vector<Step> steps;
  std::vector<KeyEvent> expected;
};

// Joining the events checks their order but not which step produced each. The decoder comes in by
// reference, so bindings made beforehand stay in force.
std::vector<KeyEvent> run(KeyDecoder& decoder, const std::vector<Step>& steps) {
  std::vector<KeyEvent> events;
  for (const Step& step : steps) {
    const auto out = step ? decoder.feed(*step) : decoder.idle();
    events.insert(events.end(), out.begin(), out.end());
  }
  return events;
}

void expectCases(KeyDecoder& decoder, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(run(decoder, c.steps), c.expected) << c.name;
    // Catches a case whose events are right but which leaves an Escape waiting, such as one that
    // ends on ch(27) without kIdle.
    EXPECT_FALSE(decoder.holding()) << c.name << " left input held";
  }
}

// The numbers cover both ends of each function key run: F10 is 59 + 9 = 68, while F11 jumps to
// 133. Shift+Left expects the same 75 as Left. The unknown codes must give no event at all, not a
// refusal, which would beep.
TEST(KeyDecoder, CursesKeyCodesBecomePcScanCodes) {
  KeyDecoder decoder;
  expectCases(decoder, {
                           {"F1", {code(KEY_F(1))}, {ext(59)}},
                           {"F10", {code(KEY_F(10))}, {ext(68)}},
                           {"F11", {code(KEY_F(11))}, {ext(133)}},
                           {"F12", {code(KEY_F(12))}, {ext(134)}},
                           {"Home", {code(KEY_HOME)}, {ext(71)}},
                           {"End", {code(KEY_END)}, {ext(79)}},
                           {"PgUp", {code(KEY_PPAGE)}, {ext(73)}},
                           {"PgDn", {code(KEY_NPAGE)}, {ext(81)}},
                           {"Up", {code(KEY_UP)}, {ext(72)}},
                           {"Down", {code(KEY_DOWN)}, {ext(80)}},
                           {"Left", {code(KEY_LEFT)}, {ext(75)}},
                           {"Right", {code(KEY_RIGHT)}, {ext(77)}},
                           {"Insert", {code(KEY_IC)}, {ext(82)}},
                           {"Delete", {code(KEY_DC)}, {ext(83)}},
                           {"Shift+Tab", {code(KEY_BTAB)}, {ext(15)}},
                           {"keypad Home", {code(KEY_A1)}, {ext(71)}},
                           {"keypad PgDn", {code(KEY_C3)}, {ext(81)}},
                           {"Shift+Left", {code(KEY_SLEFT)}, {ext(75)}},
                           {"KEY_BACKSPACE", {code(KEY_BACKSPACE)}, {key("\b")}},
                           {"KEY_ENTER", {code(KEY_ENTER)}, {key("\r")}},
                           {"resize", {code(KEY_RESIZE)}, {kResize}},
                           {"unknown key code", {code(KEY_MOUSE), code(KEY_F(40))}, {}},
                       });
}

// Covers each branch of decodeCharacter(). The smiley is refused although the PC draws that glyph
// for code 1, because as a key code 1 means Ctrl+A. The last case mixes characters and key codes
// to show that neither overtakes the other.
TEST(KeyDecoder, TypedCharacters) {
  KeyDecoder decoder;
  expectCases(decoder, {
                           {"letter", {ch('a')}, {key("a")}},
                           {"capital and digit", {ch('Q'), ch('7')}, {key("Q"), key("7")}},
                           {"Enter as CR", {ch('\r')}, {key("\r")}},
                           {"Enter as LF", {ch('\n')}, {key("\r")}},
                           {"Backspace as DEL", {ch(127)}, {key("\b")}},
                           {"Backspace as ^H", {ch(8)}, {key("\b")}},
                           {"Tab", {ch('\t')}, {key("\t")}},
                           {"Ctrl+C is a key", {ch(3)}, {key("\x03")}},
                           {"Ctrl+Z", {ch(26)}, {key("\x1a")}},
                           {"Ctrl+@", {ch(0)}, {ext(3)}},
                           {"e acute", {ch(0x00E9)}, {key("\x82")}},
                           {"horizontal rule", {ch(0x2500)}, {key("\xc4")}},
                           {"no-break space", {ch(0x00A0)}, {key("\xff")}},
                           {"euro has no code", {ch(0x20AC)}, {kRefused}},
                           {"smiley glyph is not code 1", {ch(0x263A)}, {kRefused}},
                           {"typed ahead in order",
                            {ch('a'), code(KEY_F(1)), ch('b'), code(KEY_HOME), ch('\r')},
                            {key("a"), ext(59), key("b"), ext(71), key("\r")}},
                       });
}

// Letters match in either case, and their scan codes follow the keyboard rows, not the alphabet: Q
// is 16, A is 30, Z is 44. Where the next input does not make an Alt key, the Escape must come out
// before it. With two Escapes, the first comes out when the second arrives and the second only at
// the idle step.
TEST(KeyDecoder, EscapeAloneAndAltLetters) {
  KeyDecoder decoder;
  expectCases(decoder,
              {
                  {"lone Escape", {ch(27), kIdle}, {key("\x1b")}},
                  {"Alt+Q", {ch(27), ch('q')}, {ext(16)}},
                  {"Alt+P", {ch(27), ch('p')}, {ext(25)}},
                  {"Alt+A", {ch(27), ch('a')}, {ext(30)}},
                  {"Alt+L", {ch(27), ch('L')}, {ext(38)}},
                  {"Alt+Z", {ch(27), ch('z')}, {ext(44)}},
                  {"Alt+M", {ch(27), ch('M')}, {ext(50)}},
                  {"Alt+O", {ch(27), ch('O')}, {ext(24)}},
                  {"Escape then letter later", {ch(27), kIdle, ch('a')}, {key("\x1b"), key("a")}},
                  {"Escape then digit", {ch(27), ch('1')}, {key("\x1b"), key("1")}},
                  {"Escape Escape", {ch(27), ch(27), kIdle}, {key("\x1b"), key("\x1b")}},
                  {"Escape then a key code", {ch(27), code(KEY_UP)}, {key("\x1b"), ext(72)}},
                  {"Escape then Enter", {ch(27), ch('\r')}, {key("\x1b"), key("\r")}},
                  {"Escape then resize", {ch(27), code(KEY_RESIZE)}, {key("\x1b"), kResize}},
                  {"idle with nothing held", {kIdle}, {}},
              });
}

// The x after the dropped sequence shows that the decoder is back to plain typing. In the last
// case the carriage return lies below 0x20, so it can neither continue nor end the sequence, and
// everything held comes out ahead of it.
TEST(KeyDecoder, UnknownControlSequencesAreDropped) {
  KeyDecoder decoder;
  expectCases(
      decoder,
      {
          // Ctrl+Shift+Left when terminfo does not know it.
          {"whole sequence",
           {ch(27), ch('['), ch('1'), ch(';'), ch('6'), ch('D'), ch('x')},
           {key("x")}},
          {"split by an idle before the end", {ch(27), ch('['), kIdle}, {key("\x1b"), key("[")}},
          {"broken by a control character",
           {ch(27), ch('['), ch('2'), ch('\r')},
           {key("\x1b"), key("["), key("2"), key("\r")}},
      });
}

TEST(KeyDecoder, BoundTerminalCodes) {
  KeyDecoder decoder;
  // Codes a terminal assigns at run time, as for kLFT5 and kRIT5.
  decoder.bind(560, std::string{'\0', 115});
  // The braces keep the leading zero byte in the string, which bind() stores as given.
  decoder.bind(575, std::string{'\0', 116});
  expectCases(decoder, {
                           {"Ctrl+Left", {code(560)}, {ext(115)}},
                           {"Ctrl+Right", {code(575)}, {ext(116)}},
                           {"an unbound code nearby", {code(561)}, {}},
                       });
}

// Takes the first and last key of each range, where an offset wrong by one would show: Ctrl+F10 is
// 94 + 10 - 1 = 103, just before Alt+F1 at 104. Modifiers 6 and 4 combine two keys and F13 lies
// past the table, so they give 0.
TEST(KeyDecoder, ModifiedFunctionKeyScanCodes) {
  const struct {
    int functionKey;
    int modifier;
    int scan;
  } cases[] = {
      {1, 2, 84},   {10, 2, 93},  {1, 5, 94},   {10, 5, 103}, {1, 3, 104},
      {10, 3, 113}, {11, 2, 135}, {12, 2, 136}, {11, 5, 137}, {12, 5, 138},
      {11, 3, 139}, {12, 3, 140}, {1, 6, 0},    {1, 4, 0},    {13, 2, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(modifiedFunctionScanCode(c.functionKey, c.modifier), c.scan)
        << "F" << c.functionKey << " modifier " << c.modifier;
  }
}

// The pairs that give 0 each break one rule: another number (15 against 17), another final (P
// against Q), no modifier at all, a stray x between modifier and final, or an empty string.
TEST(KeyDecoder, XtermModifierFromSequences) {
  const struct {
    const char* modified;
    const char* plain;
    int modifier;
  } cases[] = {
      {"\033[1;2P", "\033OP", 2},    {"\033[1;5P", "\033OP", 5},  {"\033[15;3~", "\033[15~", 3},
      {"\033[24;5~", "\033[24~", 5}, {"\033[1;2A", "\033[A", 2},  {"\033[15;2~", "\033[17~", 0},
      {"\033[1;2P", "\033OQ", 0},    {"\033[25~", "\033[15~", 0}, {"\033[[A", "\033[[A", 0},
      {"\033[1;2x~", "\033[1~", 0},  {"", "\033OP", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(xtermModifier(c.modified, c.plain), c.modifier) << c.modified + 1;
  }
}

TEST(KeyDecoder, XtermModifiedSequences) {
  EXPECT_EQ(xtermModified("\033OP", 2), "\033[1;2P");
  EXPECT_EQ(xtermModified("\033OS", 5), "\033[1;5S");
  EXPECT_EQ(xtermModified("\033[15~", 3), "\033[15;3~");
  EXPECT_EQ(xtermModified("\033[24~", 5), "\033[24;5~");
  // Forms without an xterm modifier: the Linux console's F1, a sequence with
  // a parameter already.
  EXPECT_EQ(xtermModified("\033[[A", 2), "");
  // The semicolon fails the digits-only test, so a second modifier is not added to the first.
  EXPECT_EQ(xtermModified("\033[1;2~", 5), "");
  EXPECT_EQ(xtermModified("", 2), "");
  // Each derived sequence reads back as its modifier.
  for (int modifier : {2, 3, 5}) {
    // Covers both forms: the numbered one becomes "\033[17;2~" and the ESC O one "\033[1;2Q", and
    // xtermModifier() must find the 2 again in each.
    EXPECT_EQ(xtermModifier(xtermModified("\033[17~", modifier), "\033[17~"), modifier);
    EXPECT_EQ(xtermModifier(xtermModified("\033OQ", modifier), "\033OQ"), modifier);
  }
}

TEST(KeyDecoder, ModifiedFunctionKeysOfTmuxTerminfo) {
  // kf1-kf12 and a few of kf13 and up as the tmux-256color terminfo has them.
  std::vector<std::string> kf(64);
  const char* plain[] = {"\033OP",   "\033OQ",   "\033OR",   "\033OS",   "\033[15~", "\033[17~",
                         "\033[18~", "\033[19~", "\033[20~", "\033[21~", "\033[23~", "\033[24~"};
  // The array starts at F1 but the list at slot 1, hence n - 1; slot 0 and the slots not set below
  // stay empty, as for capabilities the terminal lacks.
  for (int n = 1; n <= 12; ++n) {
    kf[static_cast<std::size_t>(n)] = plain[n - 1];
  }
  kf[13] = "\033[1;2P";   // Shift+F1
  kf[24] = "\033[24;2~";  // Shift+F12
  kf[25] = "\033[1;5P";   // Ctrl+F1
  kf[30] = "\033[17;5~";  // Ctrl+F6
  kf[37] = "\033[1;6P";   // Ctrl+Shift+F1: no PC code
  kf[49] = "\033[1;3P";   // Alt+F1
  kf[59] = "\033[23;3~";  // Alt+F11
  kf[60] = "\033[99;3~";  // matches nothing

  const auto bindings = modifiedFunctionKeys(kf);
  // Copied into pairs because KeyBinding has no comparison of its own.
  std::vector<std::pair<int, int>> got;
  for (const auto& b : bindings) {
    got.emplace_back(b.functionKey, b.scanCode);
  }
  // In order of n, as the function walks the list. Entry 24 is F12 with modifier 2, 135 + 12 - 11
  // = 136. Entry 37 is missing though it matches F1, since modifier 6 has no scan code; entry 60
  // is missing because no plain key has the number 99.
  const std::vector<std::pair<int, int>> expected = {{13, 84}, {24, 136}, {25, 94},
                                                     {30, 99}, {49, 104}, {59, 139}};
  EXPECT_EQ(got, expected);
}

}  // namespace
}  // namespace meridux
