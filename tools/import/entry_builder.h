#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "books/statement/statement.h"
#include "menus/account_names.h"
#include "register/register.h"

// How a statement transaction becomes a register entry: the columns entry
// input would have been typed with, joined by buildRecord.
namespace meridux::importer {

// The payee as the name column holds it: code page 437 (what it lacks as
// "?"), cut to 25 characters, a double quote as an apostrophe so that the
// data file can hold every record. buildRecord upper-cases it.
std::string entryName(std::string_view payeeUtf8);
// What names a transaction: its payee (the OFX NAME, else its MEMO), else
// the word of its type, so that no entry is left without a name.
std::string_view nameOf(const statement::Transaction& t);

// The check number as the item number column holds it, when it fits the 5
// columns; nullopt when there is none or it is longer.
std::optional<std::string> itemFromCheckNumber(std::string_view checkNumber);

// The amount as the entry holds it: two decimals without sign. Raises
// BadInput naming the transaction when it has more than two places or
// is longer than the 8 characters the program reads ("99999.99" at most).
std::string entryAmountText(const statement::Transaction& t);

// The account a rules file's account2 or --debit-account names: a letter A
// to N, or one of the fourteen names of MERIDUX.CFG, in any case.
std::optional<char> accountCodeFor(std::string_view text,
                                   const std::array<std::string, kAccountCount>& names);

// "the transaction of 2021-09-10 for -28.58 (Overlimit Fee, line 47)", for
// messages.
std::string describe(const statement::Transaction& t);

}  // namespace meridux::importer
