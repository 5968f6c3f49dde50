#pragma once

#include "menus/session.h"

namespace meridux {

// The four listings of the main menu. Each asks its questions, goes through
// the register in its order and ends in the main menu.

// G: one month or one date; balance entries left out, deposits totalled apart.
void listByPeriod(Session& s);
// H: one account or subaccount code, in the whole register or a month or date.
void listByAccount(Session& s);
// I: names beginning with a searched text, in the whole register or a month.
void listByName(Session& s);
// J: every entry, no printed copy and no totals.
void listAllEntries(Session& s);

}  // namespace meridux
