/*
 * Turns import records into tab-separated lines and back, and decides whether two records are the
 * same transaction. Writing escapes each field, so that a tab or line end inside it cannot break
 * the line apart; reading first splits on the real tabs and then undoes the escapes. That order
 * must hold, or an unescaped tab would be taken for a separator.
 */
#include "books/imported_file.h"

#include <stdexcept>

#include "books/decimal.h"
#include "datafile/data_file.h"

namespace meridux {

namespace {

// The leading "#" makes the parser skip this line.
constexpr std::string_view kHeading =
    "# meridux-import: statement transactions already in the register\n";

// A field holds no tab or line end: those, and the backslash, are escaped.
std::string escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string unescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A backslash that ends the text has nothing to escape and stays as it is.
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char next = text[++i];
    // Any other escaped character stands for itself, which also covers the doubled backslash.
    out += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
  }
  return out;
}

// The views point into the line, so its bytes must outlive them. Empty fields are kept: "a\t"
// gives "a" and "".
std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (;;) {
    const auto tab = line.find('\t', start);
    out.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
    if (tab == std::string_view::npos) {
      return out;
    }
    start = tab + 1;
  }
}

}  // namespace

bool ImportedRecord::sameTransaction(const ImportedRecord& other) const {
  // The id and the day first: the amounts are read only for a record that
  // could be the same.
  if (id != other.id || date != other.date) {
    return false;
  }
  Decimal a;
  Decimal b;
  // Amounts are compared as numbers when both can be read, else as text. The check number plays no
  // part.
  return Decimal::parse(amount, a) && Decimal::parse(other.amount, b) ? a == b
                                                                      : amount == other.amount;
}

std::vector<ImportedRecord> parseImportedFile(std::string_view bytes) {
  std::vector<ImportedRecord> records;
  std::size_t start = 0;
  int line = 0;
  while (start < bytes.size()) {
    auto end = bytes.find('\n', start);
    if (end == std::string_view::npos) {
      end = bytes.size();
    }
    // Blank and comment lines are counted too, so that the number in the error fits the file.
    ++line;
    const std::string_view l = bytes.substr(start, end - start);
    start = end + 1;
    if (l.empty() || l.front() == '#') {
      continue;
    }
    const auto f = fields(l);
    // Only the check number, f[2], may be empty.
    if (f.size() != 4 || f[0].empty() || f[1].empty() || f[3].empty()) {
      throw std::runtime_error("line " + std::to_string(line) + " cannot be read");
    }
    records.push_back(
        ImportedRecord{unescaped(f[0]), unescaped(f[1]), unescaped(f[2]), unescaped(f[3])});
  }
  return records;
}

std::string importedFileHeading() {
  return std::string(kHeading);
}

// Every line ends in a line feed, so that more lines can be appended directly.
std::string importedLines(const std::vector<ImportedRecord>& records) {
  std::string out;
  for (const ImportedRecord& r : records) {
    out += escaped(r.date) + '\t' + escaped(r.amount) + '\t' + escaped(r.checkNumber) + '\t' +
           escaped(r.id) + '\n';
  }
  return out;
}

std::string importedFilePath(std::string_view registerPath) {
  return sideFilePath(registerPath, ".IMP");
}

}  // namespace meridux
