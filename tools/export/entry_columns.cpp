/*
 * Cuts a fixed-width entry record into its columns, counted from 1 as in the header's layout, and
 * strips padding blanks from the date, item number and name.
 */
#include "tools/export/entry_columns.h"

namespace meridux::exporter {

namespace {

// A record that ends before column first gives an empty text. With 37 characters, column 38 is
// empty and substr, which throws for a start past the end, is not called.
std::string_view columns(std::string_view record, std::size_t first, std::size_t length) {
  return record.size() < first ? std::string_view() : record.substr(first - 1, length);
}

std::string_view trimRight(std::string_view text) {
  const auto last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

std::string_view trimLeft(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

}  // namespace

// Account, subaccount and amount are taken as they stand, blanks included.
EntryColumns entryColumns(std::string_view record) {
  EntryColumns c;
  c.date = trimRight(columns(record, 1, 5));
  c.itemNumber = trimLeft(columns(record, 6, 5));
  c.name = trimRight(columns(record, 12, 25));
  c.account = columns(record, 38, 1);
  c.subaccount = columns(record, 39, 1);
  c.amountText = columns(record, 41, std::string_view::npos);
  return c;
}

}  // namespace meridux::exporter
