#pragma once

#include <string>
#include <string_view>

#include "register/entry_record.h"

namespace meridux {

// The six texts the entry and change screens ask for, before and after they
// are brought to the widths of the record.
struct EntryFields {
  std::string date;
  std::string number;
  std::string name;
  std::string account;
  std::string subaccount;
  std::string amount;
};

inline constexpr std::size_t kDateWidth = 5;
inline constexpr std::size_t kNumberWidth = 5;
inline constexpr std::size_t kNameWidth = 25;

inline constexpr std::string_view kDateTooLong = "Month & day only";
inline constexpr std::string_view kNumberTooLong = "Number 5 characters max";
// Without a double quote every typed entry has a line form in the register
// file, so the quote is what the user must take out.
inline constexpr std::string_view kCannotSave = "Entry can't be saved with \" in it";

// An empty subaccount becomes "*", an empty account a blank (it then counts in
// no account); name, account and subaccount are cut to their widths. Date,
// number and amount are left as typed.
void cutToWidths(EntryFields& fields);

// The amount as typed at "Amount $" or "AMOUNT", without a "$" at its start
// (after any blanks) and the blanks right after it: the prompt shows the
// sign, and kept it would make the amount read as 0.
std::string typedAmount(std::string amount);

EntryRecord buildRecord(const EntryFields& fields);

}  // namespace meridux
