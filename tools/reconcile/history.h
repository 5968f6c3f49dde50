#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "datafile/clearing_marks.h"
#include "register/register.h"

// The finished statements kept in the marks file: which entries each one
// reconciled, where they stand now, and taking the last one back.
namespace meridux::reconcile {

using meridux::MarksOnRegister;
using meridux::StatementRecord;

// For each statement, for each entry it reconciled, the reconciled entry of
// the register that has its text now (the n-th such text for the n-th
// entry), or 0 when none has: the entry was changed or removed since.
std::vector<std::vector<int>> whereStatementsStand(const MarksOnRegister& marks,
                                                   const Register& reg);

// The statement the entries now reconciled make (those that were cleared
// before, given), dated `date` or else by the latest of them.
StatementRecord finishedStatement(const std::vector<int>& reconciled,
                                  const Register& reg,
                                  const std::optional<std::string>& date,
                                  const std::string& balance);

// "statement of 09-10 no longer balances: entry @41 changed", and the text it
// had, for each entry of a statement that no longer stands.
void writeChangedStatements(const MarksOnRegister& marks, const Register& reg, std::ostream& out);

// Every statement, its balance and its entries.
void writeHistory(const MarksOnRegister& marks, const Register& reg, std::ostream& out);

// The last statement's reconciled entries back to cleared, and the statement
// taken off; the number of entries turned back.
int undoLastStatement(MarksOnRegister& marks, const Register& reg);

}  // namespace meridux::reconcile
