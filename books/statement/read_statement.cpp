/*
 * Turns a path into a Statement: the file is read whole within the size limit, its format is taken
 * from the options or guessed from the bytes, and the matching reader gets the same bytes. Disk
 * failures while reading the statement become BadInput here, so a caller sees one kind of error
 * for them and for content that cannot be read.
 */
#include "books/statement/read_statement.h"

#include <cctype>

#include "books/bad_input.h"
#include "books/message_text.h"
#include "books/statement/csv_transactions.h"
#include "books/statement/ofx_reader.h"
#include "books/statement/qif_reader.h"
#include "books/statement/statement_file.h"
#include "books/text_convert.h"

namespace meridux::importer {

namespace {

using statement::Format;

std::string readWhole(Disk& disk, const std::string& path) {
  try {
    return statement::readInputFile(disk, path, kStatementMaxBytes);
  } catch (const ErrorCondition& e) {
    // readInputFile reports a file past the limit as OutOfMemory, so this code is given a message
    // about size; the shift turns the byte limit into 64 MiB.
    if (e.code() == ErrorCode::OutOfMemory) {
      throw BadInput("the statement is larger than " + std::to_string(kStatementMaxBytes >> 20) +
                     " MiB");
    }
    throw BadInput("cannot read " + printable(path) + ": " + statement::failureReason(e));
  }
}

}  // namespace

// Names match in lower case only; "QIF" gives nullopt, which leaves the caller to report it.
std::optional<Format> statementFormatNamed(std::string_view name) {
  if (name == "ofx" || name == "qfx") {
    return Format::Ofx;
  }
  if (name == "qif") {
    return Format::Qif;
  }
  if (name == "csv") {
    return Format::Csv;
  }
  return std::nullopt;
}

Format guessFormat(std::string_view bytes) {
  // Only the first 64 KiB are searched, so an OFX tag further on does not count.
  const std::string upper = upperText(bytes.substr(0, 64 * 1024));
  if (upper.find("OFXHEADER") != std::string::npos || upper.find("<OFX") != std::string::npos ||
      upper.find("<OFC") != std::string::npos) {
    return Format::Ofx;
  }
  // A UTF-8 byte order mark is skipped before the blanks, since isspace would stop at it and a QIF
  // file would be taken for CSV.
  std::size_t at = upper.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  while (at < upper.size() && std::isspace(static_cast<unsigned char>(upper[at]))) {
    ++at;
  }
  // Empty or wholly blank text ends up as CSV, because the bound is checked before the character.
  return at < upper.size() && upper[at] == '!' ? Format::Qif : Format::Csv;
}

statement::Statement readStatement(Disk& disk,
                                   const std::string& path,
                                   const ReadOptions& options) {
  const std::string bytes = readWhole(disk, path);
  switch (options.format ? *options.format : guessFormat(bytes)) {
    case Format::Ofx:
      return readOfx(bytes);
    case Format::Qif:
      return readQif(bytes, options.dateFormat);
    case Format::Csv:
      return readCsvStatement(disk, bytes, path, options.rulesPath);
  }
  throw BadInput("unknown statement format");
}

}  // namespace meridux::importer
