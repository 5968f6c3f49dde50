#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "books/civil_date.h"
#include "books/decimal.h"
#include "menus/account_names.h"
#include "register/register.h"

namespace meridux::exporter {

// What a journal needs besides the register.
struct JournalSource {
  std::string fileName;                                   // shown in the heading; UTF-8
  std::string fileDate;                                   // line 1 of the data file, code page 437
  std::array<std::string, kAccountCount> accountNames{};  // A to N, code page 437
  int year = 0;                                           // for every entry, unless years
  // The year of each entry (entry 1 at 0), as registerYears gives them;
  // when empty, every entry is of `year`.
  std::vector<int> years;
  // Entries the bank has cleared (by their place in the register, from 1 at
  // 0): their transactions are marked cleared. Empty when nothing is marked.
  std::vector<bool> cleared;
  // Of a register read with others as one book (book.h): why an entry is
  // counted elsewhere (entry 1 at 0; empty texts, or no texts, for none),
  // the balance of the registers before, and a day the closing assertion
  // comes no earlier than.
  std::vector<std::string> leftOut;
  Decimal openingBalance;
  std::optional<CivilDate> assertNotBefore;
};

struct ExportOutput {
  std::string text;
  std::vector<std::string> warnings;  // for standard error, one line each
  Decimal balance;                    // the checkbook balance asserted at the end
  CivilDate lastDate;                 // the day of that assertion
};

// The register as a plain-text accounting journal that ledger and hledger
// both read: one transaction per entry in register order, amounts in
// dollars ("$41.50", "$-41.50"), entries that count nowhere as comments,
// and at the end an assertion of the checkbook balance.
ExportOutput writeJournal(const Register& reg, const JournalSource& source);

// What an entry adds to assets:checking in the journal: its exact amount,
// positive for deposits and balance entries and negative for the other
// accounts; nothing for an entry the journal keeps as a comment.
std::optional<Decimal> checkingAmount(const EntryRecord& record);

// The day of each entry in a journal of that year, in register order: the
// date of its transaction, or for an entry the journal keeps as a comment
// its own date when that is a real one and otherwise nothing.
std::vector<std::string> journalDates(const Register& reg, int year);
// The same with a year for each entry (entry 1 at 0); an entry without one
// gets no date.
std::vector<std::string> journalDates(const Register& reg,
                                      const std::vector<std::optional<int>>& years);

// The names of the fourteen accounts as journal account names (UTF-8): one
// blank for every run of blanks, "-" for ":" (which would start a
// sub-account), "Account X" for an empty name, and the code in parentheses
// after every name that two codes share.
std::array<std::string, kAccountCount> journalAccountNames(
    const std::array<std::string, kAccountCount>& names);

// "1 entry", "2 entries".
std::string entryCount(int n);

// The names when there is no configuration file.
std::array<std::string, kAccountCount> defaultAccountNames();

}  // namespace meridux::exporter
