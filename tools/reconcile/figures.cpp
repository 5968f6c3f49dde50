/*
 * Turns a register and its clearing marks into the sums that a reconciliation compares. Both
 * workOut overloads end in the one that walks the entries; the date version only wraps its limit
 * in a predicate. Each readable entry that takes part lands on one side, cleared or outstanding,
 * so registerBalance is cleared plus outstandingDeposits less outstandingDebits.
 */
#include "tools/reconcile/figures.h"

#include "register/entry_record.h"
#include "tools/export/amounts.h"

namespace meridux::reconcile {

bool takesPart(std::string_view record) {
  const char code = recordAccount(record);
  return exporter::isAccountCode(code) || code == exporter::kBalanceEntryCode;
}

std::optional<Decimal> signedAmount(std::string_view record) {
  if (!takesPart(record)) {
    return std::nullopt;
  }
  const exporter::AmountReading amount = exporter::readAmount(record);
  if (amount.problem == exporter::AmountReading::Problem::Overflow) {
    return std::nullopt;
  }
  const char code = recordAccount(record);
  const bool adds = code == exporter::kDepositCode || code == exporter::kBalanceEntryCode;
  return adds ? amount.exact : -amount.exact;
}

std::optional<Decimal> Figures::statementLessOutstanding() const {
  if (!statement) {
    return std::nullopt;
  }
  // Equals registerBalance exactly when the statement equals cleared. A statement of 500.00 with
  // debits of 30.00 and deposits of 50.00 outstanding gives 520.00.
  return *statement - outstandingDebits + outstandingDeposits;
}

Figures workOut(const Register& reg,
                const std::vector<Mark>& marks,
                std::optional<Decimal> statement,
                std::optional<double> throughKey) {
  return workOut(reg, marks, statement,
                 [&](int i) { return !throughKey || dateSortKey(reg.record(i)) <= *throughKey; });
}

Figures workOut(const Register& reg,
                const std::vector<Mark>& marks,
                std::optional<Decimal> statement,
                const std::function<bool(int)>& listed) {
  Figures f;
  f.statement = statement;
  for (int i = 1; i <= reg.count; ++i) {
    const EntryRecord& record = reg.record(i);
    if (!takesPart(record)) {
      continue;
    }
    const exporter::AmountReading amount = exporter::readAmount(record);
    // An overflowing amount has no usable value, so the entry is listed as unreadable and stays
    // out of the sums and counts.
    if (amount.problem == exporter::AmountReading::Problem::Overflow) {
      f.unreadable.push_back(i);
      continue;
    }
    const char code = recordAccount(record);
    const bool adds = code == exporter::kDepositCode || code == exporter::kBalanceEntryCode;
    const Decimal effect = adds ? amount.exact : -amount.exact;
    // Entries count from 1 and marks from 0, so marks must hold at least reg.count elements.
    const Mark mark = marks[static_cast<std::size_t>(i - 1)];
    f.registerBalance += effect;
    f.reconciledCount += mark == Mark::Reconciled ? 1 : 0;
    // A balance entry without a mark adds to cleared but not to clearedCount.
    if (mark != Mark::None || code == exporter::kBalanceEntryCode) {
      f.cleared += effect;
      f.clearedCount += mark != Mark::None ? 1 : 0;
      continue;
    }
    (adds ? f.outstandingDeposits : f.outstandingDebits) += amount.exact;
    if (listed(i)) {
      f.outstanding.push_back(i);
    }
  }
  if (statement) {
    f.difference = *statement - f.cleared;
  }
  return f;
}

}  // namespace meridux::reconcile
