#pragma once

#include "menus/session.h"

namespace meridux {

// The shared machinery of the listing screens: entry lines on the screen and,
// with a printed copy, on paper; running totals; the page pause; the footer.

// Writes entry i (1 to count) and adds its amount to listTotal.
void printEntry(Session& s, int i);
// As printEntry, but a deposit (code D) adds to depositTotal.
void printEntrySplit(Session& s, int i);
// Pauses after more than 20 counted lines; M shows the main menu.
void checkPage(Session& s);
void printTotals(Session& s);
// The closing prompt and a key; then shows the main menu.
[[noreturn]] void endListing(Session& s);

}  // namespace meridux
