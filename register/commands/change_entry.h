#pragma once

#include "menus/session.h"

namespace meridux {

// Correct or change an entry (menu key D): found by its item number, every
// field typed anew and written at once until the user confirms the result.
void changeEntry(Session& s);

}  // namespace meridux
