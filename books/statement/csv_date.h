#pragma once

#include <optional>
#include <string_view>

#include "books/civil_date.h"
#include "books/date_format.h"

namespace meridux::statement::csv {

// A date-format of hledger's CSV rules (DateSyntax::CsvRules), with the
// CSV reader's white space as its blanks. Throws BadInput with the reason
// for a format it does not support.
DateFormat csvDateFormat(std::string_view format);

// Without a date-format: YYYY/M/D, YYYY-M-D or YYYY.M.D.
std::optional<CivilDate> parseDefaultDate(std::string_view value);

}  // namespace meridux::statement::csv
