/*
 * Works out the whole import in memory and changes neither the register nor the list of earlier
 * imports it is given. Each transaction is first checked against that list, then matched with the
 * entries, then corrected by the user's settlements; what remains new becomes records in a copy of
 * the register. The copy is sorted, which renumbers entries, and only then are deposits numbered
 * and outcomes written with the final numbers. Anything that cannot be entered throws, so a caller
 * gets a complete plan or none.
 */
#include "tools/import/import_plan.h"

#include <algorithm>

#include "books/decimal.h"

#include "books/amount_text.h"
#include "books/bad_input.h"
#include "books/cp437_utf8.h"
#include "books/message_text.h"
#include "books/text_convert.h"
#include "console/number_text.h"
#include "datafile/data_file.h"
#include "tools/import/entry_builder.h"
#include "tools/import/matching.h"
#include "tools/import/register_balance.h"

namespace meridux::importer {

namespace {

using statement::Transaction;

constexpr std::size_t kItemWidth = 5;

// The counters as the new entries move them.
struct Counters {
  float lastCheckNumber = 0.0f;
  float lastDepositNumber = 0.0f;
};

// A new entry; money in without a number of its own is given the next
// deposit number later, in date order (wantsDepositNumber).
struct NewEntry {
  EntryRecord record;
  bool in = false;
  bool wantsDepositNumber = false;
  std::string accountWhy;
};

// The date is used without a check, so checkTransactions must have passed first. Only the check
// counter is moved here; deposits wait for numberDeposits.
NewEntry newEntry(const Transaction& t, const ImportSettings& settings, Counters& c) {
  NewEntry e;
  e.in = transactionDirection(t) == Direction::In;
  std::string item;
  // A number too long for the column counts as none, so a deposit that has one is given the next
  // deposit number.
  if (const auto fromCheck = itemFromCheckNumber(t.checkNumber)) {
    item = *fromCheck;
    // A number on money out is a check's: the counter moves past it, so that
    // "N" on the entry screen never gives a number that is there already.
    // A deposit's own number moves its counter in date order, with the rest.
    const std::string key = checkNumberKey(item);
    if (!key.empty() && !e.in) {
      // The counter never goes back: at 103, check 101 leaves it there and check 1044 moves it to
      // 1044.
      c.lastCheckNumber = std::max(c.lastCheckNumber, toSingle(parseVal(key)));
    }
  } else {
    e.wantsDepositNumber = e.in;
  }
  // Money in goes to D with no reason given; only money out has its account chosen.
  AccountChoice choice{'D', {}};
  if (!e.in) {
    choice = moneyOutAccount(t, settings);
  }
  e.accountWhy = std::move(choice.why);
  const std::string account(1, choice.account);
  e.record = buildRecord(registerDate(*parseIsoDate(t.date)), item, entryName(nameOf(t)), account,
                         "*", entryAmountText(t));
  if (!fileCanHold(e.record)) {
    throw BadInput(describe(t) + " makes an entry the register file cannot hold", t.sourceLine);
  }
  return e;
}

// Deposit numbers as "#" on the entry screen gives them, entry after entry
// of the sorted register, so that they rise with the dates.
void numberDeposits(Register& result,
                    const std::vector<int>& newAt,
                    const std::vector<NewEntry>& added,
                    Counters& c) {
  // Which added entry each entry number holds, the first that names it.
  std::vector<std::size_t> addedAt(static_cast<std::size_t>(std::max(result.count, 0)) + 1,
                                   newAt.size());
  // Runs downwards so that the lowest index is written last and stays. A slot still holding
  // newAt.size() is an entry that was in the register before.
  for (std::size_t k = newAt.size(); k-- > 0;) {
    if (newAt[k] >= 1 && newAt[k] <= result.count) {
      addedAt[static_cast<std::size_t>(newAt[k])] = k;
    }
  }
  for (int n = 1; n <= result.count; ++n) {
    const std::size_t at = addedAt[static_cast<std::size_t>(n)];
    if (at == newAt.size()) {
      continue;
    }
    const NewEntry& e = added[at];
    // Money out takes no deposit number, nor does the opening balance, which is added with this
    // flag false.
    if (!e.in) {
      continue;
    }
    if (!e.wantsDepositNumber) {
      const std::string key = entryCheckNumberKey(e.record);
      if (!key.empty()) {
        // A deposit with its own number pushes the later ones past it: with the counter at 2 and a
        // deposit numbered 7, the next one without a number gets 8.
        c.lastDepositNumber = std::max(c.lastDepositNumber, toSingle(parseVal(key)));
      }
      continue;
    }
    const float next = c.lastDepositNumber + 1.0f;
    const std::string text = formatStr(next);
    // A number too wide for the column is not written; the entry stays without one and the counter
    // does not move.
    if (text.size() <= kItemWidth) {
      EntryRecord record = result.record(n);
      // The item number follows the five characters of MM-DD and is set to the right. Exactly five
      // characters are replaced, so the columns after it stay in place.
      record.replace(5, kItemWidth, std::string(kItemWidth - text.size(), ' ') + text);
      result.setRecord(n, std::move(record));
      c.lastDepositNumber = next;
    }
  }
}

CivilDate dayBefore(CivilDate d) {
  if (d.day > 1) {
    --d.day;
  } else if (d.month > 1) {
    --d.month;
    d.day = daysInMonth(d.year, d.month);
  } else {
    --d.year;
    d.month = 12;
    d.day = 31;
  }
  return d;
}

// The bank's balance less the transactions up to its day, as a balance
// entry the day before the first transaction.
std::optional<OpeningBalance> openingBalance(const statement::Statement& s, std::string& why) {
  // No reason is set in these cases; only a balance that was worked out and does not fit gives
  // one.
  if (!s.ledgerBalance || !s.balanceDate || s.transactions.empty()) {
    return std::nullopt;
  }
  Decimal balance;
  const auto asOf = parseIsoDate(*s.balanceDate);
  if (!Decimal::parse(*s.ledgerBalance, balance) || !asOf) {
    return std::nullopt;
  }
  CivilDate first = *parseIsoDate(s.transactions.front().date);
  for (const Transaction& t : s.transactions) {
    const CivilDate day = *parseIsoDate(t.date);
    // The earliest day is searched for, as the statement's order is not relied on.
    first = std::min(first, day);
    Decimal amount;
    // Transactions after the balance's day are not in it and must not be taken off. A balance of
    // 500.00 on 06-10, with -80.00 on 06-09 and 100.00 on 06-12, opens at 580.00 on 06-08.
    if (day <= *asOf && Decimal::parse(t.amount, amount)) {
      balance -= amount;
    }
  }
  const std::string text = balance.rounded(2).toString(2);
  OpeningBalance o;
  o.bankBalance = *s.ledgerBalance;
  o.balanceDate = *s.balanceDate;
  o.record = buildRecord(registerDate(dayBefore(first)), "", "OPENING BALANCE", "$", "*", text);
  // The minus sign takes one of the 8 characters, so "-9999.99" fits and "-99999.99" does not.
  if (text.size() > 8 || !fileCanHold(o.record)) {
    why = "no opening balance: " + text + " does not fit the register's amount column";
    return std::nullopt;
  }
  return o;
}

// Refuses a bad statement before any planning, including transactions that would later be skipped.
// The code after it dereferences the parsed dates on the strength of this check.
void checkTransactions(const statement::Statement& s) {
  for (const Transaction& t : s.transactions) {
    if (!parseIsoDate(t.date)) {
      throw BadInput(describe(t) + " has no date", t.sourceLine);
    }
    // Called only for what it throws; the text is made again when the entry is built.
    entryAmountText(t);
  }
}

// REGISTER.IMP as a multiset: each line covers one transaction.
bool takeImported(std::vector<ImportedRecord>& left, const Transaction& t) {
  // Without an id there is nothing to recognise a transaction by, so it goes on to the matching.
  if (t.id.empty()) {
    return false;
  }
  const ImportedRecord wanted = importedRecordOf(t);
  const auto found = std::find_if(
      left.begin(), left.end(), [&](const ImportedRecord& r) { return r.sameTransaction(wanted); });
  if (found == left.end()) {
    return false;
  }
  // A used line is removed, so that one line does not cover two equal transactions.
  left.erase(found);
  return true;
}

// A QIF category names an account by its whole text or by its top category
// ("Auto:Fuel"), a transfer's without its brackets, and never by its class
// ("/Business").
std::optional<char> categoryAccount(std::string_view category,
                                    const std::array<std::string, kAccountCount>& names) {
  // "[Savings]/Business" loses its class here and its brackets next, leaving "Savings".
  std::string_view c = category.substr(0, category.find('/'));
  if (c.size() >= 2 && c.front() == '[' && c.back() == ']') {
    c = c.substr(1, c.size() - 2);
  }
  auto code = accountCodeFor(c, names);
  // The whole text is tried first, so an account named "Auto:Fuel" wins over one named "Auto".
  if (!code && c.find(':') != std::string_view::npos) {
    code = accountCodeFor(c.substr(0, c.find(':')), names);
  }
  // D is for deposits. A category naming it decides nothing and the next source is asked, whereas
  // a rule naming D is refused in moneyOutAccount.
  return code == 'D' ? std::nullopt : code;
}

std::string rulesPlace(const Transaction& t, const ImportSettings& settings) {
  const std::string file = t.account2File == settings.rulesPath || t.account2File.empty()
                               ? std::string()
                               : printable(t.account2File) + " ";
  return "rules " + file + "line " + std::to_string(t.account2Line);
}

// Why the memory decided nothing.
std::string abstention(const MemoryVerdict& v) {
  const std::string payee = toUtf8(v.payee);
  if (v.latest == 0) {
    return "no history";
  }
  if (v.latest == 1) {
    return "one " + payee + " entry only";
  }
  return payee + " entries disagree: " + std::to_string(v.agreeing) + " of the last " +
         std::to_string(v.latest) + " share an account";
}

}  // namespace

// Follows the first two steps of moneyOutAccount and has to change with them. It is also true for
// a rule that names D, which that method refuses.
bool decidedBeforeMemory(const Transaction& t, const ImportSettings& settings) {
  return (!t.account2.empty() && accountCodeFor(t.account2, settings.accountNames)) ||
         categoryAccount(t.category, settings.accountNames);
}

// The sources are asked in a fixed order: the rule's account2, the QIF category, the memory of
// earlier entries, then --debit-account. An account2 that names no account falls through to the
// next source and is mentioned only if none decides.
AccountChoice moneyOutAccount(const Transaction& t, const ImportSettings& settings) {
  if (!t.account2.empty()) {
    const auto code = accountCodeFor(t.account2, settings.accountNames);
    if (code && *code == 'D') {
      throw BadInput(describe(t) + " is money out, which account D (deposits) cannot take",
                     t.sourceLine);
    }
    if (code) {
      return {*code, rulesPlace(t, settings)};
    }
  }
  if (const auto code = categoryAccount(t.category, settings.accountNames)) {
    return {*code, "QIF category \"" + printable(t.category) + "\""};
  }
  MemoryVerdict v;
  if (settings.memory != nullptr) {
    // The memory is asked by the name as the entry will hold it, cut to its column and in
    // capitals, not by the bank's full payee.
    v = settings.memory->verdict(upperCase(entryName(nameOf(t))));
    if (v.account) {
      return {*v.account, std::to_string(v.agreeing) + " of the last " + std::to_string(v.latest) +
                              " " + toUtf8(v.payee) + " entries"};
    }
  }
  if (settings.debitAccount) {
    // The default's reason also tells why the memory did not decide, or that it was switched off.
    return {*settings.debitAccount,
            "--debit-account; " + (settings.memory != nullptr ? abstention(v) : "--no-memory")};
  }
  throw BadInput(
      describe(t) + " is money out and has no account: give --debit-account" +
          (t.account2.empty() ? std::string() : " (\"" + t.account2 + "\" names none of A to N)"),
      t.sourceLine);
}

// The order of steps matters. Until the sort, entries go by their numbers in reg; after it, those
// the user sees go by their numbers in the result, and the map from the sort joins the two.
ImportPlan planImport(const Register& reg,
                      const statement::Statement& s,
                      const std::vector<ImportedRecord>& imported,
                      const ImportSettings& settings) {
  checkTransactions(s);
  ImportPlan plan;
  const std::size_t lines = s.transactions.size();
  std::vector<bool> claimed(lines, false);
  // A copy, because takeImported uses up its lines.
  std::vector<ImportedRecord> left = imported;
  for (std::size_t i = 0; i < lines; ++i) {
    claimed[i] = takeImported(left, s.transactions[i]);
  }
  std::vector<LineMatch> matches = matchStatement(reg, s.transactions, claimed);

  std::vector<bool> settled(lines, false);
  for (const Settlement& st : settings.settlements) {
    const std::string what = "the statement's transaction " + std::to_string(st.line);
    if (st.line < 1 || st.line > lines) {
      throw BadInput(what + " does not exist: the statement has " + std::to_string(lines));
    }
    // The second test refuses two settlements of one transaction: a first one that names an entry
    // leaves the decision Unsure until after the sort.
    if (matches[st.line - 1].decision != Decision::Unsure || settled[st.line - 1]) {
      throw BadInput(what + " (" + describe(s.transactions[st.line - 1]) +
                     ") is not unsure: nothing to settle");
    }
    settled[st.line - 1] = true;
    // Entry 0 says that no entry fits. This has to be done before the new entries are collected; a
    // settlement naming an entry waits for the sorted numbers.
    if (st.entry == 0) {
      matches[st.line - 1] = LineMatch{};
    }
  }

  Counters counters{reg.lastCheckNumber, reg.lastDepositNumber};
  std::vector<NewEntry> added;
  // Entries are added in statement order, and the loop over the outcomes relies on it to pair them
  // again.
  for (std::size_t i = 0; i < lines; ++i) {
    if (matches[i].decision == Decision::New) {
      added.push_back(newEntry(s.transactions[i], settings, counters));
    }
  }
  if (settings.newRegister) {
    plan.opening = openingBalance(s, plan.noOpening);
    if (plan.opening) {
      // The opening balance goes last, so newAt.back() finds it and no statement line is paired
      // with it.
      added.push_back(NewEntry{plan.opening->record, false, false, {}});
    }
  }
  const int count = reg.count + static_cast<int>(added.size());
  if (count > kMaxEntries) {
    throw BadInput("the register would hold " + std::to_string(count) + " entries, more than the " +
                   std::to_string(kMaxEntries) + " it can");
  }
  plan.result = std::make_unique<Register>(reg);
  for (std::size_t i = 0; i < added.size(); ++i) {
    // Entry numbers start at 1, so the first new record goes to reg.count + 1.
    plan.result->setRecord(reg.count + 1 + static_cast<int>(i), added[i].record);
  }
  plan.result->count = count;
  plan.result->nextIndex = count + 1;
  // Taking an entry adds none: the numbers are the same with or without
  // --take, so that a dry run shows the ones to give it.
  const std::vector<int> moved = sortByDateKey(*plan.result);
  std::vector<int> newAt;
  for (std::size_t i = 0; i < added.size(); ++i) {
    // The map gives the sorted number for each old one: with 10 entries in reg, the first added
    // was number 11 and is now moved[11].
    newAt.push_back(moved[static_cast<std::size_t>(reg.count) + 1 + i]);
  }
  // Has to come after the sort, for the date order, and before any record is copied into the plan,
  // which would otherwise lack its deposit number.
  numberDeposits(*plan.result, newAt, added, counters);
  plan.result->lastCheckNumber = counters.lastCheckNumber;
  plan.result->lastDepositNumber = counters.lastDepositNumber;
  if (plan.opening) {
    plan.opening->entry = newAt.back();
    plan.opening->record = plan.result->record(plan.opening->entry);
  }
  const auto numbered = [&](int entry) { return moved[static_cast<std::size_t>(entry)]; };

  for (const Settlement& st : settings.settlements) {
    LineMatch& m = matches[st.line - 1];
    if (st.entry == 0) {
      continue;
    }
    const auto chosen =
        std::find_if(m.candidates.begin(), m.candidates.end(),
                     [&](const Candidate& c) { return numbered(c.entry) == st.entry; });
    if (chosen == m.candidates.end()) {
      throw BadInput("entry " + std::to_string(st.entry) +
                     " is not one that fits the statement's transaction " +
                     std::to_string(st.line) + " (" + describe(s.transactions[st.line - 1]) + ")");
    }
    m = LineMatch{Decision::Match, MatchKind::DateAndAmount, chosen->entry, chosen->days, {}};
  }

  std::size_t nextAdded = 0;
  for (std::size_t i = 0; i < lines; ++i) {
    const Transaction& t = s.transactions[i];
    const LineMatch& m = matches[i];
    TransactionOutcome o;
    o.transaction = i;
    o.kind = m.kind;
    o.days = m.days;
    o.settled = settled[i];
    // The list of earlier imports knows the transaction, but matching did not skip it.
    o.entryGone = claimed[i] && m.decision != Decision::Skip;
    switch (m.decision) {
      case Decision::New: {
        o.outcome = Outcome::Added;
        // Taken in the order the entries were added, one for each new line.
        o.entry = newAt[nextAdded++];
        o.record = plan.result->record(o.entry);
        o.accountWhy = added[nextAdded - 1].accountWhy;
        const CivilDate day = *parseIsoDate(t.date);
        if (!plan.latestAdded || day > *plan.latestAdded) {
          plan.latestAdded = day;
        }
        // Counts statement lines only; the opening balance is not among them.
        ++plan.added;
        break;
      }
      case Decision::Skip:
        o.outcome = Outcome::ImportedBefore;
        ++plan.skipped;
        break;
      case Decision::Match:
        o.outcome = Outcome::Matched;
        ++plan.matched;
        break;
      case Decision::Report:
        o.outcome = Outcome::Reported;
        ++plan.reported;
        break;
      case Decision::Unsure:
        o.outcome = Outcome::Unsure;
        for (const Candidate& c : m.candidates) {
          o.candidates.push_back(Candidate{numbered(c.entry), c.days});
        }
        ++plan.unsure;
        break;
    }
    // Entry 0 means none. The record is read from reg under its old number, while the number
    // reported is the new one.
    if (m.entry > 0) {
      o.entry = numbered(m.entry);
      o.record = reg.record(m.entry);
    }
    // A record of REGISTER.IMP whose entry was gone is there already.
    if ((o.outcome == Outcome::Added || o.outcome == Outcome::Matched) && !t.id.empty() &&
        !claimed[i]) {
      plan.newlyImported.push_back(importedRecordOf(t));
    }
    plan.outcomes.push_back(std::move(o));
  }
  // Taken from the finished result, so it includes the new entries and any opening balance.
  plan.balance = fileSummaryBalance(*plan.result);
  return plan;
}

}  // namespace meridux::importer
