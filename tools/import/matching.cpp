/*
 * Decides for each transaction of a statement whether the register already holds it, without
 * changing the register. findMatch answers for a single transaction; matchStatement takes a whole
 * statement through several passes that share a table of taken entries, so that no entry is given
 * out twice. Transactions marked as claimed go first and take their entries as Skip, then whatever
 * is undecided goes as Match, both times by check number before date and amount. Amounts are
 * compared without sign, the sign becoming a direction. A transaction that no pass decides stays
 * New.
 */
#include "tools/import/matching.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <numeric>

#include "books/text_convert.h"
#include "console/error_code.h"
#include "console/number_text.h"

namespace meridux::importer {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// A whole text of one or two digits.
std::optional<int> smallNumber(std::string_view text) {
  if (text.empty() || text.size() > 2) {
    return std::nullopt;
  }
  // At most two digits get here, so the number can't exceed 99. "7" and "07" both give 7; a sign
  // or a space inside gives nothing.
  int n = 0;
  for (const char c : text) {
    if (!isDigit(c)) {
      return std::nullopt;
    }
    n = n * 10 + (c - '0');
  }
  return n;
}

// An entry beyond the end of the vector counts as free, so findMatch also works with an empty or
// short one.
bool isTaken(const std::vector<bool>& taken, int entry) {
  return static_cast<std::size_t>(entry) < taken.size() && taken[static_cast<std::size_t>(entry)];
}

}  // namespace

std::optional<Direction> entryDirection(std::string_view record) {
  const char code = recordAccount(record);
  // D lies within the range A to N, so it has to be tested before the range. Any other code gives
  // no direction, and such an entry is never matched by date and amount.
  if (code == 'D') {
    return Direction::In;
  }
  if (code >= 'A' && code <= 'N') {
    return Direction::Out;
  }
  return std::nullopt;
}

Direction transactionDirection(const statement::Transaction& t) {
  // Only the first character is looked at: "-5.00" is money out, while "5.00" and an empty amount
  // are money in.
  return !t.amount.empty() && t.amount.front() == '-' ? Direction::Out : Direction::In;
}

// Brings check numbers to one form, so that "00123" and "123" compare equal and "000" becomes "0".
// Text with anything but digits, such as "12A", gives an empty key. Empty means no check number,
// so callers test for it before comparing two keys.
std::string checkNumberKey(std::string_view text) {
  text = trimmed(text);
  if (text.empty()) {
    return {};
  }
  for (const char c : text) {
    if (!isDigit(c)) {
      return {};
    }
  }
  const auto first = text.find_first_not_of('0');
  return first == std::string_view::npos ? "0" : std::string(text.substr(first));
}

std::string entryCheckNumberKey(std::string_view record) {
  // The check number stands in the five characters after the date, so a statement's number of six
  // or more digits, leading zeros aside, equals no entry's. The length test also keeps substr from
  // throwing on a short record.
  return record.size() < 6 ? std::string() : checkNumberKey(record.substr(5, 5));
}

std::optional<MonthDay> entryMonthDay(std::string_view record) {
  const std::string_view date = trimmed(record.substr(0, 5));
  const auto dash = date.find('-');
  if (dash == std::string_view::npos) {
    return std::nullopt;
  }
  const auto month = smallNumber(date.substr(0, dash));
  const auto day = smallNumber(date.substr(dash + 1));
  // The day is checked against 31 for every month, so 02-30 gets through and is left to the
  // calendar arithmetic in entryDayDistance.
  if (!month || !day || *month < 1 || *month > 12 || *day < 1 || *day > 31) {
    return std::nullopt;
  }
  return MonthDay{*month, *day};
}

std::optional<long> entryDayDistance(std::string_view record, const CivilDate& date) {
  const auto md = entryMonthDay(record);
  if (!md) {
    return std::nullopt;
  }
  const long target = daysFromCivil(date);
  std::optional<long> nearest;
  // An entry has no year, so it is tried in the year of the transaction and in those on either
  // side, and the nearest counts. For 12-30 against 2003-01-02, the year 2002 gives 3 days and
  // 2003 gives 362, so the distance is 3.
  for (int year = date.year - 1; year <= date.year + 1; ++year) {
    // A day past the month's end (02-30) counts from the next month, as the
    // calendar arithmetic gives it.
    const long distance = std::labs(daysFromCivil(CivilDate{year, md->month, md->day}) - target);
    if (!nearest || distance < *nearest) {
      nearest = distance;
    }
  }
  return nearest;
}

float unsignedAmount(const statement::Transaction& t) {
  // Rounded to single precision like the entry's amount, so that the two can be compared with ==.
  // A double of 12.34 would not equal the single of 12.34.
  return toSingle(std::fabs(parseVal(t.amount)));
}

std::optional<float> entryAmount(std::string_view record) {
  try {
    return recordAmount(record);
  } catch (const ErrorCondition&) {
    // An entry whose amount can't be read equals no amount, but it doesn't stop the search through
    // the others.
    return std::nullopt;
  }
}

Match findMatch(const Register& reg,
                const std::vector<bool>& taken,
                const statement::Transaction& t) {
  const float amount = unsignedAmount(t);
  const std::string check = checkNumberKey(t.checkNumber);
  // A transaction with a check number is looked up by that number alone and never falls through to
  // date and amount.
  if (!check.empty()) {
    Match otherAmount;
    for (int n = 1; n <= reg.count; ++n) {
      const EntryRecord& record = reg.record(n);
      if (isTaken(taken, n) || entryCheckNumberKey(record) != check) {
        continue;
      }
      if (entryAmount(record) == amount) {
        return Match{MatchKind::CheckNumber, n};
      }
      // Remembers the first entry with the right number and another amount, but keeps looking: an
      // exact one further on wins. If entry 3 has check 101 for 20.00 and entry 7 has it for
      // 25.00, a transaction of 25.00 gets entry 7.
      if (otherAmount.kind == MatchKind::None) {
        otherAmount = Match{MatchKind::CheckNumberOtherAmount, n};
      }
    }
    return otherAmount;
  }
  const auto date = parseIsoDate(t.date);
  if (!date) {
    return {};
  }
  const Direction direction = transactionDirection(t);
  Match best;
  // One more than the limit, so that a distance of exactly kMatchDays still qualifies. As the
  // comparison below is strict, the lowest entry number wins among equally near ones.
  long bestDistance = kMatchDays + 1;
  for (int n = 1; n <= reg.count; ++n) {
    const EntryRecord& record = reg.record(n);
    if (isTaken(taken, n) || entryDirection(record) != direction || entryAmount(record) != amount) {
      continue;
    }
    const auto distance = entryDayDistance(record, *date);
    if (distance && *distance < bestDistance) {
      best = Match{MatchKind::DateAndAmount, n};
      bestDistance = *distance;
    }
  }
  return best;
}

namespace {

using statement::Transaction;

// One transaction as the passes see it.
struct Line {
  std::size_t index = 0;  // into the statement
  Direction direction = Direction::In;
  float amount = 0.0f;
  std::string check;
  CivilDate date;
  std::vector<Candidate> near;  // the entries within kMatchDays that pass 3 may give it
};

// The working state of one matchStatement call. It refers to the caller's register and results, so
// it must not outlive them. The lists called `which` hold positions in lines, while out is
// addressed through Line::index.
struct Passes {
  const Register& reg;
  std::vector<Line> lines;
  std::vector<LineMatch>& out;
  // Indexed by entry number, from 1, so it needs one place more than there are entries; place 0
  // stays unused.
  std::vector<bool> taken;  // entry n used (matched, skipped, reported or in dispute)

  bool open(int entry) const { return !taken[static_cast<std::size_t>(entry)]; }
  // Relies on a fresh LineMatch having the decision New, which therefore means both "not decided
  // yet" and, at the end, "new".
  bool decided(const Line& l) const { return out[l.index].decision != Decision::New; }

  // Stores the decision and closes the entry in one step, so a later search can't hand it out
  // again.
  void take(const Line& l, Decision d, MatchKind kind, int entry, long days) {
    out[l.index] = LineMatch{d, kind, entry, days, {}};
    taken[static_cast<std::size_t>(entry)] = true;
  }

  // Pass 2: the same check number and amount; with report, then the same
  // check number and another amount.
  void byCheckNumber(const std::vector<std::size_t>& which, Decision d, bool report) {
    // The amounts are the outer loop so that all exact pairs are made before any difference is
    // reported. With lines of 5.00 and 7.00 under check 101 and one entry of 7.00, the second line
    // gets the entry; the other order would spend it on a report for the first.
    for (const bool sameAmount : {true, false}) {
      if (!sameAmount && !report) {
        return;
      }
      for (const std::size_t k : which) {
        const Line& l = lines[k];
        if (decided(l) || l.check.empty()) {
          continue;
        }
        for (int n = 1; n <= reg.count; ++n) {
          const EntryRecord& record = reg.record(n);
          if (!open(n) || entryCheckNumberKey(record) != l.check) {
            continue;
          }
          if (sameAmount && entryAmount(record) == l.amount) {
            take(l, d, MatchKind::CheckNumber, n, 0);
            break;
          }
          if (!sameAmount) {
            take(l, Decision::Report, MatchKind::CheckNumberOtherAmount, n, 0);
            break;
          }
        }
      }
    }
  }

  bool alike(const Line& a, const Line& b) const {
    return daysFromCivil(a.date) == daysFromCivil(b.date) && a.direction == b.direction &&
           a.amount == b.amount && a.check == b.check;
  }

  // Gives nothing when no near entry is left open. The answer changes as entries are taken, so it
  // is asked again at each level.
  std::optional<long> nearestOpen(const Line& l) const {
    std::optional<long> best;
    for (const Candidate& c : l.near) {
      if (open(c.entry) && (!best || c.days < *best)) {
        best = c.days;
      }
    }
    return best;
  }

  // Pass 3 (and pass 1 with firstOfEqual: an imported transaction's entry is
  // already there, whichever of equal ones it is). Level by level of days, the
  // lines whose nearest open entry is that near, in groups that share entries.
  void byDateAndAmount(const std::vector<std::size_t>& which, Decision d, bool firstOfEqual) {
    // Kept apart from taken: an entry matched to another line is simply gone, but one in dispute
    // leaves doubt about the lines near it.
    std::vector<bool> disputed(taken.size(), false);
    // The nearest pairs are settled first. If an entry is 0 days from one line and 2 from another,
    // the first line takes it at level 0, and the second can then try its remaining entries at a
    // higher level.
    for (long days = 0; days <= kMatchDays; ++days) {
      std::vector<std::size_t> level;
      for (const std::size_t k : which) {
        if (!decided(lines[k]) && nearestOpen(lines[k]) == days) {
          level.push_back(k);
        }
      }
      // Groups: lines joined by the entries they could take at this level.
      std::vector<std::size_t> root(level.size());
      std::iota(root.begin(), root.end(), std::size_t{0});
      // Finds the representative of a line's group, shortening the chain on the way. Two lines are
      // in one group when they end at the same representative.
      const auto find = [&](std::size_t i) {
        while (root[i] != i) {
          i = root[i] = root[root[i]];
        }
        return i;
      };
      std::map<int, std::size_t> firstLine;
      for (std::size_t i = 0; i < level.size(); ++i) {
        for (const Candidate& c : lines[level[i]].near) {
          if (c.days != days || !open(c.entry)) {
            continue;
          }
          const auto [at, added] = firstLine.emplace(c.entry, i);
          if (!added) {
            root[find(i)] = find(at->second);
          }
        }
      }
      std::map<std::size_t, std::vector<std::size_t>> groups;
      for (std::size_t i = 0; i < level.size(); ++i) {
        groups[find(i)].push_back(level[i]);
      }
      for (const auto& [first, group] : groups) {
        resolveGroup(group, days, d, firstOfEqual, disputed);
      }
    }
    // With firstOfEqual, resolveGroup takes entries without disputing any, so there is nothing
    // left to look for.
    if (firstOfEqual) {
      return;
    }
    // A line whose only near entries are in dispute cannot be new either.
    for (const std::size_t k : which) {
      const Line& l = lines[k];
      if (decided(l)) {
        continue;
      }
      LineMatch unsure{Decision::Unsure, MatchKind::None, 0, 0, {}};
      for (const Candidate& c : l.near) {
        // Disputed entries at any distance up to kMatchDays count here, not just those of one
        // level.
        if (disputed[static_cast<std::size_t>(c.entry)]) {
          unsure.candidates.push_back(c);
        }
      }
      if (!unsure.candidates.empty()) {
        out[l.index] = std::move(unsure);
      }
    }
  }

  void resolveGroup(const std::vector<std::size_t>& group,
                    long days,
                    Decision d,
                    bool firstOfEqual,
                    std::vector<bool>& disputed) {
    std::vector<int> entries;
    for (const std::size_t k : group) {
      for (const Candidate& c : lines[k].near) {
        if (c.days == days && open(c.entry)) {
          entries.push_back(c.entry);
        }
      }
    }
    std::sort(entries.begin(), entries.end());
    // Lines in a group share entries, so duplicates are removed; the comparison with the group's
    // size needs the number of distinct ones.
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    const bool linesAlike = std::all_of(group.begin(), group.end(), [&](std::size_t k) {
      return alike(lines[k], lines[group.front()]);
    });
    const bool entriesAlike = std::all_of(entries.begin(), entries.end(), [&](int n) {
      return reg.record(n) == reg.record(entries.front());
    });
    // Two alike lines with one entry are settled: one takes it and the other stays undecided for
    // later levels. Two alike lines with three differing entries are not, as it would matter which
    // entry is left over. If the entries are identical too, the choice makes no difference.
    if (firstOfEqual || (linesAlike && (entries.size() <= group.size() || entriesAlike))) {
      // Alike lines all have the same entries: any pairing gives one register.
      for (const std::size_t k : group) {
        for (const Candidate& c : lines[k].near) {
          if (c.days == days && open(c.entry)) {
            // Closes the entry, so the next line of the group moves on to its next open one. Near
            // entries are in register order, so the lowest number goes first.
            take(lines[k], d, MatchKind::DateAndAmount, c.entry, days);
            break;
          }
        }
      }
      return;
    }
    // Every line's candidates are gathered before the entries are closed below; closing them first
    // would leave these lists empty.
    for (const std::size_t k : group) {
      LineMatch unsure{Decision::Unsure, MatchKind::None, 0, 0, {}};
      for (const Candidate& c : lines[k].near) {
        if (c.days == days && open(c.entry)) {
          unsure.candidates.push_back(c);
        }
      }
      out[lines[k].index] = std::move(unsure);
    }
    for (const int n : entries) {
      taken[static_cast<std::size_t>(n)] = true;
      disputed[static_cast<std::size_t>(n)] = true;
    }
  }

  std::vector<std::size_t> undecided(const std::vector<bool>& claimed, bool wanted) const {
    std::vector<std::size_t> which;
    for (std::size_t k = 0; k < lines.size(); ++k) {
      // With `wanted` false this returns all undecided lines, claimed ones included, and not just
      // the unclaimed.
      if (!decided(lines[k]) && (!wanted || claimed[lines[k].index])) {
        which.push_back(k);
      }
    }
    return which;
  }
};

std::vector<Candidate> nearEntries(const Register& reg, const Line& l) {
  std::vector<Candidate> near;
  for (int n = 1; n <= reg.count; ++n) {
    const EntryRecord& record = reg.record(n);
    if (entryDirection(record) != l.direction || entryAmount(record) != l.amount) {
      continue;
    }
    const std::string check = entryCheckNumberKey(record);
    // Check numbers rule an entry out only when both sides have one and they differ. A line with a
    // number can still take an entry without one, which findMatch would not allow.
    if (!check.empty() && !l.check.empty() && check != l.check) {
      continue;
    }
    const auto distance = entryDayDistance(record, l.date);
    if (distance && *distance <= kMatchDays) {
      near.push_back(Candidate{n, *distance});
    }
  }
  return near;
}

}  // namespace

std::vector<LineMatch> matchStatement(const Register& reg,
                                      const std::vector<Transaction>& transactions,
                                      const std::vector<bool>& claimed) {
  std::vector<LineMatch> out(transactions.size());
  // Everything below writes its results through the reference to out.
  Passes p{reg, {}, out, std::vector<bool>(static_cast<std::size_t>(reg.count) + 1, false)};
  for (std::size_t i = 0; i < transactions.size(); ++i) {
    const Transaction& t = transactions[i];
    Line l;
    l.index = i;
    l.direction = transactionDirection(t);
    l.amount = unsignedAmount(t);
    l.check = checkNumberKey(t.checkNumber);
    // Each transaction must come with a date that parses; findMatch is the one that accepts others
    // and returns no match.
    l.date = *parseIsoDate(t.date);
    l.near = nearEntries(reg, l);
    p.lines.push_back(std::move(l));
  }
  // Claimed lines choose first so that their entries don't go to a newcomer. With one entry of
  // 20.00 and two such transactions on its date, one of them claimed, the claimed one is skipped
  // against the entry and the other stays New.
  const std::vector<std::size_t> imported = p.undecided(claimed, true);
  p.byCheckNumber(imported, Decision::Skip, false);
  p.byDateAndAmount(p.undecided(claimed, true), Decision::Skip, true);
  // An imported transaction whose entry is gone is open to the rules again.
  p.byCheckNumber(p.undecided(claimed, false), Decision::Match, true);
  p.byDateAndAmount(p.undecided(claimed, false), Decision::Match, false);
  return out;
}

}  // namespace meridux::importer
