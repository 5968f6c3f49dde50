/*
 * Reads the console's screen back as text and colours, so that tests can compare what was written
 * without a display.
 */
#include "console/testing/console_harness.h"

namespace meridux::testing {

std::string ConsoleHarness::line(int row) const {
  std::string text = console.screen().rowText(row);
  const auto end = text.find_last_not_of(' ');
  // An all-blank row has no last character to keep and becomes an empty string.
  text.erase(end == std::string::npos ? 0 : end + 1);
  return text;
}

std::string ConsoleHarness::text(int row, int column, int length) const {
  // Columns count from 1 and string positions from 0. A length reaching past column 80 gives a
  // shorter text.
  return console.screen().rowText(row).substr(static_cast<std::size_t>(column - 1),
                                              static_cast<std::size_t>(length));
}

int ConsoleHarness::foregroundAt(int row, int column) const {
  return foregroundOf(console.screen().cell(row, column).attr);
}

int ConsoleHarness::backgroundAt(int row, int column) const {
  return backgroundOf(console.screen().cell(row, column).attr);
}

std::string ConsoleHarness::dump() const {
  std::string all;
  for (int r = 1; r <= Screen::kTextRows; ++r) {
    all += line(r);
    all += '\n';
  }
  return all;
}

}  // namespace meridux::testing
