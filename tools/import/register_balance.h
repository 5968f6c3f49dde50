#pragma once

#include "register/register.h"

namespace meridux::importer {

// The checkbook balance a file summary works out (the summary's own adding
// up, month 0), so that a saved header agrees with the summary bit for bit.
// Raises Overflow where the summary does.
float fileSummaryBalance(const Register& reg);

// Puts entries 1 to count in date order as the sort command does: by
// dateSortKey, equal keys in the order they stood.
void sortByDateKey(Register& reg);

}  // namespace meridux::importer
