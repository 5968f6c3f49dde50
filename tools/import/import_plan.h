#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "books/civil_date.h"
#include "books/statement/statement.h"
#include "menus/account_names.h"
#include "register/register.h"
#include "tools/import/imported_file.h"

// What an import does to a register, worked out before anything is written.
namespace meridux::importer {

struct ImportSettings {
  std::array<std::string, kAccountCount> accountNames{};
  std::optional<char> debitAccount;  // --debit-account, already resolved
};

enum class Outcome {
  Added,           // a new entry
  Matched,         // an entry of the register stands for it
  ImportedBefore,  // REGISTER.IMP records it
  Reported,        // its check number is in the register with another amount
};

struct TransactionOutcome {
  Outcome outcome = Outcome::Added;
  std::size_t transaction = 0;  // index into the statement
  EntryRecord record;           // the new entry, the matched one or the reported one
};

struct ImportPlan {
  std::vector<TransactionOutcome> outcomes;   // in statement order
  std::unique_ptr<Register> result;           // the register after the import
  float balance = 0.0f;                       // the header's: a file summary of result
  std::vector<ImportedRecord> newlyImported;  // to append to REGISTER.IMP
  std::optional<CivilDate> latestAdded;       // the latest day of an added entry
  int added = 0;
  int matched = 0;
  int reported = 0;
};

// The register holds at most this many entries.
inline constexpr int kMaxEntries = RegisterCapacity;

// Appends the new entries in statement order and puts the register in date
// order; sets the counters and the balance as the header keeps them. Raises
// BadInput, changing nothing, for a transaction whose amount does not
// fit, money out with no account to take it, or a result of more than 900
// entries. imported is REGISTER.IMP as read.
ImportPlan planImport(const Register& reg,
                      const statement::Statement& s,
                      const std::vector<ImportedRecord>& imported,
                      const ImportSettings& settings);

}  // namespace meridux::importer
