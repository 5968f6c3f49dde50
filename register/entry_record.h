#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace meridux {

// One register entry: a line of text with fixed columns (counted from 1).
//   1-5 date, 6-10 item number (right-aligned), 11 blank, 12-36 name,
//   37 blank, 38 account code, 39 subaccount code, 40 blank, 41- amount text.
// Every field is read out of the text each time it is needed.
using EntryRecord = std::string;

// The account codes A to N name the accounts that the summary totals.
inline constexpr int kAccountCount = 14;

// Codes above 96 lose 32, the keyboard's rule; for codes 128-255 only the
// code page 437 small letters that have a capital there are changed.
std::string upperCase(std::string_view text);

EntryRecord buildRecord(std::string_view date,
                        std::string_view number,
                        std::string_view name,
                        std::string_view account,
                        std::string_view subaccount,
                        std::string_view amount);

float recordMonth(std::string_view record);
std::string recordDate(std::string_view record);
double recordItemNumber(std::string_view record);
bool recordNameStartsWith(std::string_view record, std::string_view searched);
char recordAccount(std::string_view record);     // '\0' when the record is too short
char recordSubaccount(std::string_view record);  // '\0' when the record is too short
float recordAmount(std::string_view record);
std::string recordLineText(std::string_view record);
// (month - 1) * 31 + day: the month from columns 1-2, the day from the two
// characters after the first "-" of the record (columns 1-2 without one),
// always worked out by that rule.
double dateSortKeyByRule(std::string_view record);

// The same key for a record whose date is written MM-DD, as nearly every
// date is: the first dash is in column 3 and the rule reads the two digits
// on either side of it, whole numbers that need no parsing. kNotMonthDay for
// any other record. Inline, because the sort works out two keys at every one
// of its comparisons.
inline constexpr int kNotMonthDay = std::numeric_limits<int>::min();

inline int monthDayKey(std::string_view record) {
  if (std::endian::native == std::endian::little && record.size() >= 8) {
    // All five columns at once: XOR with "00-00" leaves each digit's value
    // and 0 for the dash; a byte is out when its value or its value plus
    // 0x76 (0x7F for the dash) reaches the high bit.
    std::uint64_t columns = 0;
    std::memcpy(&columns, record.data(), sizeof columns);
    const std::uint64_t values = (columns & 0xFF'FFFF'FFFFu) ^ 0x30'30'2D'30'30u;
    if (((values | (values + 0x76'76'7F'76'76u)) & 0x80'80'80'80'80u) != 0) {
      return kNotMonthDay;
    }
    // Each byte gains ten times itself plus the next one: byte 0 holds the
    // month and byte 3 the day (no sum reaches a carry).
    const std::uint64_t pairs = values * 10 + (values >> 8);
    const auto month = static_cast<int>(pairs & 0xFFu);
    const auto day = static_cast<int>((pairs >> 24) & 0xFFu);
    return (month - 1) * 31 + day;
  }
  if (record.size() >= 5 && record[2] == '-') {
    const auto digit = [&](std::size_t i) { return static_cast<unsigned>(record[i] - '0'); };
    if (digit(0) <= 9 && digit(1) <= 9 && digit(3) <= 9 && digit(4) <= 9) {
      const int month = static_cast<int>(digit(0) * 10 + digit(1));
      const int day = static_cast<int>(digit(3) * 10 + digit(4));
      return (month - 1) * 31 + day;
    }
  }
  return kNotMonthDay;
}

inline double dateSortKey(std::string_view record) {
  const int key = monthDayKey(record);
  return key != kNotMonthDay ? static_cast<double>(key) : dateSortKeyByRule(record);
}

// dateSortKey(a) > dateSortKey(b), both keys worked out from the texts; in
// whole numbers when both are written MM-DD.
inline bool sortsAfter(std::string_view a, std::string_view b) {
  const int keyA = monthDayKey(a);
  const int keyB = monthDayKey(b);
  if (keyA != kNotMonthDay && keyB != kNotMonthDay) {
    return keyA > keyB;
  }
  return dateSortKey(a) > dateSortKey(b);
}

}  // namespace meridux
