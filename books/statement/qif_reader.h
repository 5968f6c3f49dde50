#pragma once

#include <string>
#include <string_view>

#include "books/statement/statement.h"

namespace meridux::importer {

// A QIF file of one bank account (!Type:Bank, Cash, Oth A or Oth L) as a
// statement. dateFormat is in hledger's date-format syntax; when empty, the
// dates' order is worked out from the file, and a file whose dates read as
// well day-first as month-first is refused. Bytes that are not UTF-8 are
// taken as Windows-1252. Raises BadInput, with the line, for anything
// it cannot read and for other account types.
statement::Statement readQif(std::string_view bytes, const std::string& dateFormat);

}  // namespace meridux::importer
