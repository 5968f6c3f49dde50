// Applying CSV rules to the records of a statement, as hledger's CSV reader
// does: field assignments and if blocks give each record its hledger fields,
// those give a transaction with up to 99 postings, and the transactions are
// put in date order, balanced and their balance assignments worked out.
#include "books/statement/csv_transactions.h"

#include <algorithm>
#include <deque>
#include <map>
#include <set>
#include <unordered_map>

#include "books/bad_input.h"
#include "books/message_text.h"
#include "books/statement/csv_amount.h"
#include "books/statement/csv_records.h"
#include "books/statement/csv_rules.h"
#include "books/statement/csv_text.h"
#include "books/statement/statement_bounds.h"

namespace meridux::statement::csv {

namespace {

constexpr int kMaxPostings = 99;

bool isFieldNameChar(std::string_view text, std::size_t pos, std::size_t& length) {
  const char32_t c = codePointAt(text, pos, length);
  return c == '_' || c == '-' || isAlphaNumeric(c);
}

// The number, from 1, of the CSV field that %name or %N names; 0 for none.
std::size_t fieldNumber(const CsvRules& rules, std::string_view name) {
  std::size_t index = 0;
  if (std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    for (const char c : name) {
      index = std::min<std::size_t>(index * 10 + static_cast<std::size_t>(c - '0'), 1000000);
    }
    return index;
  }
  const std::string lower = toLower(name);
  const auto at = std::find(rules.fieldNames.begin(), rules.fieldNames.end(), lower);
  return at == rules.fieldNames.end() ? 0
                                      : static_cast<std::size_t>(at - rules.fieldNames.begin()) + 1;
}

// A piece of a template: text as written, or a %reference (its text) to
// the field of that number, which a record without the field shows as
// written.
struct TemplatePart {
  std::string text;
  std::size_t field = 0;  // 0 for text
};

// A template split into its pieces. A "%" that starts no reference leaves
// the whole template as written, as in hledger.
std::vector<TemplatePart> templateParts(const CsvRules& rules, std::string_view t) {
  std::vector<TemplatePart> parts;
  std::string text;
  std::size_t i = 0;
  while (i < t.size()) {
    if (t[i] != '%') {
      text += t[i++];
      continue;
    }
    std::size_t end = i + 1;
    std::size_t length = 0;
    while (end < t.size() && isFieldNameChar(t, end, length)) {
      end += length;
    }
    if (end == i + 1) {
      return {{std::string(t), 0}};
    }
    const std::string_view reference = t.substr(i, end - i);
    const std::size_t field = fieldNumber(rules, reference.substr(1));
    if (field == 0) {
      text += reference;
    } else {
      if (!text.empty()) {
        parts.push_back({std::move(text), 0});
        text.clear();
      }
      parts.push_back({std::string(reference), field});
    }
    i = end;
  }
  if (!text.empty()) {
    parts.push_back({std::move(text), 0});
  }
  return parts;
}

// What the rules say of every record, worked out once from them, as they
// do not change while their records are read: every assignment to each
// hledger field, in the order in which they override each other (the top
// level's as written, then the if blocks' in their order), with its value
// split into text and references; and the field that each matcher reads.
class AssignmentIndex {
 public:
  static constexpr std::size_t kTopLevel = static_cast<std::size_t>(-1);
  struct Place {
    std::size_t block;  // kTopLevel, or the if block that must hold
    const FieldAssignment* assignment;
    std::vector<TemplatePart> value;
  };
  using Places = std::vector<Place>;

  explicit AssignmentIndex(const CsvRules& rules) {
    for (const FieldAssignment& a : rules.assignments) {
      byField_[a.field].push_back({kTopLevel, &a, templateParts(rules, a.value)});
    }
    for (std::size_t b = 0; b < rules.blocks.size(); ++b) {
      for (const FieldAssignment& a : rules.blocks[b].assignments) {
        byField_[a.field].push_back({b, &a, templateParts(rules, a.value)});
      }
      std::vector<std::size_t>& fields = matcherFields_.emplace_back();
      for (const Matcher& m : rules.blocks[b].matchers) {
        fields.push_back(m.field ? fieldNumber(rules, *m.field) : 0);
      }
    }
  }

  const std::vector<Place>& of(std::string_view field) const {
    static const std::vector<Place> none;
    const auto at = byField_.find(field);
    return at == byField_.end() ? none : at->second;
  }

  // The field that matcher k of block b reads, when it names one.
  std::size_t matcherField(std::size_t b, std::size_t k) const { return matcherFields_[b][k]; }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const {
      return std::hash<std::string_view>{}(name);
    }
  };
  std::unordered_map<std::string, std::vector<Place>, Hash, std::equal_to<>> byField_;
  std::vector<std::vector<std::size_t>> matcherFields_;
};

// A record with the rules that hold for it.
class RecordView {
 public:
  RecordView(const CsvRules& rules, const AssignmentIndex& index, const CsvRecord& record)
      : rules_(rules), index_(index), record_(record), whole_(joinedFields(record)) {
    for (std::size_t b = 0; b < rules.blocks.size(); ++b) {
      active_.push_back(isActive(b));
    }
  }

  int line() const { return record_.line; }
  std::size_t fieldCount() const { return record_.fields.size(); }

  // The last assignment to a hledger field at the top level or in an if
  // block that holds, as written.
  const FieldAssignment* assignment(std::string_view field) const {
    return assignment(index_.of(field));
  }
  const FieldAssignment* assignment(const AssignmentIndex::Places& places) const {
    const AssignmentIndex::Place* p = place(places);
    return p == nullptr ? nullptr : p->assignment;
  }

  // A hledger field's value, %references replaced.
  std::optional<std::string> value(const AssignmentIndex::Places& places) const {
    const AssignmentIndex::Place* p = place(places);
    if (p == nullptr) {
      return std::nullopt;
    }
    std::string out;
    for (const TemplatePart& part : p->value) {
      if (const std::optional<std::string_view> f = csvField(part.field)) {
        out += *f;
      } else {
        out += part.text;
      }
    }
    return out;
  }

 private:
  const AssignmentIndex::Place* place(const AssignmentIndex::Places& places) const {
    for (auto p = places.rbegin(); p != places.rend(); ++p) {
      if (p->block == AssignmentIndex::kTopLevel || active_[p->block]) {
        return &*p;
      }
    }
    return nullptr;
  }

  // The field of that number without its outer blanks, or nothing when the
  // record has no such field.
  std::optional<std::string_view> csvField(std::size_t number) const {
    if (number == 0 || number > record_.fields.size()) {
      return std::nullopt;
    }
    return strip(record_.fields[number - 1]);
  }

  // What a record matcher sees: the fields joined by commas, unquoted.
  static std::string joinedFields(const CsvRecord& record) {
    std::string whole;
    for (std::size_t k = 0; k < record.fields.size(); ++k) {
      whole += (k > 0 ? "," : "") + record.fields[k];
    }
    return whole;
  }

  bool matches(std::size_t block, std::size_t k) const {
    const Matcher& m = rules_.blocks[block].matchers[k];
    if (!m.field) {
      return m.regex.matches(whole_);
    }
    if (const auto f = csvField(index_.matcherField(block, k))) {
      return m.regex.matches(*f);
    }
    return m.regex.matches("%" + *m.field);
  }

  // Matchers joined by "&" must all match; any such group will do.
  bool isActive(std::size_t block) const {
    const ConditionalBlock& b = rules_.blocks[block];
    return blockHolds(b, [&](const Matcher& m) {
      return matches(block, static_cast<std::size_t>(&m - b.matchers.data()));
    });
  }

  const CsvRules& rules_;
  const AssignmentIndex& index_;
  const CsvRecord& record_;
  FoldedText whole_;  // folded once for all the record matchers
  std::vector<bool> active_;
};

struct Posting {
  int number = 0;
  std::string account;
  std::optional<Amount> amount;
  std::optional<Amount> balance;
};

struct PendingTransaction {
  Transaction out;
  CivilDate day;
  std::vector<Posting> postings;
};

// The lines of a text without their outer blanks, the empty ones dropped,
// joined by a blank: a description or code on one line.
std::string singleLine(std::string_view text) {
  std::string out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    const std::string_view part = strip(text.substr(start, end - start));
    if (!part.empty()) {
      out += (out.empty() ? "" : " ") + std::string(part);
    }
    start = end + 1;
  }
  return out;
}

std::string unescapeNewlines(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The hledger fields that make one posting, each looked up in the index
// once for all the records: its amounts in the order in which they are
// read (the names without a number stand for posting 1 and, negated,
// posting 2), its currency, balance and account.
struct PostingFields {
  struct AmountField {
    std::string name;
    const AssignmentIndex::Places* places;
    bool numbered;
    bool out;
  };

  PostingFields(const AssignmentIndex& index, int n)
      : number(n),
        numberText(std::to_string(n)),
        currency(&index.of("currency" + numberText)),
        anyCurrency(&index.of("currency")),
        balance(&index.of("balance" + numberText)),
        anyBalance(n == 1 ? &index.of("balance") : nullptr),
        account(&index.of("account" + numberText)) {
    const auto add = [&](std::string name, bool numbered) {
      const bool out = name.ends_with("-out");
      const AssignmentIndex::Places* places = &index.of(name);
      amounts.push_back({std::move(name), places, numbered, out});
    };
    for (const char* suffix : {"", "-in", "-out"}) {
      add("amount" + numberText + suffix, true);
    }
    if (n <= 2) {
      for (const char* suffix : {"", "-in", "-out"}) {
        add(std::string("amount") + suffix, false);
      }
    }
  }

  int number;
  std::string numberText;
  std::vector<AmountField> amounts;
  const AssignmentIndex::Places* currency;     // currencyN
  const AssignmentIndex::Places* anyCurrency;  // currency
  const AssignmentIndex::Places* balance;      // balanceN
  const AssignmentIndex::Places* anyBalance;   // balance, for posting 1 only
  const AssignmentIndex::Places* account;
};

// The hledger fields that make a transaction, looked up once.
struct TransactionFields {
  TransactionFields(const AssignmentIndex& index, const std::set<int>& postingNumbers)
      : date(&index.of("date")),
        date2(&index.of("date2")),
        status(&index.of("status")),
        code(&index.of("code")),
        description(&index.of("description")),
        comment(&index.of("comment")),
        account2(&index.of("account2")) {
    for (const int n : postingNumbers) {
      postings.emplace_back(index, n);
    }
  }

  const AssignmentIndex::Places* date;
  const AssignmentIndex::Places* date2;
  const AssignmentIndex::Places* status;
  const AssignmentIndex::Places* code;
  const AssignmentIndex::Places* description;
  const AssignmentIndex::Places* comment;
  const AssignmentIndex::Places* account2;
  std::vector<PostingFields> postings;
};

class TransactionBuilder {
 public:
  TransactionBuilder(const CsvRules& rules, const RecordView& view) : rules_(rules), view_(view) {}

  PendingTransaction build(const TransactionFields& fields) {
    PendingTransaction t;
    t.out.sourceLine = view_.line();
    t.day = date("date", *fields.date);
    t.out.date = isoText(t.day);
    if (view_.assignment(*fields.date2) != nullptr) {
      date("date2", *fields.date2);
    }
    checkStatus(*fields.status);
    t.out.checkNumber = singleLine(view_.value(*fields.code).value_or(""));
    t.out.id = t.out.checkNumber;
    t.out.payee = singleLine(view_.value(*fields.description).value_or(""));
    t.out.memo = unescapeNewlines(view_.value(*fields.comment).value_or(""));
    t.out.account2 = std::string(strip(view_.value(*fields.account2).value_or("")));
    if (const FieldAssignment* a = view_.assignment(*fields.account2)) {
      t.out.account2File = a->place.file;
      t.out.account2Line = a->place.line;
    }
    for (const PostingFields& n : fields.postings) {
      if (auto p = posting(n)) {
        t.postings.push_back(std::move(*p));
      }
    }
    if (t.postings.empty() || t.postings.front().number != 1) {
      failHere("the rules give no posting to account1 (no account1, amount or balance)");
    }
    return t;
  }

 private:
  [[noreturn]] void failHere(std::string_view reason) const { failAtRecord(view_.line(), reason); }

  CivilDate date(std::string_view field, const AssignmentIndex::Places& places) const {
    const std::string value = view_.value(places).value_or("");
    const std::optional<CivilDate> day =
        rules_.dateFormat ? rules_.dateFormat->parse(value) : parseDefaultDate(value);
    if (!day) {
      const std::string how =
          rules_.dateFormat
              ? "with date-format " + rules_.dateFormatText
              : std::string("as YYYY-MM-DD, YYYY/MM/DD or YYYY.MM.DD (no date-format)");
      failHere("cannot read " + cited(value) + " as the " + std::string(field) + " " + how);
    }
    return *day;
  }

  void checkStatus(const AssignmentIndex::Places& places) const {
    if (const auto status = view_.value(places)) {
      const std::string_view s = std::string_view(*status).substr(skipSpaces(*status, 0));
      if (!s.empty() && s != "*" && s != "!") {
        failHere("the status is " + cited(*status) + ", not *, ! or empty");
      }
    }
  }

  Amount amountOf(std::string_view field,
                  const std::string& currency,
                  std::string_view text) const {
    const AmountReading r = readAmount(currency + simplifySign(text), rules_.decimalMark);
    if (!r.amount) {
      failHere("cannot read " + cited(text) + " (" + std::string(field) +
               ") as an amount: " + r.error);
    }
    return *r.amount;
  }

  std::optional<Amount> postingAmount(const PostingFields& fields,
                                      const std::string& currency) const {
    struct Assigned {
      const PostingFields::AmountField* field;
      Amount amount;
    };
    std::vector<Assigned> assigned;
    for (const PostingFields::AmountField& field : fields.amounts) {
      const auto v = view_.value(*field.places);
      if (!v || strip(*v).empty()) {
        continue;
      }
      Amount a = amountOf(field.name, currency, strip(*v));
      if (!field.numbered && fields.number == 2) {
        a.quantity = -a.quantity;
      }
      assigned.push_back({&field, a});
    }
    const auto numbered = [](const Assigned& a) { return a.field->numbered; };
    if (std::any_of(assigned.begin(), assigned.end(), numbered)) {
      std::erase_if(assigned, [&](const Assigned& a) { return !numbered(a); });
    }
    std::vector<Assigned> nonZero;
    std::copy_if(assigned.begin(), assigned.end(), std::back_inserter(nonZero),
                 [](const Assigned& a) { return !a.amount.quantity.isZero(); });
    if (nonZero.empty() && !assigned.empty()) {
      nonZero.push_back(assigned.front());
    }
    if (nonZero.empty()) {
      return std::nullopt;
    }
    if (nonZero.size() > 1) {
      std::string which;
      for (const Assigned& a : nonZero) {
        which += (which.empty() ? "" : ", ") + a.field->name;
      }
      failHere("more than one amount for posting " + fields.numberText + " (" + which + ")");
    }
    Amount a = nonZero.front().amount;
    if (nonZero.front().field->out) {
      a.quantity = -a.quantity;
    }
    return a;
  }

  std::optional<Posting> posting(const PostingFields& fields) const {
    const std::string& number = fields.numberText;
    std::string currency;
    if (const auto c = view_.value(*fields.currency)) {
      currency = *c;
    } else if (const auto c2 = view_.value(*fields.anyCurrency)) {
      currency = *c2;
    }
    Posting p;
    p.number = fields.number;
    p.amount = postingAmount(fields, currency);
    std::optional<std::string> balance = view_.value(*fields.balance);
    if (!balance && fields.anyBalance != nullptr) {
      balance = view_.value(*fields.anyBalance);
    }
    if (balance && !strip(*balance).empty()) {
      p.balance = amountOf("balance" + number, currency, strip(*balance));
    }
    const auto account = view_.value(*fields.account);
    if (account) {
      p.account = std::string(strip(*account));
      if (p.account.empty()) {
        return std::nullopt;
      }
      const char first = p.account.front();
      const char last = p.account.back();
      if ((first == '(' && last == ')') || (first == '[' && last == ']')) {
        failHere("account" + number + " " + cited(p.account) +
                 " is a virtual posting, which is not supported");
      }
    } else if (!p.amount && !p.balance) {
      return std::nullopt;
    } else {
      const bool negative = p.amount && p.amount->quantity.isNegative();
      p.account = negative ? "income:unknown" : "expenses:unknown";
    }
    return p;
  }

  const CsvRules& rules_;
  const RecordView& view_;
};

// Which postings the rules can make: 1 and 2 always, others when named.
std::set<int> postingNumbers(const CsvRules& rules) {
  std::set<int> numbers = {1, 2};
  const auto note = [&](const FieldAssignment& a) {
    const auto digit = a.field.find_first_of("0123456789");
    if (digit != std::string::npos) {
      numbers.insert(std::stoi(a.field.substr(digit)));
    }
  };
  std::for_each(rules.assignments.begin(), rules.assignments.end(), note);
  for (const ConditionalBlock& b : rules.blocks) {
    std::for_each(b.assignments.begin(), b.assignments.end(), note);
  }
  std::erase_if(numbers, [](int n) { return n < 1 || n > kMaxPostings; });
  return numbers;
}

std::string amountText(const MixedAmount& m) {
  std::string out;
  for (const Amount& a : m) {
    out += (out.empty() ? "" : ", ") + a.commodity + a.quantityText();
  }
  return out.empty() ? "0" : out;
}

// Running balances of the accounts, as hledger keeps them for balance
// assignments.
class Balancer {
 public:
  explicit Balancer(std::string balanceType) : balanceType_(std::move(balanceType)) {}

  void balance(PendingTransaction& t) {
    Posting* missing = nullptr;
    for (Posting& p : t.postings) {
      if (!p.amount && p.balance) {
        p.amount = assigned(t, p);
      }
      if (p.amount) {
        add(t, p.account, *p.amount);
      } else if (missing != nullptr) {
        failAtRecord(t.out.sourceLine, "more than one posting without an amount (postings " +
                                           std::to_string(missing->number) + " and " +
                                           std::to_string(p.number) + ")");
      } else {
        missing = &p;
      }
    }
    MixedAmount sum;
    for (const Posting& p : t.postings) {
      if (p.amount && !addAmount(sum, *p.amount)) {
        tooLarge(t);
      }
    }
    if (missing != nullptr) {
      missing->amount = inferred(t, *missing, sum);
      add(t, missing->account, *missing->amount);
    } else if (!balances(sum)) {
      failAtRecord(t.out.sourceLine,
                   "the postings do not balance: they add up to " + amountText(sum));
    }
    t.out.amount = t.postings.front().amount->quantityText();
  }

 private:
  [[noreturn]] static void tooLarge(const PendingTransaction& t) {
    failAtRecord(t.out.sourceLine, "amounts too large to add up exactly (18 digits)");
  }

  // As hledger balances a transaction: to zero in each commodity, or in
  // two commodities whose sums have opposite signs, one then taken as the
  // price of the other.
  static bool balances(const MixedAmount& sum) {
    std::vector<bool> negative;
    for (const Amount& a : sum) {
      if (!a.quantity.isZero()) {
        negative.push_back(a.quantity.isNegative());
      }
    }
    return negative.empty() || (negative.size() == 2 && negative[0] != negative[1]);
  }

  // The posting that balances the others.
  static Amount inferred(const PendingTransaction& t, const Posting& p, const MixedAmount& sum) {
    std::vector<Amount> nonZero;
    std::copy_if(sum.begin(), sum.end(), std::back_inserter(nonZero),
                 [](const Amount& a) { return !a.quantity.isZero(); });
    if (nonZero.size() > 1) {
      if (p.number == 1) {
        failAtRecord(t.out.sourceLine,
                     "the amount of posting 1 would be in several commodities: " + amountText(sum));
      }
      return Amount{};  // only posting 1 matters; the others need no single amount
    }
    if (nonZero.empty()) {
      return sum.empty() ? Amount{} : Amount{"", Decimal(), sum.front().places};
    }
    Amount a = nonZero.front();
    a.quantity = -a.quantity;
    return a;
  }

  // balance - the account's balance so far, in the balance's commodity.
  Amount assigned(const PendingTransaction& t, const Posting& p) {
    const bool withSubaccounts = balanceType_.ends_with("*");
    const bool allCommodities = balanceType_.starts_with("==");
    Amount held{p.balance->commodity, Decimal(), 0};
    for (const auto& [account, amounts] : running_) {
      if (account != p.account && !(withSubaccounts && account.starts_with(p.account + ":"))) {
        continue;
      }
      for (const Amount& a : amounts) {
        if (a.commodity == p.balance->commodity) {
          if (!addWithinLimit(held, a)) {
            tooLarge(t);
          }
        } else if (allCommodities && !a.quantity.isZero()) {
          failAtRecord(t.out.sourceLine,
                       "a balance assignment in several commodities is not supported");
        }
      }
    }
    Amount a = *p.balance;
    held.quantity = -held.quantity;
    if (!addWithinLimit(a, held)) {
      tooLarge(t);
    }
    return a;
  }

  void add(const PendingTransaction& t, const std::string& account, const Amount& a) {
    if (!addAmount(running_[account], a)) {
      tooLarge(t);
    }
  }

  std::string balanceType_;
  std::map<std::string, MixedAmount> running_;
};

char separatorFor(const CsvRules& rules, const std::string& csvName) {
  if (rules.separator) {
    return *rules.separator;
  }
  const auto dot = csvName.find_last_of("./");
  const std::string extension =
      dot != std::string::npos && csvName[dot] == '.' ? toLower(csvName.substr(dot + 1)) : "";
  return extension == "ssv" ? ';' : extension == "tsv" ? '\t' : ',';
}

// Refused before any rule's pattern sees the record: glibc's regexec takes
// time that grows with the square of the text.
void checkFieldLengths(const CsvRules& rules, const CsvRecord& record) {
  std::size_t whole = 0;
  for (std::size_t k = 0; k < record.fields.size(); ++k) {
    const std::size_t bytes = record.fields[k].size();
    whole += bytes + 1;
    if (bytes > kMaxFieldBytes) {
      checkFieldLength(k < rules.fieldNames.size() && !rules.fieldNames[k].empty()
                           ? "field " + std::to_string(k + 1) + " (" + rules.fieldNames[k] + ")"
                           : "field " + std::to_string(k + 1),
                       bytes, record.line);
    }
  }
  if (whole > kMaxRecordBytes) {
    throw BadInput("the record is " + std::to_string(whole) + " bytes long, longer than any " +
                       "bank's line (" + std::to_string(kMaxRecordBytes) + " at most)",
                   record.line);
  }
}

// Records after the header lines and the records the if blocks skip, each
// with the blocks that hold for it; kept holds the records they view. Only
// those are held, and no more of them than a register takes.
std::vector<RecordView> wantedRecords(const CsvRules& rules,
                                      const AssignmentIndex& index,
                                      CsvRecordReader& reader,
                                      std::deque<CsvRecord>& kept) {
  const auto header = static_cast<std::size_t>(rules.skipLines.value_or(0));
  std::vector<RecordView> views;
  std::size_t toSkip = header;
  const AssignmentIndex::Places& end = index.of("end");
  const AssignmentIndex::Places& skipPlaces = index.of("skip");
  CsvRecord record;
  while (reader.next(record)) {
    if (toSkip > 0) {
      --toSkip;
      continue;
    }
    checkFieldLengths(rules, record);
    kept.push_back(std::move(record));
    RecordView view(rules, index, kept.back());
    if (view.assignment(end) != nullptr) {
      break;
    }
    if (const FieldAssignment* skip = view.assignment(skipPlaces)) {
      const std::string_view count = strip(skip->value);
      if (!std::all_of(count.begin(), count.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
          count.size() > 6) {
        failInRules(skip->place.file, skip->place.line,
                    "skip takes a number of records, not " + cited(skip->value));
      }
      const std::size_t n = count.empty() ? 1 : std::stoul(std::string(count));
      toSkip = std::max<std::size_t>(n, 1) - 1;
      kept.pop_back();
      continue;
    }
    checkTransactionCount(views.size() + 1, view.line());
    views.push_back(std::move(view));
  }
  for (const RecordView& r : views) {
    if (r.fieldCount() < 2) {
      failAtRecord(r.line(), "a record of one field (is the separator right?)");
    }
  }
  return views;
}

// hledger's order: oldest first; the records are reversed first when the
// file is newest first (by the rule, or when its first date is later than
// its last), so that records of one day keep the order they happened in.
void putInOrder(std::vector<PendingTransaction>& ts, bool newestFirst) {
  // The first date and the last date to appear that had not appeared before.
  std::set<CivilDate> seen;
  std::optional<CivilDate> lastNew;
  for (const PendingTransaction& t : ts) {
    if (seen.insert(t.day).second) {
      lastNew = t.day;
    }
  }
  if (newestFirst || (seen.size() > 1 && ts.front().day > *lastNew)) {
    std::reverse(ts.begin(), ts.end());
  }
  const auto earlier = [](const PendingTransaction& a, const PendingTransaction& b) {
    return a.day < b.day;
  };
  // A statement is mostly in order already, and a stable sort leaves it so.
  if (!std::is_sorted(ts.begin(), ts.end(), earlier)) {
    std::stable_sort(ts.begin(), ts.end(), earlier);
  }
}

}  // namespace

Statement applyCsvRules(const CsvRules& rules,
                        std::string_view csvText,
                        const std::string& csvName) {
  CsvRecordReader reader(csvText, separatorFor(rules, csvName));
  std::deque<CsvRecord> records;
  const AssignmentIndex index(rules);
  const std::vector<RecordView> views = wantedRecords(rules, index, reader, records);
  const TransactionFields fields(index, postingNumbers(rules));
  std::vector<PendingTransaction> pending;
  pending.reserve(views.size());
  for (const RecordView& view : views) {
    pending.push_back(TransactionBuilder(rules, view).build(fields));
  }
  putInOrder(pending, rules.newestFirst);
  Balancer balancer(rules.balanceType);
  Statement statement;
  statement.format = Format::Csv;
  statement.transactions.reserve(pending.size());
  for (PendingTransaction& t : pending) {
    balancer.balance(t);
    statement.transactions.push_back(std::move(t.out));
  }
  if (!pending.empty() && pending.back().postings.front().balance) {
    statement.ledgerBalance = pending.back().postings.front().balance->quantityText();
    statement.balanceDate = statement.transactions.back().date;
  }
  return statement;
}

}  // namespace meridux::statement::csv

namespace meridux::importer {

statement::Statement readCsvStatement(Disk& disk,
                                      std::string_view csvText,
                                      const std::string& csvPath,
                                      const std::string& rulesPath) {
  using namespace statement::csv;
  if (rulesPath.empty()) {
    // No file is looked for under another name: the rules are the one file
    // the command is given.
    throw BadInput(
        "a CSV statement is read with a rules file, and none was given: name it with "
        "--rules FILE.rules");
  }
  return applyCsvRules(readCsvRules(disk, rulesPath), csvText, csvPath);
}

}  // namespace meridux::importer
