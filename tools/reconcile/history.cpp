/*
 * Ties finished statements to the register by the text of their entries, since positions shift
 * when the register is edited. whereStatementsStand does the matching, and the two writers and
 * undoLastStatement read its result, in which 0 means that no reconciled entry is left for that
 * text. finishedStatement builds the record that such matching later starts from.
 */
#include "tools/reconcile/history.h"

#include <map>
#include <string_view>

#include "books/message_text.h"
#include "register/entry_record.h"

namespace meridux::reconcile {

std::vector<std::vector<int>> whereStatementsStand(const MarksOnRegister& marks,
                                                   const Register& reg) {
  std::map<std::string_view, std::vector<int>> reconciled;  // by text, in register order
  for (int i = 1; i <= reg.count; ++i) {
    if (marks.entries[static_cast<std::size_t>(i - 1)] == Mark::Reconciled) {
      reconciled[reg.record(i)].push_back(i);
    }
  }
  // Counts the uses of each text across all statements, so that identical entries are handed out
  // once each. With the same text reconciled at 5 and 9, the first statement entry to ask gets 5,
  // the second 9 and a third 0.
  std::map<std::string_view, std::size_t> taken;
  std::vector<std::vector<int>> standing;
  for (const StatementRecord& s : marks.statements) {
    std::vector<int>& now = standing.emplace_back();
    for (const auto& entry : s.entries) {
      const auto found = reconciled.find(entry.second);
      std::size_t& next = taken[entry.second];
      now.push_back(found != reconciled.end() && next < found->second.size() ? found->second[next++]
                                                                             : 0);
    }
  }
  return standing;
}

StatementRecord finishedStatement(const std::vector<int>& reconciled,
                                  const Register& reg,
                                  const std::optional<std::string>& date,
                                  const std::string& balance) {
  StatementRecord s;
  s.balance = balance;
  double latest = -1;
  for (int i : reconciled) {
    const EntryRecord& record = reg.record(i);
    s.entries.emplace_back(i, record);
    // The comparison is strict, so among equally late entries the first one supplies the date.
    // With no entries and no given date, s.date stays as constructed.
    if (!date && dateSortKey(record) > latest) {
      latest = dateSortKey(record);
      s.date = recordDate(record);
    }
  }
  if (date) {
    s.date = *date;
  }
  return s;
}

void writeChangedStatements(const MarksOnRegister& marks, const Register& reg, std::ostream& out) {
  const std::vector<std::vector<int>> standing = whereStatementsStand(marks, reg);
  for (std::size_t s = 0; s < standing.size(); ++s) {
    const StatementRecord& statement = marks.statements[s];
    for (std::size_t e = 0; e < standing[s].size(); ++e) {
      if (standing[s][e] != 0) {
        continue;
      }
      const std::string& text = statement.entries[e].second;
      bool unmarked = false;
      for (int i = 1; i <= reg.count && !unmarked; ++i) {
        // Finding the text anywhere in the register means that the entry is still there and only
        // its mark is gone. Otherwise it was edited or removed, and both are reported as changed.
        unmarked = reg.record(i) == text;
      }
      out << "statement of " << printable(statement.date) << " no longer balances: entry @"
          << statement.entries[e].first << (unmarked ? " is no longer reconciled" : " changed")
          << "\n  was " << printable(text) << "\n";
    }
  }
}

void writeHistory(const MarksOnRegister& marks, const Register& reg, std::ostream& out) {
  const std::vector<std::vector<int>> standing = whereStatementsStand(marks, reg);
  out << "finished statements: " << marks.statements.size() << "\n";
  for (std::size_t s = 0; s < standing.size(); ++s) {
    const StatementRecord& statement = marks.statements[s];
    out << "  statement of " << printable(statement.date) << ": ending balance "
        << printable(statement.balance) << ", " << statement.entries.size()
        << " entries reconciled\n";
    for (std::size_t e = 0; e < standing[s].size(); ++e) {
      const int now = standing[s][e];
      // Shows the entry's present position, or the one recorded at the time when it no longer
      // stands.
      out << "    @" << (now != 0 ? now : statement.entries[e].first) << "\t"
          << printable(statement.entries[e].second) << (now != 0 ? "" : "  (changed since)")
          << "\n";
    }
  }
}

int undoLastStatement(MarksOnRegister& marks, const Register& reg) {
  if (marks.statements.empty()) {
    return 0;
  }
  // All statements are matched, not just the last, because earlier ones take their share of
  // identical texts first. Matching the last alone could turn back an entry that belongs to an
  // older statement.
  const std::vector<int> last = whereStatementsStand(marks, reg).back();
  int turned = 0;
  for (int i : last) {
    if (i != 0) {
      marks.entries[static_cast<std::size_t>(i - 1)] = Mark::Cleared;
      ++turned;
    }
  }
  marks.statements.pop_back();
  return turned;
}

}  // namespace meridux::reconcile
