#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "books/civil_date.h"

namespace meridux {

// The two ways a date format is read. Both are strftime's directives as
// hledger takes them (%Y %y %m %d %e %b %h %B %H %M %S %%, %y's 69-99 in the
// 1900s and 00-68 in the 2000s); they differ in what a directive takes.
enum class DateSyntax {
  // --date-format, for QIF: numbers of one or two digits (%Y four) with
  // blanks before them, %b, %h and %B alike an English month name or its
  // three letters, a blank that matches any run of blanks, none at all
  // included. The padding flags (%-m, %_m, %0m) are taken and change
  // nothing. QIF's year after an apostrophe (1/2'03) is read too: the
  // apostrophe stands for the separator before the year, and a two-digit
  // year after it is in the 2000s. The format must give a year, a month
  // and a day; the first reading of the text is the only one.
  Option,
  // A date-format of hledger's CSV rules, as Haskell's time library parses
  // it: numbers are exactly two digits (%Y four) unless "-" (one or more
  // digits) or "_" (blanks, then digits) says otherwise; %Y, %e, %k and %l
  // take one or more digits. %b and %h are the three letters, %B the whole
  // name. A blank matches one or more blanks. Weekdays (%a %A), times (%I
  // %k %l %p %P %T %R) and zones (%Z %z) are read and ignored, %F and %D
  // stand for their dates. What is not given is from 1970-01-01, nothing
  // may be given twice, and a value must read in exactly one way.
  CsvRules,
};

class DateFormat {
 public:
  // The length of the blank at pos of a text, 0 when there is none.
  using BlankAt = std::size_t (*)(std::string_view text, std::size_t pos);
  // A blank or a tab.
  static std::size_t blankOrTab(std::string_view text, std::size_t pos);

  // Throws BadInput saying what is wrong with a format that cannot be used.
  // The text's blanks are those blankAt finds.
  static DateFormat compile(std::string_view format,
                            DateSyntax syntax,
                            BlankAt blankAt = &blankOrTab);

  // The day, when the whole text (blanks after it allowed; before it too in
  // the CSV rules) reads as a real one.
  std::optional<CivilDate> parse(std::string_view text) const;
  const std::string& text() const { return format_; }

  enum class Kind {
    Literal,
    Blank,
    Year,
    YearOfCentury,
    Month,
    MonthName,
    MonthAbbreviation,
    Day,
    WeekdayName,
    WeekdayAbbreviation,
    Number,  // hours, minutes, seconds: read, not used
    AmPm,
    ZoneName,
    ZoneOffset,
  };
  enum class Padding { Zero, Space, None };
  struct Item {
    Kind kind = Kind::Literal;
    Padding padding = Padding::Zero;
    char literal = 0;
    bool orApostrophe = false;  // QIF's apostrophe may stand for this literal
  };

 private:
  std::string format_;
  DateSyntax syntax_ = DateSyntax::Option;
  BlankAt blankAt_ = &blankOrTab;
  std::vector<Item> items_;
};

// The century of a two-digit year: 69-99 in the 1900s, 00-68 in the 2000s.
int fullYear(int twoDigits);

}  // namespace meridux
