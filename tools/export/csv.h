#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "register/register.h"
#include "tools/export/journal.h"

namespace meridux::exporter {

// The register as RFC 4180 CSV in UTF-8, lines ending in CR LF: a header row,
// then one row per entry in register order with its columns (see
// EntryColumns); its amount as the program holds it in single precision,
// written in the shortest form that reads back as the same value, empty when
// the program cannot hold it (Overflow); what it adds to the checkbook
// balance, exact (see checkingAmount), empty for an entry that counts
// nowhere; and, when the year is known, the ISO date the journal gives it
// (see journalDates).
ExportOutput writeCsv(const Register& reg, std::optional<int> year);
// The same with a year for each entry (entry 1 at 0), as registerYears gives
// them; iso_date is empty where there is none.
ExportOutput writeCsv(const Register& reg, const std::vector<std::optional<int>>& years);
// The same without the header row when heading is false and without the
// entries counted elsewhere (a non-empty text at their place in leftOut), for
// a register read with others as one book.
ExportOutput writeCsv(const Register& reg,
                      const std::vector<std::optional<int>>& years,
                      const std::vector<std::string>& leftOut,
                      bool heading);

inline constexpr std::string_view kCsvHeader =
    "entry,date,item_number,name,account,subaccount,amount_text,amount,signed_amount,iso_date";

// One field, quoted when it holds a comma, a double quote, a line end or a
// blank at either end.
std::string csvField(std::string_view utf8);
// The same for a text (a name, say) that begins with what a spreadsheet
// would run as a formula: it gets a leading single quote.
std::string csvTextField(std::string_view utf8);

}  // namespace meridux::exporter
