/*
 * Turns a statement's transactions into clearing marks on the register. clearFromStatement passes
 * every entry to matchAmong, which runs the import's matching, and then sorts each transaction by
 * the decision made on it. Marks are changed in place, and the returned StatementMarks tells what
 * was done and what was left over.
 */
#include "tools/reconcile/statement_marks.h"

#include <memory>

namespace meridux::reconcile {

std::vector<importer::LineMatch> matchAmong(const Register& reg,
                                            const std::vector<bool>& among,
                                            const std::vector<statement::Transaction>& lines) {
  // The entries taken part, in their order, in a register of their own.
  const auto part = std::make_unique<Register>();
  // Maps positions in the part to register numbers. Taking entries 2 and 4 gives {0, 2, 4}, so a
  // match at position 2 is entry 4; slot 0 lets an entry of 0 pass through unchanged.
  std::vector<int> number{0};
  for (int i = 1; i <= reg.count; ++i) {
    if (static_cast<std::size_t>(i) < among.size() && among[static_cast<std::size_t>(i)]) {
      number.push_back(i);
      part->setRecord(static_cast<int>(number.size() - 1), reg.record(i));
    }
  }
  part->count = static_cast<int>(number.size() - 1);
  std::vector<importer::LineMatch> matches =
      importer::matchStatement(*part, lines, std::vector<bool>(lines.size(), false));
  for (importer::LineMatch& m : matches) {
    m.entry = number[static_cast<std::size_t>(m.entry)];
    for (importer::Candidate& c : m.candidates) {
      c.entry = number[static_cast<std::size_t>(c.entry)];
    }
  }
  return matches;
}

StatementMarks clearFromStatement(const statement::Statement& s,
                                  const Register& reg,
                                  std::vector<Mark>& marks) {
  StatementMarks out;
  if (s.ledgerBalance) {
    Decimal balance;
    // A balance that does not parse leaves out.balance empty, as if the statement had none.
    if (Decimal::parse(*s.ledgerBalance, balance)) {
      out.balance = balance;
    }
  }
  out.transactions = s.transactions;
  out.balanceDate = s.balanceDate;
  const std::vector<importer::LineMatch> matches = matchAmong(
      reg, std::vector<bool>(static_cast<std::size_t>(reg.count) + 1, true), s.transactions);
  for (std::size_t i = 0; i < matches.size(); ++i) {
    const importer::LineMatch& m = matches[i];
    const statement::Transaction& t = s.transactions[i];
    switch (m.decision) {
      case importer::Decision::Match:
      case importer::Decision::Skip:
        // Entries count from 1 and marks from 0. An existing mark is kept, so a reconciled entry
        // is not lowered to cleared or listed as newly cleared.
        if (Mark& mark = marks[static_cast<std::size_t>(m.entry - 1)]; mark == Mark::None) {
          mark = Mark::Cleared;
          out.cleared.push_back(m.entry);
        }
        break;
      case importer::Decision::Report:
        out.otherAmount.push_back(t);
        break;
      case importer::Decision::Unsure: {
        UnsureLine u{t, {}};
        for (const importer::Candidate& c : m.candidates) {
          u.entries.push_back(c.entry);
        }
        out.unsure.push_back(std::move(u));
        break;
      }
      case importer::Decision::New:
        out.missing.push_back(t);
        break;
    }
  }
  return out;
}

}  // namespace meridux::reconcile
