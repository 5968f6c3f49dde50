/*
 * Writes a directory listing to the console: the path, the matching entries in cells, and the free
 * space. listDataFiles wraps this in a cleared screen, a heading and a wait for a key. When
 * nothing matches, the error leaves both functions early, so neither the free space nor the wait
 * is reached.
 */
#include "datafile/commands/directory_listing.h"

#include "console/error_code.h"
#include "console/text_columns.h"
#include "menus/key_chooser.h"

namespace meridux {

namespace {

constexpr int kCellWidth = 18;

}  // namespace

std::string listingCell(const DirectoryEntry& entry) {
  const std::string_view name = entry.name;
  // Splits at the last dot, so "A.B.HOM" has the stem "A.B". A name without a dot is all stem,
  // with a blank extension.
  const auto dot = name.rfind('.');
  const std::string_view stem = dot == std::string_view::npos ? name : name.substr(0, dot);
  const std::string_view extension = dot == std::string_view::npos ? "" : name.substr(dot);
  std::string cell = padRight(stem, 8);
  cell += padRight(extension, 4);
  cell += entry.isDirectory ? "<DIR> " : "      ";
  return cell;
}

void listFiles(Session& s, std::string_view pattern) {
  Console& con = s.console;
  con.printText(s.disk.currentDirectory());
  con.endLine();
  const std::vector<DirectoryEntry> entries = s.disk.findEntries(pattern);
  if (entries.empty()) {
    raise(ErrorCode::FileNotFound);
  }
  for (const DirectoryEntry& entry : entries) {
    con.printText(listingCell(entry));
    // After three cells 54 + 18 = 72 leaves the line open; after four, 72 + 18 = 90 ends it.
    if (con.screen().column() - 1 + kCellWidth >= TextDevice::kLineWidth) {
      con.endLine();
    }
  }
  // Ends a partly filled line. When the last line was full it has already ended, and this leaves
  // an empty one.
  con.endLine();
  con.printText(" " + std::to_string(s.disk.freeBytes()) + " ");
  con.printText("Bytes free");
  con.endLine();
}

void listDataFiles(Session& s) {
  Console& con = s.console;
  con.clear();
  con.printText("Directory listing of data files available for this program:  ");
  con.endLine();
  listFiles(s, "*.HOM");
  KeyChooser(s).waitAnyKey();
}

}  // namespace meridux
