// TEMPORARY: stand-ins for the main-menu commands whose files have not landed
// yet, so that the program links and their keys simply go back to the menu.
// Whoever adds one of these commands deletes its stand-in here, and the last
// one deletes this file.
#include "menus/commands.h"

namespace meridux {}  // namespace meridux
