#pragma once

#include <optional>
#include <vector>

#include "books/decimal.h"
#include "books/statement/statement.h"
#include "datafile/clearing_marks.h"
#include "register/register.h"

namespace meridux::reconcile {

// What a statement did to the marks: the entries its transactions matched
// are cleared; the transactions that match no entry are missing from the
// register, and those whose check number is there for another amount are
// reported apart.
struct StatementMarks {
  std::optional<Decimal> balance;  // the statement's ending balance
  std::vector<int> cleared;        // entries newly cleared
  std::vector<statement::Transaction> missing;
  std::vector<statement::Transaction> otherAmount;
  std::vector<statement::Transaction> transactions;  // all of them, in order
  std::optional<std::string> balanceDate;            // "YYYY-MM-DD"
};

// The entry a statement transaction stands for among those not taken
// (taken[n] for entry n), by the import's rules: the one place where the
// reconciliation asks the import's matching.
int matchingEntry(const Register& reg,
                  const std::vector<bool>& taken,
                  const statement::Transaction& t,
                  bool* otherAmount = nullptr);

// Matches by the import's rules (the same check number and amount; without
// one, the same direction and amount within 3 days). Entries marked already
// are not matched again.
StatementMarks clearFromStatement(const statement::Statement& s,
                                  const Register& reg,
                                  std::vector<Mark>& marks);

}  // namespace meridux::reconcile
