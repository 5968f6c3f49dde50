/*
 * Walks a register from the first entry to the last and builds the journal text, the warnings and
 * the closing balance in one pass. An entry is split into columns and its amount read, then
 * reasonKeptAsComment decides whether it becomes a transaction or a comment; only transactions
 * reach DatePlacer and the running balance. JournalWriter gathers the latest date, the balance and
 * the counts as it goes, so the assertion and the warnings have to follow the last entry.
 * checkingAmount and journalDates apply the same decision, which keeps their answers in step with
 * the text.
 */
#include "tools/export/journal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "books/civil_date.h"
#include "books/cp437_utf8.h"
#include "books/decimal.h"
#include "books/message_text.h"
#include "books/text_convert.h"
#include "console/number_text.h"
#include "register/entry_record.h"
#include "tools/export/amounts.h"
#include "tools/export/entry_columns.h"

namespace meridux::exporter {

namespace {

constexpr std::string_view kChecking = "assets:checking";
constexpr std::string_view kEquity = "equity:opening balances";
constexpr std::string_view kIncome = "income:";
constexpr std::string_view kExpenses = "expenses:";
// Amounts end in this column when the account name leaves room.
constexpr std::size_t kAmountEnd = 60;

// A date text that is no real date (entryDate): the month the
// program reads (columns 1-2) when it is one, with the day after the "-" brought into that month
// (the 1st when there is none); otherwise the entry stays with the one before it.
CivilDate nearestDate(std::string_view record, int year, const CivilDate& previous) {
  const float month = recordMonth(record);
  // Written as a negated range test so that a NaN would fail it too and fall back to the previous
  // date. A fraction is no month either, while "1." passes as 1.
  if (!(month >= 1.0f && month <= 12.0f && month == std::trunc(month))) {
    return previous;
  }
  CivilDate d{year, static_cast<int>(month), 1};
  const std::string_view dateText = std::string_view(record).substr(0, 5);
  const auto dash = dateText.find('-');
  if (dash != std::string_view::npos) {
    // Clamped as a double, before the cast, so the int is a day the month has: "02-30" in 1992
    // gives 29 and "04-00" gives 1. With no "-", as in "12/05", the 1st set above stands.
    const double day = std::floor(parseVal(dateText.substr(dash + 1, 2)));
    d.day = static_cast<int>(std::clamp(day, 1.0, static_cast<double>(daysInMonth(year, d.month))));
  }
  return d;
}

// hledger ends a description at ";".
std::string payeeText(std::string_view nameUtf8) {
  std::string payee(trimmed(nameUtf8));
  std::replace(payee.begin(), payee.end(), ';', ',');
  return payee;
}

// A code ends at ")".
std::string codeText(std::string_view itemUtf8) {
  std::string code(trimmed(itemUtf8));
  std::replace(code.begin(), code.end(), ')', ']');
  return code;
}

// Without a code, these would read as a status mark or the start of a code.
bool needsEmptyCode(std::string_view payee) {
  return !payee.empty() && (payee[0] == '*' || payee[0] == '!' || payee[0] == '(');
}

// A tag value ends at a comma, and an empty one is lost.
std::string subaccountTag(std::string_view subaccountUtf8) {
  std::string value(subaccountUtf8);
  if (value == ",") {
    value = "comma";
  } else if (value == " ") {
    value = "blank";
  }
  return "subaccount: " + value;
}

// In dollars, the sign after the symbol ("$-41.50"), as both tools write them.
std::string dollars(const Decimal& amount) {
  // The 2 is a minimum, not a rounding: 12.5 becomes "$12.50" while 0.125 stays "$0.125".
  return "$" + amount.toString(2);
}

void appendPosting(std::string& out,
                   std::string_view account,
                   const Decimal& amount,
                   std::string_view comment = {}) {
  const std::string amountText = dollars(amount);
  out += "    ";
  out += account;
  // For "assets:checking" and "$600.00" this is 4 + 15 + 7 = 26, so 34 blanks follow. When fewer
  // than two would fit, two are still written, since after a single blank the amount would read as
  // part of the account name.
  const std::size_t used = 4 + utf8Length(account) + amountText.size();
  out.append(used + 2 <= kAmountEnd ? kAmountEnd - used : 2, ' ');
  out += amountText;
  if (!comment.empty()) {
    out += "  ; ";
    out += comment;
  }
  out += '\n';
}

// Why an entry cannot be a transaction, or empty when it can.
std::string reasonKeptAsComment(std::string_view record,
                                const EntryColumns& columns,
                                const AmountReading& amount) {
  // The first check that matches wins, so an entry with the code "Z" and an amount that overflows
  // is reported for its code. The text returned is the middle of a line that writeEntry opens with
  // the entry number and closes with a colon.
  const char code = recordAccount(record);
  if (columns.account.empty()) {
    return "has no account code (a record of " + std::to_string(record.size()) + " characters)";
  }
  if (!isAccountCode(code) && code != kBalanceEntryCode) {
    return "has the code " + quoted(toUtf8(columns.account)) +
           ", which counts in no account and not in the balance";
  }
  if (amount.problem == AmountReading::Problem::Overflow) {
    return "has an amount the program cannot hold, " + quoted(toUtf8(columns.amountText)) +
           " (Overflow)";
  }
  if (amount.problem == AmountReading::Problem::TooManyPlaces) {
    return "has an amount with more decimal places than a journal can hold, " +
           quoted(toUtf8(columns.amountText));
  }
  return {};
}

// The day of each transaction: the entry's own date in its year when it is
// a real date, otherwise the nearest one (see nearestDate), counted for the
// warnings.
class DatePlacer {
 public:
  // The starting year affects no placed date: place() falls back to 1 January of the entry's own
  // year whenever the previous date lies in another one.
  explicit DatePlacer(int firstYear) : previous_{firstYear, 1, 1} {}

  // Call it once per transaction, in register order, since a date can depend on those before it.
  // lastWasReal() speaks only of the latest call.
  CivilDate place(int index, int year, std::string_view record, const EntryColumns& columns) {
    CivilDate date;
    if (const auto real = entryDate(columns.date, year)) {
      date = *real;
      lastWasReal_ = true;
    } else {
      date = nearestDate(record, year, previous_.year == year ? previous_ : CivilDate{year, 1, 1});
      lastWasReal_ = false;
      ++unrealDates_;
    }
    // Back from December to January within one year: the register was
    // sorted across a new year that the years do not show.
    if (date.month == 1 && sawDecemberOf_ && *sawDecemberOf_ >= date.year && crossing_ == 0) {
      // Zero can stand for "none yet" because entries count from 1, so the first crossing is the
      // one kept. December 1990 followed by January 1991 does not get here, as 1990 >= 1991 is
      // false; December and then January of 2023 does.
      crossing_ = index;
    }
    if (date.month == 12) {
      sawDecemberOf_ = std::max(sawDecemberOf_.value_or(date.year), date.year);
    }
    // Stored even when the date was substituted, so a run of entries without a usable month stays
    // on one day.
    previous_ = date;
    return date;
  }

  bool lastWasReal() const { return lastWasReal_; }
  int crossing() const { return crossing_; }
  int unrealDates() const { return unrealDates_; }

 private:
  CivilDate previous_;
  bool lastWasReal_ = true;
  std::optional<int> sawDecemberOf_;
  int crossing_ = 0;
  int unrealDates_ = 0;
};

// The year of entry index (from 1) in a journal of the source.
int yearOf(const JournalSource& source, int index) {
  const auto at = static_cast<std::size_t>(index - 1);
  return at < source.years.size() ? source.years[at] : source.year;
}

// The first and the last year of the entries.
std::pair<int, int> yearSpan(const Register& reg, const JournalSource& source) {
  // Starting from entry 1 gives a valid span for an empty register too: the loop does not run and
  // both ends are the same year.
  std::pair<int, int> span{yearOf(source, 1), yearOf(source, 1)};
  for (int i = 2; i <= reg.count; ++i) {
    span.first = std::min(span.first, yearOf(source, i));
    span.second = std::max(span.second, yearOf(source, i));
  }
  return span;
}

class JournalWriter {
 public:
  JournalWriter(const Register& reg, const JournalSource& source)
      : reg_(reg),
        source_(source),
        names_(journalAccountNames(source.accountNames)),
        span_(yearSpan(reg, source)),
        dates_(span_.first),
        lastDate_{span_.first, 1, 1} {}

  // Good for one call, since the result is moved out of out_ at the end. The opening balance must
  // be in place before the entries add to it; it counts in the asserted figure but gets no posting
  // here.
  ExportOutput write() {
    writeHeading();
    balance_ = source_.openingBalance;
    if (source_.assertNotBefore) {
      lastDate_ = std::max(lastDate_, *source_.assertNotBefore);
    }
    for (int i = 1; i <= reg_.count; ++i) {
      const auto at = static_cast<std::size_t>(i - 1);
      // A left-out entry skips writeEntry altogether, so it changes neither the balance nor the
      // latest date, does not move the DatePlacer and is not counted among the entries kept as
      // comments.
      if (at < source_.leftOut.size() && !source_.leftOut[at].empty()) {
        out_.text += "; entry " + std::to_string(i) + " is " + source_.leftOut[at] + ":\n";
        out_.text += ";   " + toUtf8(reg_.record(i)) + "\n\n";
        continue;
      }
      writeEntry(i, reg_.record(i));
    }
    writeAssertion();
    writeWarnings();
    out_.balance = balance_;
    out_.lastDate = lastDate_;
    return std::move(out_);
  }

 private:
  void writeHeading() {
    std::string& t = out_.text;
    const std::string years =
        span_.first == span_.second
            ? "every one dated in " + std::to_string(span_.first)
            : "dated in " + std::to_string(span_.first) + " to " + std::to_string(span_.second);
    t += "; Register " + source_.fileName + ", file date " + quoted(toUtf8(source_.fileDate)) +
         ", " + entryCount(reg_.count) + ", " + years + ".\n";
    t += "; Amounts are the exact values of the amount texts.\n\n";
  }

  void writeEntry(int index, const EntryRecord& record) {
    const EntryColumns columns = entryColumns(record);
    const AmountReading amount = readAmount(record);
    // Decided before the date is placed, so that a commented entry cannot become the previous date
    // of a later one.
    const std::string reason = reasonKeptAsComment(record, columns, amount);
    if (!reason.empty()) {
      ++keptAsComments_;
      out_.text += "; entry " + std::to_string(index) + " " + reason + ":\n";
      out_.text += ";   " + toUtf8(record) + "\n\n";
      return;
    }

    std::vector<std::string> notes;
    const CivilDate date = dates_.place(index, yearOf(source_, index), record, columns);
    if (!dates_.lastWasReal()) {
      notes.push_back("date as recorded " + quoted(toUtf8(columns.date)) +
                      ", which is not a real date");
    }
    const std::string name = toUtf8(columns.name);
    const std::string payee = payeeText(name);
    if (payee != name) {
      notes.push_back("name as recorded " + quoted(name));
    }
    const std::string item = toUtf8(columns.itemNumber);
    std::string code = codeText(item);
    if (code != item) {
      notes.push_back("item number as recorded " + quoted(item));
    }
    noteAmountText(columns, amount, notes);

    // Above the transaction, not inside it: ledger reads the comments of a
    // transaction for dates ("[13-05]") and typed values ("key:: ..."),
    // which a text as recorded may happen to hold.
    std::string& t = out_.text;
    for (const std::string& note : notes) {
      t += "; entry " + std::to_string(index) + ": " + note + "\n";
    }
    t += isoText(date);
    if (static_cast<std::size_t>(index) <= source_.cleared.size() &&
        source_.cleared[static_cast<std::size_t>(index - 1)]) {
      t += " *";
    }
    // A payee "*STAR" with no item number comes out as "() *STAR": once a code has been read, the
    // star can only belong to the description.
    if (!code.empty() || needsEmptyCode(payee)) {
      t += " (" + code + ")";
    }
    if (!payee.empty()) {
      t += ' ';
      t += payee;
    }
    t += '\n';
    writePostings(recordAccount(record), columns, amount.exact);
    t += '\n';
    // A maximum, because entries need not be in date order: after 2023-12-24 and then 2023-01-02
    // the assertion still goes on 2023-12-24.
    lastDate_ = std::max(lastDate_, date);
  }

  // Texts the program reads only in part, such as "$12" (0) or a ninth
  // character, keep what was typed beside the value taken.
  static void noteAmountText(const EntryColumns& columns,
                             const AmountReading& amount,
                             std::vector<std::string>& notes) {
    const auto last = columns.amountText.find_last_not_of(' ');
    const std::size_t length = last == std::string::npos ? 0 : last + 1;
    // Trailing blanks do not count. "1234567.89" has 10 characters but its decimals are not read,
    // so it gets a note with 1234567.00; a blank text has length 0 and gets none.
    if (length > amount.readLength) {
      notes.push_back("amount as recorded " + quoted(toUtf8(columns.amountText)) + ", read as " +
                      amount.exact.toString(2));
    }
  }

  // Each branch writes two postings that cancel out and changes balance_ by exactly what checking
  // receives: an expense of -25.50 puts 25.50 into checking and raises the balance by as much. The
  // code must have passed reasonKeptAsComment, because code - 'A' indexes names_ with no check of
  // its own.
  void writePostings(char code, const EntryColumns& columns, const Decimal& amount) {
    std::string& t = out_.text;
    const std::string tag =
        columns.subaccount == "*" ? std::string() : subaccountTag(toUtf8(columns.subaccount));
    if (code == kBalanceEntryCode) {
      appendPosting(t, kChecking, amount);
      appendPosting(t, kEquity, -amount, tag);
      balance_ += amount;
    } else if (code == kDepositCode) {
      appendPosting(t, kChecking, amount);
      appendPosting(t, std::string(kIncome) + names_[static_cast<std::size_t>(code - 'A')], -amount,
                    tag);
      balance_ += amount;
    } else {
      appendPosting(t, std::string(kExpenses) + names_[static_cast<std::size_t>(code - 'A')],
                    amount, tag);
      appendPosting(t, kChecking, -amount);
      balance_ -= amount;
    }
  }

  void writeAssertion() {
    std::string& t = out_.text;
    t += "; The checkbook balance: deposits and balance entries add, the other accounts "
         "subtract.\n";
    t += isoText(lastDate_) + " checkbook balance\n";
    t += "    ";
    t += kChecking;
    // A posting of 0 moves no money; the part after "=" makes the tool compare the account's
    // balance with the total kept here.
    t += "  0 = " + dollars(balance_) + "\n";
  }

  void writeWarnings() {
    auto& w = out_.warnings;
    if (dates_.crossing() > 0) {
      w.push_back("the entries go from December back to January at entry " +
                  std::to_string(dates_.crossing()) + ", but every date is in " +
                  std::to_string(yearOf(source_, dates_.crossing())));
    }
    if (dates_.unrealDates() > 0) {
      w.push_back("dates that are not real dates: " + entryCount(dates_.unrealDates()) +
                  ", each marked with a comment");
    }
    if (keptAsComments_ > 0) {
      w.push_back("kept as comments, not as transactions: " + entryCount(keptAsComments_));
    }
  }

  const Register& reg_;
  const JournalSource& source_;
  std::array<std::string, kAccountCount> names_;
  ExportOutput out_;
  // Must stay above dates_ and lastDate_: members are initialized in the order of their
  // declaration, and both take their first year from span_.
  std::pair<int, int> span_;
  DatePlacer dates_;
  Decimal balance_;
  CivilDate lastDate_;
  int keptAsComments_ = 0;
};

std::string collapseBlanks(std::string_view text) {
  std::string out;
  for (const char c : trimmed(text)) {
    // Keeps the first blank of a run and drops the rest, since two in a row would end the account
    // name in a posting.
    if (c != ' ' || out.empty() || out.back() != ' ') {
      out += c == ':' ? '-' : c;
    }
  }
  return out;
}

}  // namespace

std::string entryCount(int n) {
  return std::to_string(n) + (n == 1 ? " entry" : " entries");
}

ExportOutput writeJournal(const Register& reg, const JournalSource& source) {
  return JournalWriter(reg, source).write();
}

std::optional<Decimal> checkingAmount(const EntryRecord& record) {
  const AmountReading amount = readAmount(record);
  if (!reasonKeptAsComment(record, entryColumns(record), amount).empty()) {
    return std::nullopt;
  }
  const char code = recordAccount(record);
  return code == kDepositCode || code == kBalanceEntryCode ? amount.exact : -amount.exact;
}

std::vector<std::string> journalDates(const Register& reg, int year) {
  return journalDates(reg,
                      std::vector<std::optional<int>>(static_cast<std::size_t>(reg.count), year));
}

std::vector<std::string> journalDates(const Register& reg,
                                      const std::vector<std::optional<int>>& years) {
  std::vector<std::string> dates;
  std::optional<DatePlacer> placer;
  for (int i = 1; i <= reg.count; ++i) {
    // The index is not checked, so years needs at least reg.count elements. An entry without a
    // year gets an empty text and leaves the placer as it was.
    const std::optional<int> year = years[static_cast<std::size_t>(i - 1)];
    if (!year) {
      dates.emplace_back();
      continue;
    }
    if (!placer) {
      placer.emplace(*year);
    }
    const EntryRecord& record = reg.record(i);
    const EntryColumns columns = entryColumns(record);
    // The same split as in writeEntry: a commented entry bypasses the placer, so it cannot shift
    // the dates of later transactions.
    if (reasonKeptAsComment(record, columns, readAmount(record)).empty()) {
      dates.push_back(isoText(placer->place(i, *year, record, columns)));
    } else {
      const auto real = entryDate(columns.date, *year);
      dates.push_back(real ? isoText(*real) : std::string());
    }
  }
  return dates;
}

std::array<std::string, kAccountCount> journalAccountNames(
    const std::array<std::string, kAccountCount>& names) {
  std::array<std::string, kAccountCount> out;
  for (std::size_t k = 0; k < out.size(); ++k) {
    out[k] = collapseBlanks(toUtf8(names[k]));
    if (out[k].empty()) {
      out[k] = std::string("Account ") + static_cast<char>('A' + k);
    }
  }
  std::array<std::string, kAccountCount> unique = out;
  for (std::size_t k = 0; k < out.size(); ++k) {
    // Counted in out, while the changes go to unique. With "Misc" at F and G, counting in the
    // changed list would find G alone once F had become "Misc (F)", and G would keep its bare
    // name.
    if (std::count(out.begin(), out.end(), out[k]) > 1) {
      unique[k] += std::string(" (") + static_cast<char>('A' + k) + ")";
    }
  }
  return unique;
}

std::array<std::string, kAccountCount> defaultAccountNames() {
  std::array<std::string, kAccountCount> names;
  for (std::size_t k = 0; k < names.size(); ++k) {
    // The same form journalAccountNames gives an empty name, so these names pass through it
    // unchanged.
    names[k] = std::string("Account ") + static_cast<char>('A' + k);
  }
  return names;
}

}  // namespace meridux::exporter
