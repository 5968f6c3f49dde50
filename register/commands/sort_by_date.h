#pragma once

#include "menus/session.h"

namespace meridux {

// Sort by date (menu key F): neighbour exchanges over the whole register,
// pass after pass, until a pass exchanges nothing. Equal dates keep their order.
void sortByDate(Session& s);

}  // namespace meridux
