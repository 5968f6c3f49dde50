#include "books/statement/qif_reader.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

#include "books/amount_text.h"
#include "books/bad_input.h"
#include "books/date_format.h"
#include "books/text_convert.h"

namespace meridux::importer {

namespace {

using statement::Statement;
using statement::Transaction;

// The account types a checkbook register can stand for.
bool isBankType(std::string_view lowered) {
  return lowered == "bank" || lowered == "cash" || lowered == "oth a" || lowered == "oth l";
}

// Lists that hold no transactions of any account.
bool isListType(std::string_view lowered) {
  return lowered == "cat" || lowered == "class" || lowered == "memorized" ||
         lowered == "security" || lowered == "prices" || lowered == "invitem" ||
         lowered == "template";
}

// A date as written, with its line, read once the whole file is known.
struct RawDate {
  std::string text;
  int line = 0;
};

// The three numbers of a date such as 6/ 1/94, 1/2'03, 01.02.2003 or
// 2003-01-02, and where the year stands.
struct DateParts {
  int first = 0;
  int second = 0;
  int year = 0;
  bool yearFirst = false;
};

std::optional<DateParts> splitDate(std::string_view text) {
  std::vector<int> numbers;
  std::vector<std::size_t> widths;
  bool apostrophe = false;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') {
      ++i;
    }
    std::size_t width = 0;
    int n = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
      n = n * 10 + (text[i] - '0');
      ++i;
      if (++width > 4) {
        return std::nullopt;
      }
    }
    if (width == 0) {
      return std::nullopt;
    }
    numbers.push_back(n);
    widths.push_back(width);
    while (i < text.size() && text[i] == ' ') {
      ++i;
    }
    if (i == text.size()) {
      break;
    }
    const char separator = text[i++];
    if (separator == '\'') {
      // Only the year follows an apostrophe.
      if (numbers.size() != 2) {
        return std::nullopt;
      }
      apostrophe = true;
    } else if (separator != '/' && separator != '-' && separator != '.') {
      return std::nullopt;
    }
  }
  if (numbers.size() != 3) {
    return std::nullopt;
  }
  DateParts p;
  if (widths[0] == 4 && !apostrophe) {
    p.yearFirst = true;
    p.year = numbers[0];
    p.first = numbers[1];
    p.second = numbers[2];
    return p;
  }
  p.first = numbers[0];
  p.second = numbers[1];
  if (widths[0] > 2 || widths[1] > 2) {
    return std::nullopt;
  }
  if (apostrophe) {
    p.year = widths[2] == 4 ? numbers[2] : 2000 + numbers[2];
  } else if (widths[2] == 4) {
    p.year = numbers[2];
  } else if (widths[2] == 2) {
    p.year = fullYear(numbers[2]);
  } else {
    return std::nullopt;
  }
  return p;
}

enum class Order { DayFirst, MonthFirst };

std::optional<CivilDate> dateIn(const DateParts& p, Order order) {
  const int month = p.yearFirst || order == Order::MonthFirst ? p.first : p.second;
  const int day = p.yearFirst || order == Order::MonthFirst ? p.second : p.first;
  if (!isValidDate(p.year, month, day)) {
    return std::nullopt;
  }
  return CivilDate{p.year, month, day};
}

// Every date of the file in one order: the only one in which all of them are
// real days, or either when each reads the same both ways.
std::vector<CivilDate> resolveDates(const std::vector<RawDate>& raw) {
  std::vector<DateParts> parts;
  for (const RawDate& r : raw) {
    const auto p = splitDate(r.text);
    if (!p) {
      throw BadInput("the date " + cited(r.text) + " cannot be read", r.line);
    }
    parts.push_back(*p);
  }
  bool dayFirst = true;
  bool monthFirst = true;
  const RawDate* differs = nullptr;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    dayFirst = dayFirst && dateIn(parts[i], Order::DayFirst).has_value();
    monthFirst = monthFirst && dateIn(parts[i], Order::MonthFirst).has_value();
    if (!differs && !parts[i].yearFirst && parts[i].first != parts[i].second) {
      differs = &raw[i];
    }
  }
  if (!dayFirst && !monthFirst) {
    // Name the first date that is no day in one order, or in either.
    for (std::size_t i = 0; i < parts.size(); ++i) {
      if (!dateIn(parts[i], Order::DayFirst) && !dateIn(parts[i], Order::MonthFirst)) {
        throw BadInput("the date " + cited(raw[i].text) + " is no day", raw[i].line);
      }
    }
    throw BadInput("the dates are neither all day-first nor all month-first; give --date-format",
                   raw.front().line);
  }
  if (dayFirst && monthFirst && differs) {
    throw BadInput("the date " + cited(differs->text) +
                       " and the others read both day-first and month-first; give "
                       "--date-format, such as %d/%m/%Y or %m/%d/%Y",
                   differs->line);
  }
  const Order order = dayFirst ? Order::DayFirst : Order::MonthFirst;
  std::vector<CivilDate> dates;
  for (const DateParts& p : parts) {
    dates.push_back(*dateIn(p, order));
  }
  return dates;
}

std::vector<CivilDate> datesInFormat(const std::vector<RawDate>& raw, const DateFormat& format) {
  std::vector<CivilDate> dates;
  for (const RawDate& r : raw) {
    const auto date = format.parse(r.text);
    if (!date) {
      throw BadInput(
          "the date " + cited(r.text) + " does not match the format " + cited(format.text()),
          r.line);
    }
    dates.push_back(*date);
  }
  return dates;
}

enum class Section { None, Account, Transactions, List };

// One record between "^" lines, as its fields were written.
struct Record {
  int line = 0;
  std::optional<RawDate> date;
  std::optional<std::string> amount;
  std::optional<std::string> balance;
  std::optional<RawDate> balanceDate;
  std::string accountType;
  std::string number;
  std::string payee;
  std::string memo;
  std::string category;
  bool empty = true;
};

class QifParser {
 public:
  explicit QifParser(std::string text) : text_(std::move(text)) {}

  void run() {
    std::size_t start = 0;
    int line = 0;
    while (start < text_.size()) {
      auto end = text_.find('\n', start);
      if (end == std::string::npos) {
        end = text_.size();
      }
      ++line;
      std::string_view l = std::string_view(text_).substr(start, end - start);
      if (!l.empty() && l.back() == '\r') {
        l.remove_suffix(1);
      }
      takeLine(l, line);
      start = end + 1;
    }
    endRecord();
    if (transactions.empty()) {
      account = lastAccount_;
    }
    if (!sawType_) {
      throw BadInput("this is not a QIF file: it has no !Type line", 1);
    }
  }

  std::vector<Record> transactions;
  // The account header of the transactions (or the last one when there are
  // none).
  std::optional<Record> account;

 private:
  void takeLine(std::string_view l, int line) {
    if (trimmed(l, kWhiteSpace).empty()) {
      return;
    }
    if (l.front() == '!') {
      header(trimmed(l, kWhiteSpace), line);
      return;
    }
    if (l.front() == '^') {
      endRecord();
      return;
    }
    if (section_ == Section::None) {
      throw BadInput("a QIF line before any !Type line", line);
    }
    if (section_ == Section::List) {
      return;
    }
    if (record_.empty) {
      record_.line = line;
      record_.empty = false;
    }
    field(l.front(), l.substr(1), line);
  }

  void header(std::string_view l, int line) {
    endRecord();
    const std::string lowered = lowerText(l);
    if (lowered == "!account") {
      section_ = Section::Account;
      return;
    }
    if (lowered.rfind("!option:", 0) == 0 || lowered.rfind("!clear:", 0) == 0) {
      return;
    }
    if (lowered.rfind("!type:", 0) != 0) {
      throw BadInput("unknown QIF header " + cited(l), line);
    }
    sawType_ = true;
    const std::string type(trimmed(std::string_view(lowered).substr(6), kWhiteSpace));
    if (isListType(type)) {
      section_ = Section::List;
      return;
    }
    if (!isBankType(type)) {
      throw BadInput("a QIF file of type " + printable(l.substr(6)) +
                         " is not a bank account's: import only !Type:Bank, Cash, Oth A "
                         "or Oth L",
                     line);
    }
    section_ = Section::Transactions;
  }

  void field(char code, std::string_view value, int line) {
    if (section_ == Section::Account) {
      switch (code) {
        case 'T':
          record_.accountType = std::string(trimmed(value, kWhiteSpace));
          break;
        case '$':
          record_.balance = std::string(trimmed(value, kWhiteSpace));
          break;
        case '/':
          record_.balanceDate = RawDate{std::string(trimmed(value, kWhiteSpace)), line};
          break;
        default:
          break;
      }
      return;
    }
    switch (code) {
      case 'D':
        record_.date = RawDate{std::string(trimmed(value, kWhiteSpace)), line};
        break;
      case 'T':
        record_.amount = std::string(trimmed(value, kWhiteSpace));
        break;
      case 'U':
        if (!record_.amount) {
          record_.amount = std::string(trimmed(value, kWhiteSpace));
        }
        break;
      case 'N':
        record_.number = std::string(trimmed(value, kWhiteSpace));
        break;
      case 'P':
        record_.payee = std::string(trimmed(value, kWhiteSpace));
        break;
      case 'M':
        record_.memo = std::string(trimmed(value, kWhiteSpace));
        break;
      case 'L':
        // The import may take it for the account; a split's S lines are not.
        record_.category = std::string(trimmed(value, kWhiteSpace));
        break;
      default:
        // Cleared status, address and splits: the register has no place for
        // them; the amount T is the whole transaction.
        break;
    }
  }

  void endRecord() {
    if (record_.empty) {
      return;
    }
    if (section_ == Section::Account) {
      const std::string type = lowerText(trimmed(record_.accountType, kWhiteSpace));
      if (!type.empty() && !isBankType(type)) {
        throw BadInput(
            "the QIF account is of type " + printable(record_.accountType) + ", not a bank account",
            record_.line);
      }
      lastAccount_ = record_;
      // The transactions that follow are another account's.
      accountHasTransactions_ = false;
    } else if (section_ == Section::Transactions) {
      if (!record_.date) {
        throw BadInput("a QIF transaction without a date (D line)", record_.line);
      }
      if (!record_.amount) {
        throw BadInput("a QIF transaction without an amount (T line)", record_.line);
      }
      if (!accountHasTransactions_ && ++accountsWithTransactions_ > 1) {
        throw BadInput(
            "the QIF file holds transactions of more than one account; export one at a time",
            record_.line);
      }
      if (!accountHasTransactions_) {
        account = lastAccount_;
      }
      accountHasTransactions_ = true;
      transactions.push_back(record_);
    }
    record_ = Record{};
  }

  std::string text_;
  Section section_ = Section::None;
  Record record_;
  std::optional<Record> lastAccount_;
  bool sawType_ = false;
  int accountsWithTransactions_ = 0;
  bool accountHasTransactions_ = false;
};

std::string amountOf(const std::string& text, int line) {
  const auto plain = plainAmount(text, DecimalMark::PointWithGroups);
  if (!plain) {
    throw BadInput("the amount " + cited(text) + " cannot be read", line);
  }
  return *plain;
}

}  // namespace

Statement readQif(std::string_view bytes, const std::string& dateFormat) {
  std::string_view body = bytes;
  if (body.substr(0, 3) == "\xEF\xBB\xBF") {
    body.remove_prefix(3);
  }
  QifParser parser(isUtf8(body) ? std::string(body) : windows1252ToUtf8(body));
  parser.run();

  std::vector<RawDate> raw;
  for (const Record& r : parser.transactions) {
    raw.push_back(*r.date);
  }
  const bool balanceDated =
      parser.account && parser.account->balance && parser.account->balanceDate;
  if (balanceDated) {
    raw.push_back(*parser.account->balanceDate);
  }
  std::vector<CivilDate> dates;
  if (!dateFormat.empty()) {
    dates = datesInFormat(raw, DateFormat::compile(dateFormat, DateSyntax::Option));
  } else if (!raw.empty()) {
    dates = resolveDates(raw);
  }

  Statement s;
  s.format = statement::Format::Qif;
  for (std::size_t i = 0; i < parser.transactions.size(); ++i) {
    const Record& r = parser.transactions[i];
    Transaction t;
    t.date = isoText(dates[i]);
    t.amount = amountOf(*r.amount, r.line);
    t.checkNumber = r.number;
    t.payee = r.payee;
    t.memo = r.memo;
    t.category = r.category;
    t.sourceLine = r.line;
    s.transactions.push_back(std::move(t));
  }
  if (balanceDated) {
    s.ledgerBalance = amountOf(*parser.account->balance, parser.account->line);
    s.balanceDate = isoText(dates.back());
  }
  return s;
}

}  // namespace meridux::importer
