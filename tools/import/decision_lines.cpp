/*
 * Writes an import's decisions as text: a line for each transaction, then the lines of amount
 * zero, then the opening balance and the plan's noOpening text where present, and separately one
 * line of counts. lineStart lays out the same columns for every transaction, and reason adds what
 * was decided and, for an unsure one, how to settle it. The statement must be the one the plan was
 * made from, since outcomes refer to its transactions by index.
 */
#include "tools/import/decision_lines.h"

#include <algorithm>

#include "books/cp437_utf8.h"
#include "books/decimal.h"
#include "books/message_text.h"
#include "books/text_convert.h"
#include "register/entry_record.h"
#include "tools/export/money_text.h"
#include "tools/import/entry_builder.h"

namespace meridux::importer {

namespace {

using statement::Transaction;

// Least widths, not limits: longer text is kept whole and pushes the rest of the line to the
// right.
constexpr std::size_t kWordWidth = 9;
constexpr std::size_t kNameWidth = 25;
constexpr std::size_t kAmountWidth = 9;

// Counts bytes, so it lines up columns only for plain ASCII text.
std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) {
    text.append(width - text.size(), ' ');
  }
  return text;
}

std::string word(Outcome o) {
  switch (o) {
    case Outcome::Added:
      return "new";
    case Outcome::ImportedBefore:
      return "skip";
    case Outcome::Matched:
      return "match";
    case Outcome::Unsure:
      return "unsure";
    case Outcome::Reported:
      return "report";
  }
  // Reached only by a value outside the enumerators; with no default, compilers can warn when a
  // new Outcome has no word.
  return {};
}

std::string dayText(long days) {
  return days == 0 ? "the same day"
                   : std::to_string(days) + (days == 1 ? " day" : " days") + " apart";
}

// "14", "14 and 15", "14, 15 and 16".
std::string numberList(const std::vector<Candidate>& cs, bool days) {
  // With days set, the list holds distances in days instead of entry numbers. Both follow the
  // order of cs, so the second distance belongs to the second entry.
  std::string out;
  for (std::size_t i = 0; i < cs.size(); ++i) {
    if (i > 0) {
      out += i + 1 == cs.size() ? " and " : ", ";
    }
    out += std::to_string(days ? cs[i].days : cs[i].entry);
  }
  return out;
}

// The sign is dropped: "-1234.5" becomes "1,234.50" with one space before it to fill nine columns.
// Text that is no decimal is shown as it stands.
void appendAmountColumn(std::string& out, std::string_view plainAmount) {
  Decimal amount;
  const std::string text = Decimal::parse(plainAmount, amount)
                               ? exporter::groupedCents(amount.magnitude())
                               : std::string(plainAmount);
  out.append(text.size() < kAmountWidth ? kAmountWidth - text.size() : 0, ' ');
  out += text;
}

// The start of every line: the word, the day, the name and the amount, made
// in one text (a line for each of up to 900 transactions).
std::string lineStart(std::string_view what,
                      const std::string& isoDate,
                      std::string_view name,
                      std::string_view amount) {
  std::string out;
  out.reserve(96);
  out += what;
  out.append(what.size() < kWordWidth ? kWordWidth - what.size() : 0, ' ');
  // Skips the "1990-" of "1990-03-15". The minimum keeps a shorter date from making append throw;
  // such a date adds nothing.
  out.append(isoDate, std::min<std::size_t>(5, isoDate.size()), std::string::npos);
  out += "  ";
  // The width is measured before toUtf8, while a character is one byte; afterwards an é would
  // count as two.
  const std::string shown = upperCase(entryName(name));
  out += toUtf8(shown);
  out.append(shown.size() < kNameWidth ? kNameWidth - shown.size() : 0, ' ');
  out += ' ';
  appendAmountColumn(out, amount);
  out += "  ";
  return out;
}

std::string reason(const TransactionOutcome& o, const Transaction& t) {
  // The index counts from 0, but the line numbers in --take and --add count from 1.
  const std::string line = std::to_string(o.transaction + 1);
  switch (o.outcome) {
    case Outcome::Added: {
      std::string why = "-> entry " + std::to_string(o.entry) + ", account " +
                        std::string(1, recordAccount(o.record));
      if (!o.accountWhy.empty()) {
        why += " (" + o.accountWhy + ")";
      }
      // The user's own decision comes first, so entryGone goes unmentioned when both hold.
      if (o.settled) {
        why += ", as --add " + line + " says";
      } else if (o.entryGone) {
        why += "; imported before, but its entry is no longer in the register";
      }
      return why;
    }
    case Outcome::ImportedBefore:
      return "imported before (id " + printable(t.id) + ")";
    case Outcome::Matched: {
      std::string why = "= entry " + std::to_string(o.entry) + ", ";
      if (o.settled) {
        return why + "as --take " + line + "=" + std::to_string(o.entry) + " says";
      }
      if (o.kind == MatchKind::CheckNumber) {
        why += "check " + printable(t.checkNumber) + ", same amount";
      } else {
        why += "same amount, " + dayText(o.days);
      }
      return why;
    }
    case Outcome::Reported:
      return "! entry " + std::to_string(o.entry) + " has check " + printable(t.checkNumber) +
             " for " + std::string(trimmed(o.record.substr(40))) + ", another amount: not added";
    case Outcome::Unsure: {
      const bool one = o.candidates.size() == 1;
      // For transaction index 2 with entries 14 and 15, 1 and 2 days away, this gives "? entries
      // 14 and 15 (same amount, 1 and 2 days): settle with --take 3=ENTRY or --add 3". back()
      // needs at least one candidate.
      return "? " + std::string(one ? "entry " : "entries ") + numberList(o.candidates, false) +
             " (same amount, " + numberList(o.candidates, true) +
             (o.candidates.back().days == 1 && one ? " day" : " days") + ")" +
             (one ? ", which another line fits as well" : "") + ": settle with --take " + line +
             "=ENTRY or --add " + line;
    }
  }
  return {};
}

}  // namespace

std::string decisionLines(const ImportPlan& plan, const statement::Statement& s) {
  std::string out;
  for (const TransactionOutcome& o : plan.outcomes) {
    const Transaction& t = s.transactions[o.transaction];
    out += lineStart(word(o.outcome), t.date, nameOf(t), t.amount);
    out += reason(o, t);
    out += '\n';
  }
  // A line of amount zero moves no money: no entry stands for it.
  for (const Transaction& t : s.skipped) {
    out += lineStart("skip", t.date, nameOf(t), t.amount);
    out += "zero amount, changes no balance\n";
  }
  if (plan.opening) {
    // A balance entry's amount keeps its sign: it is what the balance starts at.
    const OpeningBalance& b = *plan.opening;
    const std::string amount(trimmed(b.record.substr(40)));
    Decimal value;
    Decimal bank;
    // Both amounts must parse for either to be grouped; otherwise both texts are printed as they
    // stand.
    const bool read = Decimal::parse(amount, value) && Decimal::parse(b.bankBalance, bank);
    const std::string shown = read ? exporter::groupedCents(value) : amount;
    out += padded("opening", kWordWidth) + b.record.substr(0, 5) + "  " +
           padded("OPENING BALANCE", kNameWidth) + " " +
           std::string(shown.size() < kAmountWidth ? kAmountWidth - shown.size() : 0, ' ') + shown +
           "  -> entry " + std::to_string(b.entry) + ", account $: the bank's balance " +
           (read ? exporter::groupedCents(bank) : b.bankBalance) + " of " + b.balanceDate +
           " before these transactions\n";
  }
  if (!plan.noOpening.empty()) {
    out += plan.noOpening + "\n";
  }
  return out;
}

// The statement keeps its zero-amount lines apart, so they are added here: plan.skipped 2 and one
// such line give "skipped 3".
std::string countsLine(const ImportPlan& plan, const statement::Statement& s) {
  return "new " + std::to_string(plan.added) + ", skipped " +
         std::to_string(plan.skipped + static_cast<int>(s.skipped.size())) + ", matched " +
         std::to_string(plan.matched) + ", unsure " + std::to_string(plan.unsure) + ", reported " +
         std::to_string(plan.reported);
}

}  // namespace meridux::importer
