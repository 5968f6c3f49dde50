#pragma once

#include <string>
#include <string_view>

namespace meridux::exporter {

// The columns of an entry record without the blanks the layout pads them
// with: the date and the name lose blanks on the right, the right-aligned
// item number those on the left. Codes are empty when the record is too
// short to hold them. Texts are code page 437, as recorded.
struct EntryColumns {
  std::string date;        // columns 1-5
  std::string itemNumber;  // columns 6-10
  std::string name;        // columns 12-36
  std::string account;     // column 38
  std::string subaccount;  // column 39
  std::string amountText;  // column 41 to the end, whole
};

EntryColumns entryColumns(std::string_view record);

}  // namespace meridux::exporter
