#include "tools/reconcile/statement_marks.h"

#include "tools/import/matching.h"

namespace meridux::reconcile {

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
  // taken[n] for entry n; entry 0 does not exist.
  std::vector<bool> taken(static_cast<std::size_t>(reg.count) + 1, false);
  for (int i = 1; i <= reg.count; ++i) {
    taken[static_cast<std::size_t>(i)] = marks[static_cast<std::size_t>(i - 1)] != Mark::None;
  }
  for (const statement::Transaction& t : s.transactions) {
    const importer::Match match = importer::findMatch(reg, taken, t);
    switch (match.kind) {
      case importer::MatchKind::CheckNumber:
      case importer::MatchKind::DateAndAmount:
        taken[static_cast<std::size_t>(match.entry)] = true;
        marks[static_cast<std::size_t>(match.entry - 1)] = Mark::Cleared;
        out.cleared.push_back(match.entry);
        break;
      case importer::MatchKind::CheckNumberOtherAmount:
        out.otherAmount.push_back(t);
        break;
      case importer::MatchKind::None:
        out.missing.push_back(t);
        break;
    }
  }
  return out;
}

}  // namespace meridux::reconcile
