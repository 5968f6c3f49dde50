#include "tools/import/matching.h"

#include <cmath>
#include <cstdlib>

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
  int n = 0;
  for (const char c : text) {
    if (!isDigit(c)) {
      return std::nullopt;
    }
    n = n * 10 + (c - '0');
  }
  return n;
}

bool isTaken(const std::vector<bool>& taken, int entry) {
  return static_cast<std::size_t>(entry) < taken.size() && taken[static_cast<std::size_t>(entry)];
}

}  // namespace

std::optional<Direction> entryDirection(std::string_view record) {
  const char code = recordAccount(record);
  if (code == 'D') {
    return Direction::In;
  }
  if (code >= 'A' && code <= 'N') {
    return Direction::Out;
  }
  return std::nullopt;
}

Direction transactionDirection(const statement::Transaction& t) {
  return !t.amount.empty() && t.amount.front() == '-' ? Direction::Out : Direction::In;
}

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
  return toSingle(std::fabs(parseVal(t.amount)));
}

std::optional<float> entryAmount(std::string_view record) {
  try {
    return recordAmount(record);
  } catch (const ErrorCondition&) {
    return std::nullopt;
  }
}

Match findMatch(const Register& reg,
                const std::vector<bool>& taken,
                const statement::Transaction& t) {
  const float amount = unsignedAmount(t);
  const std::string check = checkNumberKey(t.checkNumber);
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

}  // namespace meridux::importer
