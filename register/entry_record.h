#pragma once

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
double dateSortKey(std::string_view record);

}  // namespace meridux
