/*
 * Works on a statement's raw text before libofx parses it: converts a Latin encoding, escapes
 * stray ampersands, scans the tags and turns PAYEE aggregates into NAME elements. The Scanner goes
 * through the text once, tracking the line, the statement number and the open element, and records
 * values along with byte offsets. withPayeeNames cuts by those offsets, so it must be given the
 * same text that scanOfx read. Escaping and the payee rewrite keep the number of line breaks, so
 * recorded line numbers still hold afterwards.
 */
#include "books/statement/ofx_text.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "books/bad_input.h"
#include "books/statement/statement_bounds.h"
#include "books/text_convert.h"

namespace meridux::importer {

namespace {

constexpr std::array<std::string_view, 5> kEntities = {"amp;", "lt;", "gt;", "quot;", "apos;"};

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Takes the text after the ampersand. In "#xE9;" the digits start at index 2 and the semicolon
// stands at 4, so it is a reference; "#;" and "#x;" have no digit and are not.
bool isNumericReference(std::string_view after) {
  if (after.empty() || after[0] != '#') {
    return false;
  }
  std::size_t i = 1;
  const bool hex = i < after.size() && (after[i] == 'x' || after[i] == 'X');
  i += hex ? 1 : 0;
  const std::size_t first = i;
  while (i < after.size() && (hex ? std::isxdigit(static_cast<unsigned char>(after[i]))
                                  : std::isdigit(static_cast<unsigned char>(after[i])))) {
    ++i;
  }
  return i > first && i < after.size() && after[i] == ';';
}

bool isStatementTag(std::string_view tag) {
  return tag == "STMTRS" || tag == "CCSTMTRS" || tag == "INVSTMTRS";
}

// Walks the tags in order, keeping the line count.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  // Each branch that does not throw moves at_ past the bracket it found, so the loop ends. The
  // comment test must come before the one for other declarations, because both begin with the same
  // two characters. The result is moved out, so a Scanner serves one run.
  RawStatement run() {
    while (at_ < text_.size()) {
      const auto open = text_.find('<', at_);
      if (open == std::string_view::npos) {
        break;
      }
      advanceTo(open);
      const std::string_view rest = text_.substr(open);
      if (startsWith(rest, "<!--")) {
        skipPast("-->");
      } else if (startsWith(rest, "<!")) {
        // A DOCTYPE, an ENTITY or a marked section would have the parser
        // read the files it names or expand entities without end.
        throw BadInput("a markup declaration (" + printable(rest.substr(0, 10)) +
                           "...): a bank statement needs none, and it can name other files",
                       line_);
      } else if (startsWith(rest, "<?")) {
        skipPast(">");
      } else {
        tag();
      }
    }
    return std::move(out_);
  }

 private:
  // The other methods move at_ through here, which keeps line_ equal to 1 plus the line breaks
  // before at_.
  void advanceTo(std::size_t to) {
    for (; at_ < to; ++at_) {
      line_ += text_[at_] == '\n' ? 1 : 0;
    }
  }

  void skipPast(std::string_view end) {
    const auto found = text_.find(end, at_);
    advanceTo(found == std::string_view::npos ? text_.size() : found + end.size());
  }

  void tag() {
    const auto close = text_.find('>', at_);
    if (close == std::string_view::npos) {
      advanceTo(text_.size());
      return;
    }
    // Line and offset are taken before advanceTo moves past the tag. The value is then read ahead
    // without moving at_, so run finds the next tag itself: TRNAMT followed by -200.00, a line
    // break and a FITID tag gives the value "-200.00".
    const int tagLine = line_;
    const std::size_t begin = at_;
    std::string_view name = text_.substr(at_ + 1, close - at_ - 1);
    statement::checkFieldLength("a tag", name.size(), tagLine);
    advanceTo(close + 1);
    const bool end = !name.empty() && name.front() == '/';
    if (end) {
      name.remove_prefix(1);
    }
    const std::string tagName = upperText(trimmed(name, kWhiteSpace));
    // An element's value: the text up to the next tag or comment.
    const auto next = text_.find('<', at_);
    const std::string_view raw =
        text_.substr(at_, next == std::string_view::npos ? std::string_view::npos : next - at_);
    statement::checkFieldLength(end ? "the text after </" + tagName + ">" : tagName, raw.size(),
                                tagLine);
    const std::string value(trimmed(raw, kWhiteSpace));
    if (end) {
      endTag(tagName, close + 1);
    } else {
      startTag(tagName, value, tagLine, begin);
    }
  }

  void startTag(const std::string& name, const std::string& value, int line, std::size_t begin) {
    if (isStatementTag(name)) {
      // Bank, card and investment statements share one count, so a transaction or balance under
      // the second statement carries 2, and one before any statement carries 0.
      ++statement_;
    } else if (name == "STMTTRN") {
      statement::checkTransactionCount(out_.transactions.size() + 1, line);
      out_.transactions.push_back(RawTransaction{});
      out_.transactions.back().line = line;
      out_.transactions.back().statement = statement_;
      inTransaction_ = true;
    } else if (name == "LEDGERBAL") {
      out_.ledgerBalances.push_back(RawBalance{});
      out_.ledgerBalances.back().statement = statement_;
      inBalance_ = true;
    } else if (inTransaction_) {
      RawTransaction& t = out_.transactions.back();
      if (name == "DTPOSTED") {
        t.datePosted = value;
      } else if (name == "TRNAMT") {
        t.amount = value;
      } else if (name == "FITID") {
        t.fitId = value;
      } else if (name == "PAYEE") {
        t.payeeBegin = begin;
        inPayee_ = true;
      } else if (name == "NAME" && inPayee_) {
        // The first non-empty name in the aggregate stays, whereas a repeated DTPOSTED, TRNAMT or
        // FITID overwrites the earlier value.
        t.payeeName = t.payeeName.empty() ? value : t.payeeName;
      } else if (name == "NAME") {
        // An empty NAME sets this too. NAME may stand before or after PAYEE, so the choice between
        // them waits for withPayeeNames.
        t.hasName = true;
      }
    } else if (inBalance_) {
      RawBalance& b = out_.ledgerBalances.back();
      if (name == "BALAMT") {
        b.amount = value;
      } else if (name == "DTASOF") {
        b.asOf = value;
      }
    }
  }

  void endTag(const std::string& name, std::size_t end) {
    if (name == "STMTTRN") {
      // Ending the transaction also ends a PAYEE left open, so that the next transaction's own
      // NAME is not taken for a payee's.
      inTransaction_ = false;
      inPayee_ = false;
    } else if (inPayee_ && name == "NAME") {
      out_.transactions.back().payeeNameClosed = true;
    } else if (inPayee_ && name == "PAYEE") {
      out_.transactions.back().payeeEnd = end;
      inPayee_ = false;
    } else if (name == "LEDGERBAL") {
      inBalance_ = false;
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
  int line_ = 1;
  int statement_ = 0;
  // The flags are set after the matching element has been pushed, which is what makes back() on
  // the lists valid in startTag and endTag.
  bool inTransaction_ = false;
  bool inBalance_ = false;
  bool inPayee_ = false;
  RawStatement out_;
};

}  // namespace

// "AT&T" becomes "AT&amp;T", while "K&amp;L" stays as it is, so a second run changes nothing. An
// entity name outside kEntities, such as "&nbsp;", has its ampersand escaped.
std::string escapeBareAmpersands(std::string_view ofx) {
  std::string out;
  out.reserve(ofx.size());
  for (std::size_t i = 0; i < ofx.size(); ++i) {
    if (ofx[i] != '&') {
      out += ofx[i];
      continue;
    }
    const std::string_view after = ofx.substr(i + 1);
    bool known = isNumericReference(after);
    for (const std::string_view entity : kEntities) {
      known = known || startsWith(after, entity);
    }
    out += known ? "&" : "&amp;";
  }
  return out;
}

namespace {

// Where a 2.x statement's XML declaration names its encoding: the value
// between the quotes (size 0 when it names none). nullopt for a text that
// does not begin with a declaration.
struct XmlEncoding {
  std::size_t at = 0;
  std::size_t size = 0;
};

std::optional<XmlEncoding> xmlEncoding(std::string_view ofx) {
  std::size_t at = startsWith(ofx, "\xEF\xBB\xBF") ? 3 : 0;
  at = std::min(ofx.find_first_not_of(kWhiteSpace, at), ofx.size());
  if (!startsWith(ofx.substr(at), "<?xml")) {
    return std::nullopt;
  }
  // The copy starts at 0 rather than at the declaration, so that positions found in it are also
  // positions in ofx.
  const std::string declaration = upperText(ofx.substr(0, ofx.find("?>", at)));
  auto name = declaration.find("ENCODING", at);
  if (name == std::string::npos) {
    return XmlEncoding{};
  }
  name = declaration.find_first_not_of(kWhiteSpace, name + 8);
  if (name == std::string::npos || declaration[name] != '=') {
    return XmlEncoding{};
  }
  const auto quote = declaration.find_first_not_of(kWhiteSpace, name + 1);
  if (quote == std::string::npos || (declaration[quote] != '"' && declaration[quote] != '\'')) {
    return XmlEncoding{};
  }
  const auto end = declaration.find(declaration[quote], quote + 1);
  if (end == std::string::npos) {
    return XmlEncoding{};
  }
  // When "encoding" starts at 6 and its value UTF-8 is quoted right after the equals sign, the
  // quotes stand at 15 and 21, which gives at 16 and size 5.
  return XmlEncoding{quote + 1, end - quote - 1};
}

}  // namespace

bool declaresUtf8(std::string_view ofx) {
  const std::string head = upperText(ofx.substr(0, std::min(ofx.find('<'), ofx.size())));
  if (const auto at = head.find("ENCODING:"); at != std::string::npos) {
    const std::string_view rest = std::string_view(head).substr(at + 9);
    const std::string_view value = trimmed(rest.substr(0, rest.find('\n')), kWhiteSpace);
    return value == "UTF-8" || value == "UTF8";
  }
  const std::optional<XmlEncoding> encoding = xmlEncoding(ofx);
  if (!encoding) {
    return false;
  }
  const std::string value = upperText(ofx.substr(encoding->at, encoding->size));
  // A declaration that names no encoding means UTF-8, the XML default. A text relabelled by
  // withDeclaredEncodingAsUtf8 also gives true here.
  return value.empty() || value == "UTF-8" || value == "UTF8";
}

std::string withDeclaredEncodingAsUtf8(std::string_view ofx) {
  const std::optional<XmlEncoding> encoding = xmlEncoding(ofx);
  // A byte order mark outweighs the label: the bytes are UTF-8 already, and converting them again
  // would garble the text.
  if (!encoding || startsWith(ofx, "\xEF\xBB\xBF")) {
    return std::string(ofx);
  }
  const std::string value = upperText(ofx.substr(encoding->at, encoding->size));
  // A file that says ISO-8859-1 is read as Windows-1252: the two differ only
  // in 0x80-0x9F, control codes in ISO-8859-1 that no bank's text holds and
  // the quotes, dashes and euro sign of Windows-1252 that files so labelled
  // often do hold (web browsers read the label the same way).
  static constexpr std::array<std::string_view, 7> kLatin = {
      "ISO-8859-1", "ISO8859-1", "ISO_8859-1", "LATIN1", "LATIN-1", "WINDOWS-1252", "CP1252"};
  if (std::find(kLatin.begin(), kLatin.end(), value) == kLatin.end()) {
    return std::string(ofx);
  }
  std::string declared(ofx);
  // The label is replaced before the conversion, while the offsets still fit the bytes. Label and
  // bytes have to change together, or the parser would decode the text by the wrong encoding.
  declared.replace(encoding->at, encoding->size, "UTF-8");
  return windows1252ToUtf8(declared);
}

std::string withPayeeNames(std::string_view ofx, const RawStatement& raw) {
  std::string out;
  // This is the first byte of ofx not yet written out. The transactions come in text order, so it
  // moves forward from one aggregate to the next.
  std::size_t copied = 0;
  for (const RawTransaction& t : raw.transactions) {
    if (t.payeeEnd <= t.payeeBegin) {
      continue;
    }
    const std::string_view aggregate = ofx.substr(t.payeeBegin, t.payeeEnd - t.payeeBegin);
    // A transaction may have a NAME or a PAYEE; libofx reads neither when
    // it has both, so its own name stands alone.
    std::string name;
    if (!t.hasName && !t.payeeName.empty()) {
      name = "<NAME>" + t.payeeName + (t.payeeNameClosed ? "</NAME>" : "");
    }
    // The name is part of the aggregate: what it loses of the aggregate's
    // lines follows it.
    const auto lines = std::count(aggregate.begin(), aggregate.end(), '\n') -
                       std::count(name.begin(), name.end(), '\n');
    // A PAYEE spread over five lines has four line breaks; a name without any gets four after it,
    // so later transactions keep their lines. The difference cannot be negative, since the name's
    // text was taken from inside the aggregate.
    name.append(static_cast<std::size_t>(lines), '\n');
    out.append(ofx.substr(copied, t.payeeBegin - copied));
    out += name;
    copied = t.payeeEnd;
  }
  out.append(ofx.substr(copied));
  return out;
}

RawStatement scanOfx(std::string_view ofx) {
  return Scanner(ofx).run();
}

}  // namespace meridux::importer
