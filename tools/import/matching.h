#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "books/civil_date.h"
#include "books/statement/statement.h"
#include "register/register.h"

// When a statement transaction is already in the register: pure rules on
// register records and statement transactions, for the import and for
// reconciling a statement.
namespace meridux::importer {

enum class Direction { In, Out };

// Money in for account D, money out for the other accounts A to N; none for
// a balance entry ("$") or any other code: such entries stand for no bank
// transaction.
std::optional<Direction> entryDirection(std::string_view record);
// Money in for an amount of 0 or more.
Direction transactionDirection(const statement::Transaction& t);

// A check number as matching compares it: its digits without leading zeros.
// Empty for a text that is no check number (nothing, ATM, DEP, 12A).
std::string checkNumberKey(std::string_view text);
// The same of an entry's item number (columns 6-10).
std::string entryCheckNumberKey(std::string_view record);

// An entry's month and day: columns 1-2 and the one or two digits after a
// "-" within the date columns ("03-15", "3-15"). nullopt for anything else.
struct MonthDay {
  int month = 0;
  int day = 0;
};
std::optional<MonthDay> entryMonthDay(std::string_view record);

// Days between an entry's date and a statement date. A register has no year:
// the entry is taken in the year (the date's, the one before or the one
// after) that brings it nearest, so 12-30 is 3 days from 2022-01-02.
std::optional<long> entryDayDistance(std::string_view record, const CivilDate& date);

// The transaction's amount without sign, in single precision, as the
// register would read it from its two-decimal text.
float unsignedAmount(const statement::Transaction& t);
// The entry's amount as the program reads it (recordAmount); nullopt when
// reading it would overflow.
std::optional<float> entryAmount(std::string_view record);

inline constexpr long kMatchDays = 3;

enum class MatchKind {
  None,
  CheckNumber,             // the same check number and amount
  CheckNumberOtherAmount,  // the same check number, another amount: to report
  DateAndAmount,           // no check number; same direction and amount within 3 days
};

struct Match {
  MatchKind kind = MatchKind::None;
  int entry = 0;  // the register entry, 1 to count; 0 for None
};

// One transaction at a time, in the order given, as the import matched
// before matchStatement (which the import and the reconciliation use now):
// the entry a statement transaction stands for among the register's entries
// 1 to count that are not taken (taken[n] for entry n; a shorter vector
// leaves the rest free). A transaction with a check number matches only by
// it: the first free entry with that check number and amount, else the
// first with that check number (another amount). One without matches the
// free entry of its direction and amount whose date is nearest, within 3
// days; of equally near ones the first.
Match findMatch(const Register& reg,
                const std::vector<bool>& taken,
                const statement::Transaction& t);

// What the import does with one statement transaction.
enum class Decision {
  New,     // no entry stands for it
  Skip,    // REGISTER.IMP records it and the register still holds its entry
  Match,   // an entry stands for it
  Unsure,  // two or more entries fit it equally, or an entry fits it and another line equally
  Report,  // its check number is in the register with another amount
};

struct Candidate {
  int entry = 0;  // 1 to count
  long days = 0;  // between the entry's date and the transaction's
};

struct LineMatch {
  Decision decision = Decision::New;
  MatchKind kind = MatchKind::None;   // how Skip and Match found the entry; Report's kind
  int entry = 0;                      // of Skip, Match and Report
  long days = 0;                      // of a DateAndAmount match
  std::vector<Candidate> candidates;  // of Unsure, by entry
};

// Every transaction of a statement against the register, each entry used
// once, in passes whose result does not depend on the order of the lines:
//  1. a transaction that REGISTER.IMP records (claimed[i]) skips when the
//     register still holds an entry for it, found as 2 and 3 would;
//  2. the same check number and amount, else the same check number with
//     another amount to report;
//  3. direction and amount within kMatchDays, nearest date first; an entry
//     with a check number only for a transaction with the same or none.
// In 3, when equally near entries or lines compete, a group of lines that
// are alike (date, direction, amount, check number) takes its entries in
// order, for any pairing of them gives the same register; any other group
// is Unsure, and its entries go to no other line.
// Transactions must have a date (parseIsoDate).
std::vector<LineMatch> matchStatement(const Register& reg,
                                      const std::vector<statement::Transaction>& transactions,
                                      const std::vector<bool>& claimed);

}  // namespace meridux::importer
