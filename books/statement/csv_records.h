#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace meridux::statement::csv {

struct CsvRecord {
  std::vector<std::string> fields;
  int line = 0;  // the line of the file where the record starts
};

// The records of CSV text as hledger's CSV parser reads them: RFC 4180 with
// the given separator, a field either quoted ("" for a quote inside it,
// line ends allowed) or free of quotes, line ends LF or CR LF, a byte order
// mark ignored. Empty lines give no record. Anything else is a
// BadInput with its line.
std::vector<CsvRecord> parseCsvRecords(std::string_view text, char separator);

}  // namespace meridux::statement::csv
