/*
 * Lists what could account for a nonzero difference between the statement balance and the cleared
 * balance, and turns the list into text. explain sorts the entries into cleared and uncleared,
 * then a Work object runs the searches: the statement's transactions, sets of uncleared entries,
 * and single entries with a wrong mark, sign or digit. They append to one shared list, so the
 * order of the calls largely sets the order of likelihood that the user reads. explanationLines
 * and explanationSummary only format the finished result.
 */
#include "tools/reconcile/explain.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "books/message_text.h"
#include "books/text_convert.h"
#include "register/entry_record.h"
#include "tools/export/amounts.h"
#include "tools/export/entry_columns.h"
#include "tools/export/money_text.h"
#include "tools/reconcile/figures.h"
#include "tools/reconcile/statement_marks.h"

namespace meridux::reconcile {

namespace {

using exporter::centsText;

// The finest amount the set search counts in: a millionth.
constexpr int kMostPlaces = 6;

// The value in whole units of 10^-places, when it is one.
std::optional<std::int64_t> unitsOf(const Decimal& d, int places) {
  // Both tests guard the conversion below: digits beyond places would be lost, and std::stoll
  // throws on a number past 64 bits. At two places 4.505 gives nullopt.
  if (d.rounded(places) != d || !d.fitsInt64(places)) {
    return std::nullopt;
  }
  // Without the point the text is the count of units: -42.00 becomes -4200, and -0.20 becomes
  // -020, which stoll reads in base ten as -20.
  std::string text = d.toString(places);
  text.erase(std::remove(text.begin(), text.end(), '.'), text.end());
  return std::stoll(text);
}

struct Candidate {
  int entry;
  Decimal amount;  // signed, as it counts in the balance
};

// The state of one call of explain. It refers to the question without copying it, so it must not
// outlive q. sortEntries has to run before the searches that read cleared and uncleared.
struct Work {
  const ExplainQuestion& q;
  Explanations out;
  std::vector<Candidate> cleared;    // marked c (reconciled ones belong to past statements)
  std::vector<Candidate> uncleared;  // not marked

  // Entries are numbered from 1 and marks from 0, so marks needs at least reg.count elements. An
  // entry whose amount cannot be read goes in neither list, as no sum could be made with it.
  void sortEntries() {
    for (int i = 1; i <= q.reg.count; ++i) {
      const EntryRecord& record = q.reg.record(i);
      if (recordAccount(record) == exporter::kBalanceEntryCode || (q.listed && !q.listed(i))) {
        continue;
      }
      const std::optional<Decimal> amount = signedAmount(record);
      if (!amount) {
        continue;
      }
      const Mark mark = q.marks[static_cast<std::size_t>(i - 1)];
      if (mark == Mark::Cleared) {
        cleared.push_back({i, *amount});
      } else if (mark == Mark::None) {
        uncleared.push_back({i, *amount});
      }
    }
  }

  void add(Cause cause, std::string reason, std::vector<int> entries, bool marks) {
    out.list.push_back({cause, std::move(reason), std::move(entries), {}, marks});
  }

  void fromStatement() {
    if (q.statement == nullptr) {
      return;
    }
    // Every marked entry may stand for a transaction; the unmarked ones the
    // statement would have cleared already.
    std::vector<bool> marked(static_cast<std::size_t>(q.reg.count) + 1, false);
    // Reconciled entries take part in the matching too, so that a transaction one of them stands
    // for is not reported as missing.
    for (int i = 1; i <= q.reg.count; ++i) {
      marked[static_cast<std::size_t>(i)] = q.marks[static_cast<std::size_t>(i - 1)] != Mark::None;
    }
    const std::vector<importer::LineMatch> matches = matchAmong(q.reg, marked, *q.statement);
    // An entry that a line fits, alone or with others equally, is on the
    // statement.
    std::vector<bool> taken(marked.size(), false);
    Explanation missing{Cause::MissingFromRegister, "", {}, {}, false};
    Decimal missingSum;
    for (std::size_t i = 0; i < matches.size(); ++i) {
      const importer::LineMatch& m = matches[i];
      const statement::Transaction& t = (*q.statement)[i];
      if (m.decision == importer::Decision::Match || m.decision == importer::Decision::Skip) {
        taken[static_cast<std::size_t>(m.entry)] = true;
        continue;
      }
      // With several equally good entries no choice is made: all of them count as taken, so none
      // is later called absent from the statement, and the transaction is not called missing.
      if (m.decision == importer::Decision::Unsure) {
        for (const importer::Candidate& c : m.candidates) {
          taken[static_cast<std::size_t>(c.entry)] = true;
        }
        continue;
      }
      Decimal amount;
      Decimal::parse(t.amount, amount);
      missingSum += amount;
      missing.transactions.push_back(t.date + " " + centsText(amount) + " " + printable(t.payee));
    }
    Explanation unmatched{Cause::NotOnStatement, "", {}, {}, true};
    Decimal unmatchedSum;
    for (const Candidate& c : cleared) {
      if (!taken[static_cast<std::size_t>(c.entry)]) {
        unmatched.entries.push_back(c.entry);
        unmatchedSum += c.amount;
      }
    }
    const std::string ofDifference = " of the difference " + centsText(q.difference);
    if (!missing.transactions.empty()) {
      missing.reason = "statement transactions missing from the register: " +
                       std::to_string(missing.transactions.size()) + ", together " +
                       centsText(missingSum) + ofDifference;
      out.list.push_back(std::move(missing));
    }
    if (!unmatched.entries.empty()) {
      // The sign is turned because the difference subtracts what is cleared: a cleared debit held
      // as -20.00 accounts for +20.00. The sum need not equal the difference; the reason shows
      // both.
      unmatched.reason = "cleared entries that no statement transaction matches: " +
                         std::to_string(unmatched.entries.size()) + ", together " +
                         centsText(-unmatchedSum) + ofDifference;
      out.list.push_back(std::move(unmatched));
    }
  }

  // An entry other than this one with the same date, name and amount.
  int twin(int entry) const {
    // Looks through the whole register, whatever the marks and the date limit. The lowest number
    // wins, and 0, which no entry has, means none.
    const EntryRecord& record = q.reg.record(entry);
    const exporter::EntryColumns c = exporter::entryColumns(record);
    for (int i = 1; i <= q.reg.count; ++i) {
      const EntryRecord& other = q.reg.record(i);
      if (i == entry) {
        continue;
      }
      const exporter::EntryColumns o = exporter::entryColumns(other);
      if (trimmed(o.date) == trimmed(c.date) && trimmed(o.name) == trimmed(c.name) &&
          o.account == c.account && signedAmount(other) == signedAmount(record)) {
        return i;
      }
    }
    return 0;
  }

  // Unmarking an entry of amount a changes the difference d to d + a, so a has to be -d: for a
  // difference of 4.50 the suspect is a cleared -4.50. Of two marked twins both are listed.
  void markedByMistake() {
    const Decimal wanted = -q.difference;
    for (const Candidate& c : cleared) {
      if (c.amount != wanted) {
        continue;
      }
      std::string reason = "marked by mistake: cleared @" + std::to_string(c.entry) +
                           " is minus the difference; unmarked, the difference is 0.00";
      if (const int other = twin(c.entry)) {
        reason +=
            " (typed twice? @" + std::to_string(other) + " has the same date, name and amount)";
      }
      add(Cause::MarkedByMistake, reason, {c.entry}, true);
    }
  }

  void wrongSign() {
    for (const Candidate& c : cleared) {
      // Turning the sign takes a out of the cleared balance and puts -a in, so the difference d
      // becomes d + 2a. For a refund typed as a debit of 50.00: 100.00 + 2 * -50.00 = 0.
      if (c.amount + c.amount + q.difference == Decimal()) {
        const bool deposit = !c.amount.isNegative();
        add(Cause::WrongSign,
            "wrong sign: cleared @" + std::to_string(c.entry) + " is typed as a " +
                (deposit ? "deposit" : "debit") + " of " + centsText(c.amount.magnitude()) +
                "; as a " + (deposit ? "debit" : "deposit") + " the difference is 0.00",
            {c.entry}, false);
      }
    }
    // Not yet marked, and the bank has it the other way round.
    for (const Candidate& c : uncleared) {
      // This entry is not in the cleared balance yet, so its amount counts once: a deposit of
      // 25.00 explains a difference of -25.00. Marking it as typed would only double the
      // difference, hence marks is false.
      if (c.amount + q.difference == Decimal()) {
        const bool deposit = !c.amount.isNegative();
        add(Cause::WrongSign,
            "wrong sign: @" + std::to_string(c.entry) + ", not yet marked, is typed as a " +
                (deposit ? "deposit" : "debit") + " of " + centsText(c.amount.magnitude()) +
                "; the bank's " + (deposit ? "debit" : "deposit") + " of it is the difference",
            {c.entry}, false);
      }
    }
  }

  // The amount typed with two adjacent digits swapped, or one digit wrong,
  // where the bank's amount would make the difference 0.00.
  void typingSlips() {
    const std::optional<std::int64_t> difference = unitsOf(q.difference, 2);
    if (!difference) {
      return;
    }
    for (const Candidate& c : cleared) {
      const std::optional<std::int64_t> cents = unitsOf(c.amount, 2);
      if (!cents) {
        continue;
      }
      // The sign is set aside so that only digits change. Padding to three digits gives small
      // amounts their leading zeros: 5 cents is 005, and a swap can then reach 050, that is 0.50.
      const std::int64_t sign = *cents < 0 ? -1 : 1;
      std::string digits = std::to_string(std::llabs(*cents));
      digits.insert(0, digits.size() < 3 ? 3 - digits.size() : 0, '0');
      // The bank's amount less the typed one has to equal the difference. For a debit of 25.30
      // typed as 52.30: -2530 - (-5230) = 2700, or 27.00.
      const auto fits = [&](const std::string& typed) {
        return sign * std::stoll(typed) - *cents == *difference;
      };
      const auto amountText = [&](const std::string& typed) {
        return centsText(Decimal::fromDigits(false, typed, -2));
      };
      const std::string typed = amountText(digits);
      // Swapping neighbours a and b changes the amount by 9 * (a - b) at the lower one's place,
      // which is why the reason can speak of a multiple of 0.09.
      for (std::size_t p = 0; p + 1 < digits.size(); ++p) {
        std::string swapped = digits;
        std::swap(swapped[p], swapped[p + 1]);
        if (swapped != digits && fits(swapped)) {
          add(Cause::Transposed,
              "two digits swapped: @" + std::to_string(c.entry) + " typed " + typed + " for " +
                  amountText(swapped) + "? the difference, " + centsText(q.difference.magnitude()) +
                  ", is a multiple of 0.09",
              {c.entry}, false);
        }
      }
      // The number of digits stays as it is, so a digit left out or added is not looked for. A
      // debit of 4170 with its third digit made 9 is 4190, which fits a difference of -0.20.
      for (std::size_t p = 0; p < digits.size(); ++p) {
        for (char d = '0'; d <= '9'; ++d) {
          std::string slipped = digits;
          slipped[p] = d;
          if (d != digits[p] && fits(slipped)) {
            add(Cause::DigitSlip,
                "one digit wrong: @" + std::to_string(c.entry) + " typed " + typed + " for " +
                    amountText(slipped) + "?",
                {c.entry}, false);
          }
        }
      }
    }
  }

  // A long register has many entries that one slip of a digit would fit:
  // each cause lists as many as the sets do.
  void capEachCause() {
    // The first explanations of a cause are kept in order, while seen goes on counting the dropped
    // ones: with a limit of 2 and five digit slips, two stay and the note says 3 more. Sets of
    // entries are exempt, as findSubsets is given the same limit and setsLine reports on it.
    std::vector<Explanation> kept;
    std::map<Cause, std::size_t> seen;
    for (Explanation& e : out.list) {
      if (++seen[e.cause] <= q.limits.listed || e.cause == Cause::SetOfEntries) {
        kept.push_back(std::move(e));
      }
    }
    for (const auto& [cause, count] : seen) {
      if (count > q.limits.listed && cause != Cause::SetOfEntries) {
        out.notes.push_back(std::to_string(count - q.limits.listed) + " more " +
                            (cause == Cause::DigitSlip    ? "entries with one digit wrong"
                             : cause == Cause::Transposed ? "entries with two digits swapped"
                                                          : "entries of the same kind") +
                            " fit, not listed (the limit is " + std::to_string(q.limits.listed) +
                            ")");
      }
    }
    out.list = std::move(kept);
  }

  // The sets of uncleared entries; those of one entry are the entries not
  // yet marked, and come first.
  void sets() {
    // The search adds whole numbers, so the amounts and the difference need one scale, the finest
    // that occurs, up to kMostPlaces. At two places 12.50 and 0.25 are counted as 1250 and 25.
    int places = q.difference.places();
    for (const Candidate& c : uncleared) {
      places = std::max(places, c.amount.places());
    }
    places = std::min(places, kMostPlaces);
    const std::optional<std::int64_t> target = unitsOf(q.difference, places);
    std::vector<std::int64_t> amounts;
    std::vector<int> entries;
    for (const Candidate& c : uncleared) {
      // amounts and entries grow together, so that an index from findSubsets leads back to the
      // entry number; an amount that cannot be scaled has to stay out of both.
      if (const std::optional<std::int64_t> units = unitsOf(c.amount, places)) {
        amounts.push_back(*units);
        entries.push_back(c.entry);
      } else {
        out.notes.push_back("@" + std::to_string(c.entry) +
                            " is left out of the sets: its amount has too many digits");
      }
    }
    if (!target) {
      out.notes.push_back("no set was searched: the difference has too many digits");
      return;
    }
    out.searched = amounts.size();
    out.listedLimit = q.limits.listed;
    out.sets = findSubsets(amounts, *target, q.limits);
    std::vector<Explanation> larger;
    for (const std::vector<std::size_t>& set : out.sets.sets) {
      std::vector<int> named;
      for (std::size_t i : set) {
        named.push_back(entries[i]);
      }
      // explanationSummary looks for the words "(the only set" in the reason, so a change of
      // wording here has to be made there too.
      const std::string only = out.sets.onlyOne() ? " (the only set that does)" : "";
      // Sets of one go straight to the list and larger ones wait, because explain splits the list
      // at the first SetOfEntries and takes all that follows as larger sets.
      if (named.size() == 1) {
        add(Cause::NotMarked,
            "not yet marked: the bank has cleared @" + std::to_string(named.front()) +
                ", whose amount is the difference" + only,
            named, true);
      } else {
        larger.push_back(
            {Cause::SetOfEntries,
             std::to_string(named.size()) + " uncleared entries add up to the difference" + only,
             named,
             {},
             true});
      }
    }
    for (Explanation& e : larger) {
      out.list.push_back(std::move(e));
    }
  }
};

// The end of the line says how complete the count is. When the listing was cut at the limit and no
// bound was met, it makes no claim about the sizes searched.
std::string setsLine(const Explanations& e) {
  const SubsetResult& s = e.sets;
  std::string line = "sets of uncleared entries that add up to the difference, of " +
                     std::to_string(e.searched) + " searched: ";
  if (s.more) {
    line += "more than " + std::to_string(e.listedLimit) + ", the first " +
            std::to_string(s.sets.size()) + " listed (the limit)";
  } else {
    line += std::to_string(s.sets.size()) + " (listed up to " + std::to_string(e.listedLimit) + ")";
  }
  if (s.stoppedEarly) {
    line += "; the search of sets of five or more stopped at its time bound of " +
            std::to_string(s.spent.count()) + " ms";
  } else if (s.tooLarge) {
    line +=
        "; every set of up to four; sets of five or more not searched, the amounts'"
        " range is beyond the exact search's bound";
  } else if (!s.more) {
    line += "; sets of every size searched";
  }
  return line;
}

}  // namespace

Explanations explain(const ExplainQuestion& q) {
  Work w{q, {}, {}, {}};
  w.out.difference = q.difference;
  // With a zero difference a cleared entry of 0.00 would pass as marked by mistake, so no search
  // is run.
  if (q.difference.isZero()) {
    return w.out;
  }
  w.sortEntries();
  w.fromStatement();
  // An index and not an iterator, since sets appends to the vector and may move its elements.
  const std::size_t beforeSets = w.out.list.size();
  w.sets();
  // The entries not yet marked are likelier than a mistake in a mark or a
  // typing slip; larger sets are the least likely.
  auto firstSet =
      std::find_if(w.out.list.begin() + static_cast<std::ptrdiff_t>(beforeSets), w.out.list.end(),
                   [](const Explanation& e) { return e.cause == Cause::SetOfEntries; });
  // The larger sets are lifted out, their moved-from remains erased, and the sets put back after
  // the mistakes and slips. Without any, firstSet is end() and both steps do nothing.
  std::vector<Explanation> larger(std::make_move_iterator(firstSet),
                                  std::make_move_iterator(w.out.list.end()));
  w.out.list.erase(firstSet, w.out.list.end());
  w.markedByMistake();
  w.wrongSign();
  w.typingSlips();
  for (Explanation& e : larger) {
    w.out.list.push_back(std::move(e));
  }
  // Last, once the list is complete; earlier, the counts in the notes would be too low.
  w.capEachCause();
  return w.out;
}

std::string entryNaming(const Register& reg, int entry) {
  const EntryRecord& record = reg.record(entry);
  // An amount that cannot be read is shown below as it was typed.
  const std::optional<Decimal> amount = signedAmount(record);
  const exporter::EntryColumns c = exporter::entryColumns(record);
  return "@" + std::to_string(entry) + " " + printable(trimmed(c.date)) + " " +
         printable(trimmed(c.name)) + " " +
         (amount ? centsText(*amount) : printable(trimmed(c.amountText)));
}

std::vector<std::string> explanationLines(const Explanations& e, const Register& reg) {
  std::vector<std::string> lines;
  if (e.difference.isZero()) {
    return lines;
  }
  lines.push_back("explanations of the difference " + centsText(e.difference) +
                  ", the likeliest first: " + std::to_string(e.list.size()));
  for (const Explanation& x : e.list) {
    lines.push_back("  " + x.reason);
    for (const std::string& t : x.transactions) {
      lines.push_back("    " + t);
    }
    for (int entry : x.entries) {
      lines.push_back("    " + entryNaming(reg, entry));
    }
  }
  if (e.list.empty()) {
    lines.push_back(
        "  none fits: no missing or unmatched statement transaction, no entry not yet marked"
        " or marked by mistake, no wrong sign, no swapped or wrong digit, and no set of"
        " uncleared entries makes the difference");
  }
  if (e.searched > 0) {
    lines.push_back(setsLine(e));
  }
  for (const std::string& note : e.notes) {
    lines.push_back(note);
  }
  return lines;
}

std::string explanationSummary(const Explanation& e, const Register& reg) {
  // Read back from the text that sets wrote, as Explanation has no field for it.
  const bool only = e.reason.find("(the only set") != std::string::npos;
  std::string text;
  switch (e.cause) {
    case Cause::MissingFromRegister:
      return e.reason;
    case Cause::NotOnStatement:
      text = "not on the statement:";
      break;
    case Cause::NotMarked:
      text = "not yet marked:";
      break;
    case Cause::MarkedByMistake:
      text = "marked by mistake:";
      break;
    case Cause::WrongSign:
      text = "wrong sign:";
      break;
    case Cause::Transposed:
      text = "two digits swapped:";
      break;
    case Cause::DigitSlip:
      text = "one digit wrong:";
      break;
    case Cause::SetOfEntries:
      text = std::to_string(e.entries.size()) + " entries" + (only ? ", the only set" : "") + ":";
      break;
  }
  // One entry is spelled out; for several, the numbers alone keep the line short.
  if (e.entries.size() == 1) {
    return text + " " + entryNaming(reg, e.entries.front());
  }
  for (int entry : e.entries) {
    text += " @" + std::to_string(entry);
  }
  return text;
}

}  // namespace meridux::reconcile
