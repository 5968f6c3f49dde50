#pragma once

#include "register/register.h"

namespace meridux::importer {

// The checkbook balance a file summary works out: over the entries in
// register order, in single precision, deposits (D) and balance entries ($)
// added, the other accounts A to N subtracted, any other code left out. The
// summary screen keeps this loop inside its own drawing code; this is the
// same loop without a screen, so that a saved header agrees with the summary
// bit for bit. Raises Overflow where the summary does.
float fileSummaryBalance(const Register& reg);

// Puts entries 1 to count in date order as the sort command does: by
// dateSortKey, equal keys in the order they stood.
void sortByDateKey(Register& reg);

}  // namespace meridux::importer
