/*
 * Splits CSV text into records in one forward pass over a view of the caller's text, which must
 * outlive the reader. next() calls readFields(), which picks a quoted or plain field by its first
 * byte, then judges the byte where that field stopped. All share pos_ and line_, which only grow.
 */
#include "books/statement/csv_records.h"

#include "books/statement/csv_text.h"

namespace meridux::statement::csv {

CsvRecordReader::CsvRecordReader(std::string_view text, char separator)
    : text_(text), separator_(separator) {
  if (text_.substr(0, 3) == "\xEF\xBB\xBF") {
    text_.remove_prefix(3);
  }
  if (const std::size_t bad = invalidUtf8At(text_); bad != std::string_view::npos) {
    failAtRecord(lineAt(text_, bad), "not UTF-8 text");
  }
}

bool CsvRecordReader::next(CsvRecord& record) {
  while (pos_ < text_.size()) {
    record.line = line_;
    record.fields.clear();
    readFields(record.fields);
    // An empty line reads as one empty field and is passed over; a lone separator makes two, a
    // record.
    if (record.fields.size() != 1 || !record.fields[0].empty()) {
      return true;
    }
  }
  return false;
}

// One record's fields, and the line end after them.
void CsvRecordReader::readFields(std::vector<std::string>& fields) {
  while (true) {
    fields.push_back(pos_ < text_.size() && text_[pos_] == '"' ? quotedField() : plainField());
    if (pos_ >= text_.size()) {
      return;
    }
    const char c = text_[pos_];
    if (c == separator_) {
      // Even at the end of the text another field follows, so "a," gives "a" and an empty one.
      ++pos_;
    } else if (c == '\n') {
      ++pos_;
      ++line_;
      return;
    } else if (c == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') {
      pos_ += 2;
      ++line_;
      return;
    } else if (c == '\r') {
      failAtRecord(line_, "a carriage return without a line feed after it");
    } else if (c == '"') {
      // Only a plain field stops here: after a quoted one, this quote would have been read as
      // doubled.
      failAtRecord(line_, "a double quote inside a field that does not start with one");
    } else {
      failAtRecord(line_, "text after the closing quote of a field");
    }
  }
}

std::string CsvRecordReader::plainField() {
  const std::size_t start = pos_;
  while (pos_ < text_.size()) {
    const char c = text_[pos_];
    if (c == '"' || c == separator_ || c == '\n' || c == '\r') {
      break;
    }
    ++pos_;
  }
  return std::string(text_.substr(start, pos_ - start));
}

std::string CsvRecordReader::quotedField() {
  // line_ moves with line ends inside the quotes, so an unclosed field is reported where it
  // opened.
  const int startLine = line_;
  std::string field;
  ++pos_;
  while (true) {
    if (pos_ >= text_.size()) {
      failAtRecord(startLine, "a quoted field without its closing quote");
    }
    const char c = text_[pos_];
    if (c == '"') {
      if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '"') {
        field += '"';
        pos_ += 2;
        continue;
      }
      ++pos_;
      return field;
    }
    if (c == '\n') {
      ++line_;
    }
    field += c;
    ++pos_;
  }
}

}  // namespace meridux::statement::csv
