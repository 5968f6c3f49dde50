#pragma once

#include <vector>

#include "register/register.h"

namespace meridux::importer {

// The checkbook balance a file summary works out (the summary's own adding
// up, month 0), so that a saved header agrees with the summary bit for bit.
// Raises Overflow where the summary does.
float fileSummaryBalance(const Register& reg);

// Puts entries 1 to count in date order as the sort command does: by
// dateSortKey, equal keys in the order they stood. Gives where each went:
// the new number of entry n at [n] ([0] unused).
std::vector<int> sortByDateKey(Register& reg);

}  // namespace meridux::importer
