#pragma once

#include <optional>
#include <vector>

#include "books/decimal.h"
#include "books/statement/statement.h"
#include "datafile/clearing_marks.h"
#include "register/register.h"
#include "tools/import/matching.h"

namespace meridux::reconcile {

// A statement transaction that fits two or more entries equally: it clears
// none of them.
struct UnsureLine {
  statement::Transaction transaction;
  std::vector<int> entries;
};

// What a statement did to the marks: the entries its transactions matched
// are cleared; the transactions that match no entry are missing from the
// register, those whose check number is there for another amount are
// reported apart, and so are those that fit more than one entry.
struct StatementMarks {
  std::optional<Decimal> balance;  // the statement's ending balance
  std::vector<int> cleared;        // entries newly cleared
  std::vector<statement::Transaction> missing;
  std::vector<statement::Transaction> otherAmount;
  std::vector<UnsureLine> unsure;
  std::vector<statement::Transaction> transactions;  // all of them, in order
  std::optional<std::string> balanceDate;            // "YYYY-MM-DD"
};

// The import's matching of the whole statement (importer::matchStatement:
// in passes, each entry used once, whatever the order of the lines) among
// the entries n for which among[n] holds, their numbers the register's: the
// one place where the reconciliation asks the import's matching.
std::vector<importer::LineMatch> matchAmong(const Register& reg,
                                            const std::vector<bool>& among,
                                            const std::vector<statement::Transaction>& lines);

// Matches every entry by the import's rules and clears those not marked
// yet; an entry marked already is still the transaction's, so that the
// transaction is not missing, and is left as it is.
StatementMarks clearFromStatement(const statement::Statement& s,
                                  const Register& reg,
                                  std::vector<Mark>& marks);

}  // namespace meridux::reconcile
