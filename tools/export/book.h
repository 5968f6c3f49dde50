#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "books/entry_years.h"
#include "datafile/data_file.h"
#include "datafile/disk.h"
#include "register/register.h"

// Several registers read as one book: a register started by meridux-close
// goes on from the one before it, so an entry it carried is counted once and
// its balance forward not at all.
namespace meridux::exporter {

// A register of the book as read from its files.
struct BookRegister {
  std::string path;
  std::unique_ptr<Register> reg = std::make_unique<Register>();
  DataFileHeader header;
  std::vector<ImportedRecord> imported;
  RegisterYears years;
  // Cleared, reconciled and balance entries (entry 1 at 0); empty when the
  // register has no marks.
  std::vector<bool> cleared;
};

// The register at path with its import records and, withMarks, its marks;
// the years by registerYears (given: --year). Fails as the companion tools
// fail on a file they cannot read.
BookRegister readBookRegister(Disk& disk,
                              const std::string& path,
                              std::optional<int> given,
                              bool withMarks = true);
// The same from the register file's bytes, read already.
BookRegister readBookRegister(Disk& disk,
                              const std::string& path,
                              std::string bytes,
                              std::optional<int> given,
                              bool withMarks);

// What the book makes of one entry.
struct BookEntry {
  bool counted = true;
  std::optional<int> year;
  bool cleared = false;
  // Why an entry is not counted where it stands; empty when it is.
  std::string leftOut;
};

// For each register its entries (entry 1 at 0). In a register after the
// first, a balance entry named BALANCE FORWARD is not counted (the entries
// before it are), and an entry that is the same record as one an earlier
// register could have carried (uncleared there, or dated after this
// register's balance forward) and whose import records do not tell them
// apart, is counted once: where it first stands, in its year there, with
// the mark it has in the last register that holds it.
std::vector<std::vector<BookEntry>> joinBook(const std::vector<BookRegister>& book);

// Whether the record is a balance forward that meridux-close writes.
bool isBalanceForward(const EntryRecord& record);

}  // namespace meridux::exporter
