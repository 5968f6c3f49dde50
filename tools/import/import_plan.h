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
#include "tools/import/matching.h"
#include "tools/import/payee_memory.h"

// What an import does to a register, worked out before anything is written.
namespace meridux::importer {

// What the user decided of a line the matching left unsure: the entry that
// stands for it, or (entry 0) that it is new.
struct Settlement {
  std::size_t line = 0;  // the statement's transaction, 1 to count
  int entry = 0;         // numbered as in the register after the import
};

struct ImportSettings {
  std::array<std::string, kAccountCount> accountNames{};
  std::optional<char> debitAccount;     // --debit-account, already resolved
  const PayeeMemory* memory = nullptr;  // none with --no-memory
  std::string rulesPath;                // the rules file as given to the reader
  std::vector<Settlement> settlements;  // --take and --add
  bool newRegister = false;             // there is no register yet
};

enum class Outcome {
  Added,           // a new entry
  Matched,         // an entry of the register stands for it
  ImportedBefore,  // REGISTER.IMP records it and its entry is there
  Reported,        // its check number is in the register with another amount
  Unsure,          // entries fit it equally: nothing added until settled
};

struct TransactionOutcome {
  Outcome outcome = Outcome::Added;
  std::size_t transaction = 0;        // index into the statement
  EntryRecord record;                 // the new entry, the matched one or the reported one
  int entry = 0;                      // its number in the register after the import
  MatchKind kind = MatchKind::None;   // how a match or skip found its entry
  long days = 0;                      // of a match by date and amount
  std::vector<Candidate> candidates;  // of Unsure, numbered as entry is
  bool settled = false;               // by --take or --add
  bool entryGone = false;             // REGISTER.IMP records it, but not its entry
  std::string accountWhy;             // why a new entry of money out has its account
};

// The balance entry a new register starts with, so that its balance is the
// bank's.
struct OpeningBalance {
  EntryRecord record;
  int entry = 0;
  std::string bankBalance;  // the statement's, plain decimal text
  std::string balanceDate;  // YYYY-MM-DD
};

struct ImportPlan {
  std::vector<TransactionOutcome> outcomes;   // in statement order
  std::unique_ptr<Register> result;           // the register after the import
  float balance = 0.0f;                       // the header's: a file summary of result
  std::vector<ImportedRecord> newlyImported;  // to append to REGISTER.IMP
  std::optional<CivilDate> latestAdded;       // the latest day of an added entry
  std::optional<OpeningBalance> opening;
  std::string noOpening;  // why a new register has no opening balance, when it could
  int added = 0;
  int skipped = 0;
  int matched = 0;
  int unsure = 0;
  int reported = 0;

  // Whether the register changes.
  bool addsEntries() const { return added > 0 || opening.has_value(); }
};

// The register holds at most this many entries.
inline constexpr int kMaxEntries = RegisterCapacity;

// The account of money out, first that applies: the rules' account2, the
// statement's category, the payee memory, --debit-account; and why, for the
// decision line ("rules line 12", "QIF category \"Auto\"", "7 of the last 8
// SHELL OIL entries", "--debit-account; no history"). Raises BadInput naming
// the transaction when none applies or the rules name the deposits.
struct AccountChoice {
  char account = 0;
  std::string why;
};
AccountChoice moneyOutAccount(const statement::Transaction& t, const ImportSettings& settings);
// Whether the rules or the statement's category decide the account of money
// out, before the payee memory would be asked.
bool decidedBeforeMemory(const statement::Transaction& t, const ImportSettings& settings);

// Matches the statement (matchStatement), settles the unsure lines the
// settings name, appends the new entries and puts the register in date
// order; numbers the new deposits in that order and sets the counters and
// the balance as the header keeps them. Raises BadInput, changing nothing,
// for a transaction whose amount does not fit, money out with no account to
// take it, a settlement of a line that is not unsure or an entry that does
// not fit it, or a result of more than 900 entries. imported is
// REGISTER.IMP as read.
ImportPlan planImport(const Register& reg,
                      const statement::Statement& s,
                      const std::vector<ImportedRecord>& imported,
                      const ImportSettings& settings);

}  // namespace meridux::importer
