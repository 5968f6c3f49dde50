#pragma once

#include <string>

namespace meridux {

// The working values of the listings and the summary; the main menu resets
// all but monthFilter each time it is shown.
struct ListingState {
  float lineCount = 0.0f;
  float listTotal = 0.0f;
  float depositTotal = 0.0f;
  std::string totalLabel = "Debits  ";
  float monthFilter = 0.0f;
  std::string dateFilter;

  void reset() {
    lineCount = 0.0f;
    listTotal = 0.0f;
    depositTotal = 0.0f;
    totalLabel = "Debits  ";
    dateFilter.clear();
  }
};

}  // namespace meridux
