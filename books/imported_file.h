#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// REGISTER.IMP beside REGISTER.HOM: the statement transactions with an id
// that are already in the register (added or matched), so that banks' reused
// ids and overlapping statements add nothing twice, and so that the entries
// they brought know their year. A text file of UTF-8 lines: a heading, then
// one line a transaction, its date, amount, check number and id between tabs.
namespace meridux {

// Decades of statements take a few megabytes; a larger file is no side file.
inline constexpr std::size_t kImportedFileMaxBytes = std::size_t{64} << 20;

struct ImportedRecord {
  std::string date;         // YYYY-MM-DD
  std::string amount;       // signed, two places at least ("-28.58")
  std::string checkNumber;  // may be empty
  std::string id;           // never empty

  // The same statement transaction: id, date and amount (banks reuse ids).
  bool sameTransaction(const ImportedRecord& other) const;
};

// Raises std::runtime_error naming the line when a line cannot be read.
std::vector<ImportedRecord> parseImportedFile(std::string_view bytes);
// The heading when the file is new; then the lines of the records.
std::string importedFileHeading();
std::string importedLines(const std::vector<ImportedRecord>& records);

// NAME.IMP for the register NAME.HOM.
std::string importedFilePath(std::string_view registerPath);

}  // namespace meridux
