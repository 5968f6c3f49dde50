/*
 * Builds CSV date formats through DateFormat, handing it the blank test from csv_text.h, and tries
 * fixed year-first formats on a value.
 */
#include "books/statement/csv_date.h"

#include "books/statement/csv_text.h"

namespace meridux::statement::csv {

namespace {

std::size_t whiteSpaceAt(std::string_view text, std::size_t pos) {
  return spaceAt(text, pos);
}

}  // namespace

DateFormat csvDateFormat(std::string_view format) {
  return DateFormat::compile(format, DateSyntax::CsvRules, &whiteSpaceAt);
}

std::optional<CivilDate> parseDefaultDate(std::string_view value) {
  // Compiled once, on the first call; 2024.1.5 fails the first two formats and is read by the
  // third.
  static const DateFormat kFormats[] = {csvDateFormat("%Y/%-m/%-d"), csvDateFormat("%Y-%-m-%-d"),
                                        csvDateFormat("%Y.%-m.%-d")};
  for (const DateFormat& format : kFormats) {
    if (auto day = format.parse(value)) {
      return day;
    }
  }
  return std::nullopt;
}

}  // namespace meridux::statement::csv
