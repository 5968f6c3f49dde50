#pragma once

#include "menus/session.h"

namespace meridux {

// The program from launch to exit: configuration, colours, the system date,
// the empty register and the main menu. Returns the process exit status.
int startUp(Session& s);

// Asks for the system date; ENTER alone takes today's date from the clock.
void askSystemDate(Session& s);
// Command @: the same question from the main menu.
void askSystemDateCommand(Session& s);

}  // namespace meridux
