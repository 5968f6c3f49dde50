#pragma once

#include "menus/session.h"

namespace meridux {

// The entry screen (menu key A): new entries one after another from slot
// nextIndex, each confirmed entry appended; an empty date ends it.
void entryInput(Session& s);

}  // namespace meridux
