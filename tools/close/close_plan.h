#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "books/civil_date.h"
#include "books/decimal.h"
#include "books/imported_file.h"
#include "datafile/clearing_marks.h"
#include "register/register.h"
#include "tools/export/amounts.h"

// How the next register starts from this one: which entries are closed into
// a balance forward and which are carried as they are. Pure: no file.
namespace meridux::closing {

using exporter::kBalanceForwardName;

// What became of one entry of the old register, and why.
struct Decision {
  int entry = 0;  // 1 to count
  bool carried = false;
  std::string reason;  // "reconciled", "uncleared", ...
};

struct ClosePlan {
  CivilDate closingDay;
  // The new register's file date: the closing day, or the old file date when
  // entries after the closing day are carried, so that none of its entries
  // comes after its file date.
  CivilDate fileDate;
  std::vector<Decision> decisions;  // one per entry of the old register, in its order
  Decimal forward;                  // the exact balance of the closed entries
  int forwardEntries = 0;           // the balance entries that hold it
  int carried = 0;
  std::unique_ptr<Register> result;
  float balance = 0.0f;                  // as the file summary adds the new register up
  MarksOnRegister marks;                 // of the new register's entries
  std::vector<ImportedRecord> imported;  // of the carried entries
};

// What the old register holds beside its entries.
struct OldBooks {
  std::string fileDate;
  MarksOnRegister marks;  // entries empty when there is no marks file
  std::vector<ImportedRecord> imported;
};

// An entry is closed when it is reconciled, cleared or a balance entry and
// dated on or before the closing day (the through day in the year that
// brings it nearest before the old file date, else the file date itself).
// The rest is carried: uncleared entries whatever their date, marked ones
// after the closing day, and entries that count in no account. Raises
// BadInput when the closing day cannot be known or the new register cannot
// hold the balance forward and the carried entries.
ClosePlan planClose(const Register& old, const OldBooks& books, std::optional<CivilDate> through);

// The balance forward as amount texts of the register's column, each of at
// most 8 characters and summing exactly to the amount; "0.00" for 0, so that
// the new register always shows where it goes on from the old one.
// Raises BadInput for an amount with more places than the column can hold.
std::vector<std::string> forwardAmounts(const Decimal& amount);

}  // namespace meridux::closing
