#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace meridux::statement::csv {

struct CsvRecord {
  std::vector<std::string> fields;
  int line = 0;  // the line of the file where the record starts
};

// The records of CSV text as hledger's CSV parser reads them, one at a time,
// so that a reader holds only those it keeps: RFC 4180 with the given
// separator, a field either quoted ("" for a quote inside it, line ends
// allowed) or free of quotes, line ends LF or CR LF, a byte order mark
// ignored. Empty lines give no record. Anything else is a BadInput with its
// line; text that is not UTF-8 is refused at once.
class CsvRecordReader {
 public:
  CsvRecordReader(std::string_view text, char separator);
  // The next record into `record`; false at the end of the text.
  bool next(CsvRecord& record);

 private:
  void readFields(std::vector<std::string>& fields);
  std::string plainField();
  std::string quotedField();

  std::string_view text_;
  char separator_;
  std::size_t pos_ = 0;
  int line_ = 1;
};

}  // namespace meridux::statement::csv
