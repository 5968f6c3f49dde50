#include "tools/export/csv.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "books/cp437_utf8.h"
#include "tools/export/amounts.h"
#include "tools/export/entry_columns.h"

namespace meridux::exporter {

namespace {

std::string singleText(float value) {
  char buffer[128];
  const auto done = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return std::string(buffer, done.ptr);
}

// A spreadsheet runs a cell that begins with one of these as a formula.
bool beginsLikeAFormula(std::string_view text) {
  return !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

// A plain decimal number such as "-12.50" or "+1E3", which a spreadsheet
// reads as a number and never runs.
bool isPlainNumber(std::string_view text) {
  std::size_t i = 0;
  auto digits = [&] {
    const std::size_t from = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      ++i;
    }
    return i - from;
  };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    ++i;
  }
  std::size_t mantissa = digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) {
    return false;
  }
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
      ++i;
    }
    if (digits() == 0) {
      return false;
    }
  }
  return i == text.size();
}

// A text the spreadsheet would run gets a leading single quote, which makes
// it a text: a register file may come from anywhere, and its names must not
// run on the user's machine. Numbers, where the column may hold them, stay
// as they are.
std::string asText(std::string utf8, bool numbersStay) {
  if (beginsLikeAFormula(utf8) && !(numbersStay && isPlainNumber(utf8))) {
    utf8.insert(0, 1, '\'');
  }
  return utf8;
}

}  // namespace

std::string csvField(std::string_view utf8) {
  const bool quote = utf8.find_first_of(",\"\r\n") != std::string_view::npos ||
                     (!utf8.empty() && (utf8.front() == ' ' || utf8.back() == ' '));
  if (!quote) {
    return std::string(utf8);
  }
  std::string out = "\"";
  for (const char c : utf8) {
    if (c == '"') {
      out += '"';
    }
    out += c;
  }
  out += '"';
  return out;
}

std::string csvTextField(std::string_view utf8) {
  return csvField(asText(std::string(utf8), false));
}

ExportOutput writeCsv(const Register& reg, std::optional<int> year) {
  return writeCsv(reg, std::vector<std::optional<int>>(static_cast<std::size_t>(reg.count), year));
}

ExportOutput writeCsv(const Register& reg, const std::vector<std::optional<int>>& years) {
  return writeCsv(reg, years, {}, true);
}

ExportOutput writeCsv(const Register& reg,
                      const std::vector<std::optional<int>>& years,
                      const std::vector<std::string>& leftOut,
                      bool heading) {
  ExportOutput out;
  std::string& t = out.text;
  if (heading) {
    t += kCsvHeader;
    t += "\r\n";
  }
  const std::vector<std::string> dates = journalDates(reg, years);
  const bool anyYearMissing = std::find(years.begin(), years.end(), std::nullopt) != years.end();
  int overflows = 0;
  for (int i = 1; i <= reg.count; ++i) {
    const auto at = static_cast<std::size_t>(i - 1);
    if (at < leftOut.size() && !leftOut[at].empty()) {
      continue;
    }
    const EntryRecord& record = reg.record(i);
    const EntryColumns c = entryColumns(record);
    const AmountReading amount = readAmount(record);
    t += std::to_string(i);
    // Free text may stand in any column; only those that can hold a number keep one.
    const std::pair<const std::string*, bool> fields[] = {
        {&c.date, true},     {&c.itemNumber, true},  {&c.name, false},
        {&c.account, false}, {&c.subaccount, false}, {&c.amountText, true},
    };
    for (const auto& [field, numbersStay] : fields) {
      t += ',';
      t += csvField(asText(toUtf8(*field), numbersStay));
    }
    t += ',';
    if (amount.problem == AmountReading::Problem::Overflow) {
      ++overflows;
    } else {
      t += singleText(amount.single);
    }
    t += ',';
    if (const auto signedAmount = checkingAmount(record)) {
      t += signedAmount->toString(2);
    }
    t += ',';
    t += dates[static_cast<std::size_t>(i - 1)];
    t += "\r\n";
  }
  if (anyYearMissing) {
    out.warnings.push_back("no year known (give one with --year): iso_date left empty");
  }
  if (overflows > 0) {
    out.warnings.push_back("amounts the program cannot hold (Overflow), left empty: " +
                           entryCount(overflows));
  }
  return out;
}

}  // namespace meridux::exporter
