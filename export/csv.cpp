/*
 * Builds a CSV table in memory, a header row and then one row per register entry, with CR LF line
 * ends. Texts are converted to UTF-8 and then quoted where needed; amounts and dates go in as they
 * are. An amount that overflows leaves its field empty and is counted for one warning after the
 * loop.
 */
#include "export/csv.h"

#include <charconv>

#include "export/amounts.h"
#include "export/cp437_utf8.h"
#include "export/entry_columns.h"

namespace meridux::exporter {

namespace {

std::string singleText(float value) {
  // Fixed form of the shortest digits that read back as the same float: 0.1f gives 0.1. Even the
  // largest value, 39 digits, fits the buffer.
  char buffer[128];
  const auto done = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return std::string(buffer, done.ptr);
}

}  // namespace

std::string csvField(std::string_view utf8) {
  // A space at either end also forces quotes, since some readers trim bare fields. A quote inside
  // is doubled: a"b becomes "a""b".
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

ExportOutput writeCsv(const Register& reg, std::optional<int> year) {
  ExportOutput out;
  std::string& t = out.text;
  t += kCsvHeader;
  t += "\r\n";
  // Must hold one string per entry either way, as row i reads element i - 1.
  const std::vector<std::string> dates =
      year ? journalDates(reg, *year)
           : std::vector<std::string>(static_cast<std::size_t>(reg.count));
  int overflows = 0;
  for (int i = 1; i <= reg.count; ++i) {
    const EntryRecord& record = reg.record(i);
    const EntryColumns c = entryColumns(record);
    const AmountReading amount = readAmount(record);
    t += std::to_string(i);
    for (const std::string* field :
         {&c.date, &c.itemNumber, &c.name, &c.account, &c.subaccount, &c.amountText}) {
      t += ',';
      t += csvField(toUtf8(*field));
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
  if (!year && reg.count > 0) {
    out.warnings.push_back("no year known (give one with --year): iso_date left empty");
  }
  if (overflows > 0) {
    out.warnings.push_back("amounts the program cannot hold (Overflow), left empty: " +
                           entryCount(overflows));
  }
  return out;
}

}  // namespace meridux::exporter
