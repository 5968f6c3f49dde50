/*
 * Reads the text of a budget file into one optional monthly amount per account. parseBudget cuts
 * the text into lines, splits each at its last blank, and checks the amount before it looks up the
 * account through accountOf. The first line that breaks a rule ends the reading with a
 * BudgetError, so a caller gets a whole budget or none.
 */
#include "tools/report/budget.h"

#include "books/text_convert.h"

#include <algorithm>

namespace meridux::report {

namespace {

constexpr std::string_view kBlankTabOrReturn = " \t\r";

// The lengths are compared first because std::equal reads as many characters of b as a has.
bool sameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return lowerAscii(x) == lowerAscii(y);
         });
}

// Gives the index 0 to 13 of an account code or name, or nothing. The code is tried first, so a
// single letter A to N is taken as a code even where an account has that letter as its name.
std::optional<std::size_t> accountOf(std::string_view account,
                                     const std::array<std::string, kAccountCount>& names) {
  if (account.size() == 1) {
    // Clearing bit 0x20 turns a small ASCII letter into its capital: 'm' (0x6D) becomes 'M'
    // (0x4D), index 12.
    const char code = static_cast<char>(account[0] & ~0x20);
    if (code >= 'A' && code <= 'N') {
      return static_cast<std::size_t>(code - 'A');
    }
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!trimmed(names[i], kBlankTabOrReturn).empty() &&
        sameIgnoringCase(account, trimmed(names[i], kBlankTabOrReturn))) {
      return i;
    }
  }
  return std::nullopt;
}

}  // namespace

BudgetError::BudgetError(int lineNumber, const std::string& reason)
    : std::runtime_error(reason), line(lineNumber) {}

bool Budget::empty() const {
  return std::none_of(monthly.begin(), monthly.end(), [](const auto& m) { return m.has_value(); });
}

Budget parseBudget(std::string_view text, const std::array<std::string, kAccountCount>& names) {
  Budget budget;
  int lineNumber = 0;
  // A text editor may begin a UTF-8 file with a byte-order mark.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") {
    text.remove_prefix(3);
  }
  while (!text.empty()) {
    const auto end = text.find('\n');
    const std::string_view line = trimmed(text.substr(0, end), kBlankTabOrReturn);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Counted before blank lines and comments are skipped, so that the number in an error is the
    // line's place in the file.
    ++lineNumber;
    if (line.empty() || line[0] == '#') {
      continue;
    }
    // The last blank is the divider because names may hold blanks themselves: "Job expenses 75.50"
    // gives "Job expenses" and "75.50".
    const auto split = line.find_last_of(kBlanks);
    if (split == std::string_view::npos) {
      throw BudgetError(lineNumber, "an account and a monthly amount are needed");
    }
    const std::string_view account = trimmed(line.substr(0, split), kBlankTabOrReturn);
    std::string_view amountText = line.substr(split + 1);
    if (!amountText.empty() && amountText[0] == '$') {
      amountText.remove_prefix(1);
    }
    Decimal amount;
    if (!Decimal::parse(amountText, amount) || amount.isNegative()) {
      throw BudgetError(lineNumber,
                        cited(line.substr(split + 1)) + " is not an amount such as 2500.00");
    }
    // Money is in cents, as the import takes it: 400.001 is no amount to
    // round quietly.
    if (amount.places() > 2) {
      throw BudgetError(lineNumber,
                        cited(line.substr(split + 1)) + " has more than two decimal places");
    }
    const std::optional<std::size_t> index = accountOf(account, names);
    if (!index) {
      throw BudgetError(lineNumber,
                        cited(account) + " is neither an account code A-N nor an account name");
    }
    // A code and a name can mean the same account, so duplicates are found by index, not by text.
    if (budget.monthly[*index]) {
      throw BudgetError(lineNumber, "account " + std::string(1, static_cast<char>('A' + *index)) +
                                        " has a budget already");
    }
    budget.monthly[*index] = amount;
  }
  return budget;
}

}  // namespace meridux::report
