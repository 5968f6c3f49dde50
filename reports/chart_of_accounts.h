#pragma once

#include "menus/session.h"

namespace meridux {

// K: the fourteen account names, two to a line; after a key the entry screen
// follows, not the main menu.
void showChartOfAccounts(Session& s);

}  // namespace meridux
