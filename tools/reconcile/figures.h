#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "books/decimal.h"
#include "datafile/clearing_marks.h"
#include "register/register.h"

namespace meridux::reconcile {

using meridux::Mark;
using meridux::MarksOnRegister;

// The reconciliation's figures, in exact decimal arithmetic from the amount
// texts. Deposits (D) and balance entries ($) add, the other accounts A to N
// subtract; balance entries always count as cleared; entries of any other
// code take no part.
struct Figures {
  Decimal cleared;  // the cleared balance
  std::optional<Decimal> statement;
  std::optional<Decimal> difference;  // statement less cleared
  Decimal registerBalance;            // every entry
  Decimal outstandingDebits;          // every entry not cleared
  Decimal outstandingDeposits;
  std::vector<int> outstanding;  // entries not cleared, up to the date asked for
  std::vector<int> unreadable;   // amounts beyond what the program can read
  int clearedCount = 0;
  int reconciledCount = 0;

  // The statement balance less the outstanding debits plus the outstanding
  // deposits, which must equal the register's balance.
  std::optional<Decimal> statementLessOutstanding() const;
};

// throughKey: only entries whose date sort key is at most this one are listed
// as outstanding (all of them count in the sums).
Figures workOut(const Register& reg,
                const std::vector<Mark>& marks,
                std::optional<Decimal> statement,
                std::optional<double> throughKey);
// The same with the entries listed as outstanding chosen by listed(entry).
Figures workOut(const Register& reg,
                const std::vector<Mark>& marks,
                std::optional<Decimal> statement,
                const std::function<bool(int)>& listed);

// Whether the entry takes part: a deposit, a balance entry or an account A-N.
bool takesPart(std::string_view record);

// What the entry does to the balance: its amount for a deposit or a balance
// entry, minus it for an account A-N; nullopt for an entry that takes no
// part or whose amount is beyond what the program reads.
std::optional<Decimal> signedAmount(std::string_view record);

}  // namespace meridux::reconcile
