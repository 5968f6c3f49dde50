/*
 * Plans the closing of a register without touching a file. Each old entry is either added into an
 * exact decimal balance or kept; the new register then starts with that balance as one or more
 * balance entries, followed by the kept entries in their old order. Marks and import records are
 * carried along in the same pass, so they stay in step with the new numbering. Input that leaves
 * the closing day unknown or does not fit ends in BadInput, and no plan is returned.
 */
#include "tools/close/close_plan.h"

#include "books/bad_input.h"
#include "books/entry_years.h"
#include "books/message_text.h"
#include "console/error_code.h"
#include "register/account_totals.h"
#include "register/entry_record.h"
#include "tools/export/amounts.h"
#include "tools/export/journal.h"

namespace meridux::closing {

namespace {

// The register reads columns 41-48: at most "99999.99", and "-9999.99".
constexpr std::size_t kAmountWidth = 8;

Decimal decimal(std::string_view text) {
  Decimal d;
  Decimal::parse(text, d);
  return d;
}

// The file date is needed even when a through day is given, because the year comes from it and the
// year of through is ignored. With file date 01-10-2021, a through day of 12-31 means 12-31-2020.
CivilDate closingDayOf(const OldBooks& books, std::optional<CivilDate> through) {
  const std::optional<CivilDate> saved = parseFileDate(books.fileDate);
  if (!saved) {
    throw BadInput("the file date \"" + printable(books.fileDate) +
                   "\" is no date MM-DD-YYYY, so the closing day is not known");
  }
  if (!through) {
    return *saved;
  }
  return CivilDate{yearNotAfter(through->month, through->day, *saved), through->month,
                   through->day};
}

// Entries count from 1, marks from 0. An entry past the end of the marks, as when there is no
// marks file, counts as unmarked.
Mark markOf(const OldBooks& books, int entry) {
  const auto at = static_cast<std::size_t>(entry - 1);
  return at < books.marks.entries.size() ? books.marks.entries[at] : Mark::None;
}

}  // namespace

std::vector<std::string> forwardAmounts(const Decimal& amount) {
  const Decimal most = decimal("99999.99");
  const Decimal least = decimal("-9999.99");
  if (amount.isZero()) {
    // Still one entry: it marks where the register goes on from the last.
    return {"0.00"};
  }
  // Takes off the largest amount the column holds until the rest fits. 250000.00 becomes 99999.99,
  // 99999.99 and 50000.02. The minus sign takes a column, so -12000.00 becomes -9999.99 and
  // -2000.01.
  std::vector<std::string> texts;
  Decimal left = amount;
  while (!left.isZero()) {
    const std::string text = left.toString(2);
    if (text.size() <= kAmountWidth) {
      texts.push_back(text);
      break;
    }
    const Decimal part = left.isNegative() ? least : most;
    // The text is too wide although the value is within the limit, so decimal places are what
    // fills it, as in 12345.678. Taking off the full part would overshoot zero.
    if ((left.isNegative() ? part < left : left < part)) {
      throw BadInput("the balance forward " + amount.toString(2) +
                     " has more decimal places than the register's amount column holds");
    }
    texts.push_back(part.toString(2));
    left -= part;
  }
  return texts;
}

ClosePlan planClose(const Register& old, const OldBooks& books, std::optional<CivilDate> through) {
  ClosePlan plan;
  plan.closingDay = closingDayOf(books, through);
  plan.fileDate = plan.closingDay;
  const RegisterYears years = registerYears(old, books.fileDate, std::nullopt, books.imported);
  std::vector<int> carried;
  for (int i = 1; i <= old.count; ++i) {
    const EntryRecord& record = old.record(i);
    // Carried unless the last branch below says otherwise, so a doubtful entry stays visible in
    // the new register.
    Decision d{i, true, ""};
    const std::optional<Decimal> amount = exporter::checkingAmount(record);
    const std::optional<int> year = years.yearOf(i);
    const std::optional<CivilDate> date =
        year ? entryDate(std::string_view(record).substr(0, 5), *year) : std::nullopt;
    // False when the date is unknown, which is why the missing date is tested before this one.
    const bool afterClosingDay = date.has_value() && date.value() > plan.closingDay;
    const Mark mark = markOf(books, i);
    const bool balanceEntry = recordAccount(record) == exporter::kBalanceEntryCode;
    // The first test that fits gives the reason. A balance entry needs no mark to be closed, but
    // it does need a real date on or before the closing day.
    if (!amount) {
      d.reason = "counts in no account";
    } else if (mark == Mark::None && !balanceEntry) {
      d.reason = "uncleared";
    } else if (!date) {
      d.reason = "its date is no real date";
    } else if (afterClosingDay) {
      d.reason = std::string(mark == Mark::Reconciled ? "reconciled" : "cleared") +
                 " after the closing day";
    } else {
      d.carried = false;
      d.reason = balanceEntry               ? "a balance entry"
                 : mark == Mark::Reconciled ? "reconciled"
                                            : "cleared";
      plan.forward += *amount;
    }
    if (d.carried) {
      carried.push_back(i);
      // An uncleared entry of 07-02 carried past a closing day of 06-30 brings back the old file
      // date. It can be read without a test, since closingDayOf has already refused a bad one.
      if (afterClosingDay) {
        plan.fileDate = *parseFileDate(books.fileDate);
      }
    }
    plan.decisions.push_back(std::move(d));
  }

  const std::vector<std::string> amounts = forwardAmounts(plan.forward);
  plan.forwardEntries = static_cast<int>(amounts.size());
  plan.carried = static_cast<int>(carried.size());
  const int count = plan.forwardEntries + plan.carried;
  // Tested before the register is built, so that no record is set past its capacity. A large
  // balance counts with each entry it is split into.
  if (count > RegisterCapacity) {
    throw BadInput("the new register would hold " + std::to_string(count) +
                   " entries, more than the " + std::to_string(RegisterCapacity) + " it can");
  }
  plan.result = std::make_unique<Register>();
  Register& reg = *plan.result;
  for (const std::string& text : amounts) {
    reg.count += 1;
    reg.setRecord(reg.count, buildRecord(registerDate(plan.closingDay), "", kBalanceForwardName,
                                         std::string(1, exporter::kBalanceEntryCode), "*", text));
    // One mark is added for each new entry, here and below, so that the marks line up with the
    // entry numbers.
    plan.marks.entries.push_back(Mark::None);
  }
  for (const int i : carried) {
    reg.count += 1;
    reg.setRecord(reg.count, old.record(i));
    plan.marks.entries.push_back(markOf(books, i));
    // An entry without an import record adds nothing, so this list can be shorter than the
    // register and is not indexed by entry number.
    if (const auto r = years.records[static_cast<std::size_t>(i - 1)]) {
      plan.imported.push_back(books.imported[*r]);
    }
  }
  reg.nextIndex = reg.count + 1;
  // The numbers go on from the old register, even when the entries that used them have been
  // closed.
  reg.lastCheckNumber = old.lastCheckNumber;
  reg.lastDepositNumber = old.lastDepositNumber;
  try {
    // Starts from zero because the balance forward is itself among the entries.
    plan.balance = addUpSummary(reg, 0.0f).summaryBalance;
  } catch (const ErrorCondition& e) {
    throw BadInput("the new register cannot be added up: " + reasonText(e));
  }
  return plan;
}

}  // namespace meridux::closing
