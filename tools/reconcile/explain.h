#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "books/decimal.h"
#include "books/statement/statement.h"
#include "datafile/clearing_marks.h"
#include "register/register.h"
#include "tools/reconcile/subset_search.h"

// What may make the difference between the statement balance and the
// cleared balance: the causes a bookkeeper looks for by hand, worked out in
// exact decimal arithmetic from the amount texts.
namespace meridux::reconcile {

using meridux::Mark;

enum class Cause {
  MissingFromRegister,  // statement transactions that no entry stands for
  NotOnStatement,       // cleared entries that no statement transaction matches
  NotMarked,            // an uncleared entry of the difference
  MarkedByMistake,      // a cleared entry of minus the difference
  WrongSign,            // a deposit typed as a debit or the reverse
  Transposed,           // two adjacent digits swapped
  DigitSlip,            // one digit wrong
  SetOfEntries,         // uncleared entries that add up to the difference
};

struct Explanation {
  Cause cause;
  std::string reason;                     // one line: why this may be the cause
  std::vector<int> entries;               // the entries it names, @N
  std::vector<std::string> transactions;  // statement transactions, as lines
  // Whether marking (or for a mistaken mark, unmarking) its entries would
  // take the difference to 0.00.
  bool marks = false;
};

struct Explanations {
  Decimal difference;
  std::vector<Explanation> list;  // the likeliest first
  SubsetResult sets;              // the search for sets of uncleared entries
  std::size_t searched = 0;       // the uncleared entries it searched
  std::size_t listedLimit = 0;
  std::vector<std::string> notes;  // what the search could not do
};

struct ExplainQuestion {
  const Register& reg;
  const std::vector<Mark>& marks;
  Decimal difference;  // statement balance less cleared balance
  // The entries dated up to the statement (--through); the others take no
  // part. Empty: every entry.
  std::function<bool(int)> listed;
  // The statement's transactions, for the first two causes; none without one.
  const std::vector<statement::Transaction>* statement = nullptr;
  SubsetLimits limits;
};

Explanations explain(const ExplainQuestion& q);

// The explanations as the command prints them, one line each; the entries
// of an explanation on the lines after it, indented.
std::vector<std::string> explanationLines(const Explanations& e, const Register& reg);
// "@4 10-25 GROCER -42.00": an entry by position, date, name and signed
// amount.
std::string entryNaming(const Register& reg, int entry);
// An explanation in a few words and its entries, on one line for the
// screen: "not yet marked: @3 10-20 ATM -300.00".
std::string explanationSummary(const Explanation& e, const Register& reg);

}  // namespace meridux::reconcile
