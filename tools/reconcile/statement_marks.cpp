#include "tools/reconcile/statement_marks.h"

#include "tools/import/matching.h"

namespace meridux::reconcile {

int matchingEntry(const Register& reg,
                  const std::vector<bool>& taken,
                  const statement::Transaction& t,
                  bool* otherAmount) {
  const importer::Match match = importer::findMatch(reg, taken, t);
  if (otherAmount != nullptr) {
    *otherAmount = match.kind == importer::MatchKind::CheckNumberOtherAmount;
  }
  switch (match.kind) {
    case importer::MatchKind::CheckNumber:
    case importer::MatchKind::DateAndAmount:
      return match.entry;
    case importer::MatchKind::CheckNumberOtherAmount:
    case importer::MatchKind::None:
      break;
  }
  return 0;
}

StatementMarks clearFromStatement(const statement::Statement& s,
                                  const Register& reg,
                                  std::vector<Mark>& marks) {
  StatementMarks out;
  if (s.ledgerBalance) {
    Decimal balance;
    if (Decimal::parse(*s.ledgerBalance, balance)) {
      out.balance = balance;
    }
  }
  out.transactions = s.transactions;
  out.balanceDate = s.balanceDate;
  // taken[n] for entry n; entry 0 does not exist.
  std::vector<bool> taken(static_cast<std::size_t>(reg.count) + 1, false);
  for (int i = 1; i <= reg.count; ++i) {
    taken[static_cast<std::size_t>(i)] = marks[static_cast<std::size_t>(i - 1)] != Mark::None;
  }
  for (const statement::Transaction& t : s.transactions) {
    bool otherAmount = false;
    const int entry = matchingEntry(reg, taken, t, &otherAmount);
    if (entry != 0) {
      taken[static_cast<std::size_t>(entry)] = true;
      marks[static_cast<std::size_t>(entry - 1)] = Mark::Cleared;
      out.cleared.push_back(entry);
    } else if (otherAmount) {
      out.otherAmount.push_back(t);
    } else {
      out.missing.push_back(t);
    }
  }
  return out;
}

}  // namespace meridux::reconcile
