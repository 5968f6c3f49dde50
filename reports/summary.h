#pragma once

#include "menus/session.h"
#include "register/account_totals.h"

namespace meridux {

// E: the fourteen account totals of one month or of the whole register, the
// total debits and the checkbook balance, which becomes the stored balance.
void showSummary(Session& s);

// The heading for the month filter: a month line, "File summary", or nothing
// for a month below 0. On paper too with a printed copy.
void printSummaryHeading(Session& s);

// The account lines, the two totals and the closing key; a capital Y writes
// the block again on the screen under a typed title.
void printSummaryBlock(Session& s, const AccountTotals& totals, float summaryBalance);

}  // namespace meridux
