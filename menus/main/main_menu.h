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

// Command 0: asks the text and background colours until setColour takes them.
void screenColours(Session& s);
// Command X: warns once about unsaved entries; otherwise ends the run.
void exitProgram(Session& s);

}  // namespace meridux
