#pragma once

#include <string>

#include "menus/session.h"

namespace meridux {

// The program from launch to exit: configuration, colours, the system date,
// the empty register and the main menu. Returns the process exit status.
int startUp(Session& s);

// Where an install puts the sample configuration (the share/meridux
// directory under the install prefix).
std::string installedSampleConfiguration();

// Asks for the system date; ENTER alone takes today's date from the clock.
void askSystemDate(Session& s);
// Command @: the same question from the main menu.
void askSystemDateCommand(Session& s);

}  // namespace meridux
