#pragma once

#include <string>
#include <string_view>

#include "console/console.h"
#include "console/printer.h"
#include "console/testing/captured_printer.h"
#include "console/testing/null_display.h"
#include "console/testing/scripted_keys.h"

namespace meridux::testing {

// A console and a printer with scripted keys, no terminal and a captured
// printer, and the views tests assert on.
struct ConsoleHarness {
  ScriptedKeys keys;
  NullDisplay display;
  Console console{keys, display};
  CapturedPrinter printerPort;
  Printer printer{printerPort};

  // Row text without its trailing blanks.
  std::string line(int row) const;
  // Row text, all 80 columns.
  std::string fullLine(int row) const { return console.screen().rowText(row); }
  // Text from a column for a length.
  std::string text(int row, int column, int length) const;
  int cursorRow() const { return console.screen().row(); }
  int cursorColumn() const { return console.screen().column(); }
  int foregroundAt(int row, int column) const;
  int backgroundAt(int row, int column) const;
  // Rows 1-24 joined with newlines, trailing blanks removed; handy in failure output.
  std::string dump() const;
};

}  // namespace meridux::testing
