#pragma once

#include <array>
#include <string_view>

#include "menus/session.h"

namespace meridux {

// The valid keys of the main menu; a command is found by its key's position.
inline constexpr std::string_view kMainMenuKeys = "ABCDEFGHJKL@IX0";

// The commands of the valid keys, by position.
using MenuCommands = std::array<Command, kMainMenuKeys.size()>;
const MenuCommands& mainMenuCommands();

// The main menu's loop: reset, draw, choose, run the command; again. An early
// "show the main menu" and every error condition end up back here. Returns
// when the exit command ends the program.
void runMainMenu(Session& s);
// The same loop over another table (tests put failing commands in it).
void runMainMenu(Session& s, const MenuCommands& commands);

// One showing of the menu: the reset, the screen and the choice. Returns the
// chosen position (1 to 15).
int showMainMenu(Session& s);

// The screen colours in force: 7 on 0 when both stored colours are 0.
struct ScreenColours {
  int foreground;
  int background;
};
ScreenColours coloursInForce(const AppState& state);
// Nearest whole number, halves to even.
int colourNumber(float stored);

// Whether setColour takes these colours: foreground 0-31, background 0-15.
bool validForeground(int colour);
bool validBackground(int colour);
// The configured highlight colour, or the text colour in force when it is
// outside 0-31.
int highlightInForce(const AppState& state);

}  // namespace meridux
