#include "tools/import/import_plan.h"

#include <algorithm>

#include "books/amount_text.h"
#include "books/bad_input.h"
#include "console/number_text.h"
#include "datafile/data_file.h"
#include "tools/import/entry_builder.h"
#include "tools/import/matching.h"
#include "tools/import/register_balance.h"

namespace meridux::importer {

namespace {

using statement::Transaction;

constexpr std::size_t kItemWidth = 5;

// Entries that stand for a transaction REGISTER.IMP records are not free to
// stand for another. Only records near the statement's days can be the
// entries its transactions would match: older ones (last year's rent of the
// same day) would take entries that are not theirs.
void takeImportedEntries(const Register& reg,
                         const statement::Statement& s,
                         const std::vector<ImportedRecord>& imported,
                         std::vector<bool>& taken) {
  std::optional<long> first;
  std::optional<long> last;
  for (const Transaction& t : s.transactions) {
    if (const auto d = parseIsoDate(t.date)) {
      const long day = daysFromCivil(*d);
      first = first ? std::min(*first, day) : day;
      last = last ? std::max(*last, day) : day;
    }
  }
  if (!first) {
    return;
  }
  for (const ImportedRecord& r : imported) {
    const auto d = parseIsoDate(r.date);
    if (!d || daysFromCivil(*d) < *first - kMatchDays || daysFromCivil(*d) > *last + kMatchDays) {
      continue;
    }
    Transaction t;
    t.date = r.date;
    t.amount = r.amount;
    t.checkNumber = r.checkNumber;
    const Match m = findMatch(reg, taken, t);
    if (m.kind == MatchKind::CheckNumber || m.kind == MatchKind::DateAndAmount) {
      taken[static_cast<std::size_t>(m.entry)] = true;
    }
  }
}

// Money out goes to the rules' account2 when it names an account other than
// the deposits, else to --debit-account.
char debitAccountFor(const Transaction& t, const ImportSettings& settings) {
  if (!t.account2.empty()) {
    const auto code = accountCodeFor(t.account2, settings.accountNames);
    if (code && *code == 'D') {
      throw BadInput(describe(t) + " is money out, which account D (deposits) cannot take",
                     t.sourceLine);
    }
    if (code) {
      return *code;
    }
  }
  if (settings.debitAccount) {
    return *settings.debitAccount;
  }
  throw BadInput(
      describe(t) + " is money out and has no account: give --debit-account" +
          (t.account2.empty() ? std::string() : " (\"" + t.account2 + "\" names none of A to N)"),
      t.sourceLine);
}

// The counters as the new entries move them.
struct Counters {
  float lastCheckNumber = 0.0f;
  float lastDepositNumber = 0.0f;
};

EntryRecord newEntry(const Transaction& t, const ImportSettings& settings, Counters& c) {
  const bool in = transactionDirection(t) == Direction::In;
  std::string item;
  if (const auto fromCheck = itemFromCheckNumber(t.checkNumber)) {
    item = *fromCheck;
    const std::string key = checkNumberKey(item);
    // A number on money in is a deposit's number, on money out a check's:
    // the counter of its kind moves past it, so that "N" and "#" on the
    // entry screen never give a number that is there already.
    if (!key.empty()) {
      float& last = in ? c.lastDepositNumber : c.lastCheckNumber;
      last = std::max(last, toSingle(parseVal(key)));
    }
  } else if (in) {
    // The next deposit number, as "#" gives it on the entry screen.
    const float next = c.lastDepositNumber + 1.0f;
    const std::string text = formatStr(next);
    if (text.size() <= kItemWidth) {
      item = text;
      c.lastDepositNumber = next;
    }
  }
  const std::string account(1, in ? 'D' : debitAccountFor(t, settings));
  EntryRecord record = buildRecord(registerDate(*parseIsoDate(t.date)), item, entryName(t.payee),
                                   account, "*", entryAmountText(t));
  if (!fileCanHold(record)) {
    throw BadInput(describe(t) + " makes an entry the register file cannot hold", t.sourceLine);
  }
  return record;
}

void checkTransactions(const statement::Statement& s) {
  for (const Transaction& t : s.transactions) {
    if (!parseIsoDate(t.date)) {
      throw BadInput(describe(t) + " has no date", t.sourceLine);
    }
    entryAmountText(t);
  }
}

// REGISTER.IMP as a multiset: each line covers one transaction.
bool takeImported(std::vector<ImportedRecord>& left, const Transaction& t) {
  if (t.id.empty()) {
    return false;
  }
  const ImportedRecord wanted = importedRecordOf(t);
  const auto found = std::find_if(
      left.begin(), left.end(), [&](const ImportedRecord& r) { return r.sameTransaction(wanted); });
  if (found == left.end()) {
    return false;
  }
  left.erase(found);
  return true;
}

}  // namespace

ImportPlan planImport(const Register& reg,
                      const statement::Statement& s,
                      const std::vector<ImportedRecord>& imported,
                      const ImportSettings& settings) {
  checkTransactions(s);
  ImportPlan plan;
  std::vector<bool> taken(static_cast<std::size_t>(reg.count) + 1, false);
  takeImportedEntries(reg, s, imported, taken);
  std::vector<ImportedRecord> left = imported;
  Counters counters{reg.lastCheckNumber, reg.lastDepositNumber};
  std::vector<EntryRecord> added;

  for (std::size_t i = 0; i < s.transactions.size(); ++i) {
    const Transaction& t = s.transactions[i];
    TransactionOutcome o;
    o.transaction = i;
    if (takeImported(left, t)) {
      o.outcome = Outcome::ImportedBefore;
      ++plan.matched;
      plan.outcomes.push_back(std::move(o));
      continue;
    }
    const Match m = findMatch(reg, taken, t);
    if (m.kind == MatchKind::CheckNumberOtherAmount) {
      o.outcome = Outcome::Reported;
      o.record = reg.record(m.entry);
      ++plan.reported;
    } else if (m.kind != MatchKind::None) {
      taken[static_cast<std::size_t>(m.entry)] = true;
      o.outcome = Outcome::Matched;
      o.record = reg.record(m.entry);
      ++plan.matched;
    } else {
      o.outcome = Outcome::Added;
      o.record = newEntry(t, settings, counters);
      added.push_back(o.record);
      const CivilDate day = *parseIsoDate(t.date);
      if (!plan.latestAdded || daysFromCivil(day) > daysFromCivil(*plan.latestAdded)) {
        plan.latestAdded = day;
      }
      ++plan.added;
    }
    if (o.outcome != Outcome::Reported && !t.id.empty()) {
      plan.newlyImported.push_back(importedRecordOf(t));
    }
    plan.outcomes.push_back(std::move(o));
  }

  const int count = reg.count + static_cast<int>(added.size());
  if (count > kMaxEntries) {
    throw BadInput("the register would hold " + std::to_string(count) + " entries, more than the " +
                   std::to_string(kMaxEntries) + " it can");
  }
  plan.result = std::make_unique<Register>(reg);
  for (std::size_t i = 0; i < added.size(); ++i) {
    plan.result->setRecord(reg.count + 1 + static_cast<int>(i), added[i]);
  }
  plan.result->count = count;
  plan.result->nextIndex = count + 1;
  plan.result->lastCheckNumber = counters.lastCheckNumber;
  plan.result->lastDepositNumber = counters.lastDepositNumber;
  sortByDateKey(*plan.result);
  plan.balance = fileSummaryBalance(*plan.result);
  return plan;
}

}  // namespace meridux::importer
