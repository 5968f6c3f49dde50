/*
 * Reads the amount in an entry's fixed columns both as a single-precision value and as the exact
 * decimal of the same characters, and sums the exact values over a register. The totals go through
 * the per-entry reading, so an entry whose amount has a problem is missing from every sum alike.
 */
#include "tools/export/amounts.h"

#include <optional>

#include "console/number_text.h"
#include "register/entry_record.h"

namespace meridux::exporter {

namespace {

constexpr std::size_t kAmountColumn = 41;
constexpr std::size_t kAmountWidth = 8;

// Columns count from 1, so the text starts at index 40; a record of 45 characters gives its last
// five.
std::string_view amountColumns(std::string_view record) {
  return record.size() < kAmountColumn ? std::string_view()
                                       : record.substr(kAmountColumn - 1, kAmountWidth);
}

}  // namespace

AmountReading readAmount(std::string_view record) {
  AmountReading r;
  // recordAmount's reading, made once and without raising.
  const std::string_view text = amountColumns(record);
  const std::optional<ParsedNumber> parsed = tryParseNumberPrefix(text);
  const std::optional<float> single = parsed ? tryToSingle(parsed->value) : std::nullopt;
  if (!single) {
    r.problem = AmountReading::Problem::Overflow;
    return r;
  }
  r.single = *single;
  r.exact = exactValue(text, *parsed);
  r.readLength = parsed->end;
  if (r.exact.places() > kMaxJournalPlaces) {
    r.problem = AmountReading::Problem::TooManyPlaces;
  }
  return r;
}

ExactTotals exactTotals(const Register& reg) {
  ExactTotals t;
  for (int i = 1; i <= reg.count; ++i) {
    const EntryRecord& record = reg.record(i);
    const char code = recordAccount(record);
    if (!isAccountCode(code) && code != kBalanceEntryCode) {
      continue;
    }
    const AmountReading amount = readAmount(record);
    if (amount.problem != AmountReading::Problem::None) {
      continue;
    }
    if (code == kBalanceEntryCode || code == kDepositCode) {
      t.balance += amount.exact;
    } else {
      t.balance -= amount.exact;
    }
    // A deposit goes into the balance and also to index 3 ('D' - 'A'); '$' has no place in the
    // array and would index outside it.
    if (isAccountCode(code)) {
      t.accounts[static_cast<std::size_t>(code - 'A')] += amount.exact;
    }
  }
  return t;
}

}  // namespace meridux::exporter
