#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "books/civil_date.h"

namespace meridux::importer {

// A date format in the syntax hledger takes for date-format (strftime's
// directives): %Y four-digit year, %y two-digit year (69-99 are 19xx, 00-68
// 20xx, as hledger reads them), %m and %d month and day of one or two digits
// (%-m, %_m, %0m and %e alike), %b, %h, %B an English month name or its
// first three letters in any case, %H %M %S a time that is read and dropped,
// %% a percent sign; a blank matches any run of blanks, any other character
// itself. QIF's year after an apostrophe (1/2'03) is read too: the
// apostrophe stands for the separator before the year, and a two-digit year
// after it is in the 2000s.
class DateFormat {
 public:
  // Empty error when the format can be used; else what is wrong with it.
  static DateFormat compile(std::string_view format, std::string& error);

  std::optional<CivilDate> parse(std::string_view text) const;
  const std::string& text() const { return format_; }

 private:
  std::string format_;
};

// The century of a two-digit year: 69-99 in the 1900s, 00-68 in the 2000s.
int fullYear(int twoDigits);

}  // namespace meridux::importer
