/*
 * Lays a register entry out as one line of fixed-column text and reads each field back by its
 * position in that line. buildRecord makes the line and passes it whole through upperCase, so text
 * to be matched against a stored record must be in capitals too. The readers take their slices
 * through columns and column, which accept records of any length: a field past the end comes out
 * as empty text or '\0', and the numeric readers then give 0.
 */
#include "register/entry_record.h"

#include "console/number_text.h"
#include "console/text_columns.h"

namespace meridux {

namespace {

// Code page 437 small letters with a capital in the code page.
unsigned char upperHigh(unsigned char c) {
  switch (c) {
    case 129:
      return 154;  // ü Ü
    case 130:
      return 144;  // é É
    case 132:
      return 142;  // ä Ä
    case 134:
      return 143;  // å Å
    case 135:
      return 128;  // ç Ç
    case 145:
      return 146;  // æ Æ
    case 148:
      return 153;  // ö Ö
    case 164:
      return 165;  // ñ Ñ
    default:
      return c;
  }
}

// Columns first..first+length-1, cut at the end of the record.
std::string_view columns(std::string_view record, std::size_t first, std::size_t length) {
  // Without this test substr would throw for a start past the end. first counts from 1; a 0 would
  // wrap around in first - 1.
  if (record.size() < first) {
    return {};
  }
  return record.substr(first - 1, length);
}

char column(std::string_view record, std::size_t n) {
  return record.size() >= n ? record[n - 1] : '\0';
}

}  // namespace

std::string upperCase(std::string_view text) {
  std::string out(text);
  for (char& ch : out) {
    const auto c = static_cast<unsigned char>(ch);
    // Where char is signed, codes from 128 up are negative and would miss both tests below.
    if (c >= 128) {
      ch = static_cast<char>(upperHigh(c));
    } else if (c > 96) {
      ch = static_cast<char>(c - 32);
    }
  }
  return out;
}

EntryRecord buildRecord(std::string_view date,
                        std::string_view number,
                        std::string_view name,
                        std::string_view account,
                        std::string_view subaccount,
                        std::string_view amount) {
  std::string record = padRight(date, 5);
  // The test also keeps the unsigned subtraction from wrapping. number is appended whole, so more
  // than 5 characters would push every later column to the right.
  if (number.size() < 5) {
    record.append(5 - number.size(), ' ');
  }
  record += number;
  record += ' ';
  record += padRight(name, 25);
  record += ' ';
  record += account;
  record += subaccount;
  record += ' ';
  record += amount;
  return upperCase(record);
}

float recordMonth(std::string_view record) {
  return toSingle(parseVal(columns(record, 1, 2)));
}

std::string recordDate(std::string_view record) {
  return std::string(columns(record, 1, 5));
}

double recordItemNumber(std::string_view record) {
  // Seven columns from 6 reach the blank in 11 and the first character of the name in 12: " 101"
  // before "3M COMPANY" reads as 1013.
  return parseVal(columns(record, 6, 7));
}

bool recordNameStartsWith(std::string_view record, std::string_view searched) {
  return columns(record, 12, searched.size()) == searched;
}

char recordAccount(std::string_view record) {
  return column(record, 38);
}

char recordSubaccount(std::string_view record) {
  return column(record, 39);
}

float recordAmount(std::string_view record) {
  // Eight characters at most are read, so "1234567.89" is cut to "1234567." and gives 1234567.
  return toSingle(parseVal(columns(record, 41, 8)));
}

std::string recordLineText(std::string_view record) {
  return std::string(columns(record, 1, 40));
}

double dateSortKeyByRule(std::string_view record) {
  const double month = parseVal(columns(record, 1, 2));
  const auto dash = record.find('-');
  // p is the dash's column counted from 1, or 0 without a dash, so p + 1 is the column after the
  // dash or column 1. "12/05" alone thus gives 11 * 31 + 12 = 353.
  const std::size_t p = dash == std::string_view::npos ? 0 : dash + 1;
  const double day = parseVal(columns(record, p + 1, 2));
  return (month - 1.0) * 31.0 + day;
}

}  // namespace meridux
