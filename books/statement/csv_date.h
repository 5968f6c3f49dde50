#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace meridux::statement::csv {

struct Day {
  int year = 1970;
  int month = 1;
  int day = 1;
  friend auto operator<=>(const Day&, const Day&) = default;
  std::string iso() const;  // "YYYY-MM-DD"
};

// A date-format of hledger's CSV rules (strptime-like, as Haskell's time
// library parses it), compiled. Numbers are exactly two digits unless "-"
// (one or more digits) or "_" (blanks, then digits) says otherwise; %Y, %e,
// %k and %l take one or more digits. A blank in the format matches one or
// more blanks. Times and zones are read and ignored.
class DateFormat {
 public:
  // Throws std::string with the reason for a format it does not support.
  explicit DateFormat(std::string_view format);

  // The day, when the whole value (blanks around it allowed) reads in
  // exactly one way and is a real date.
  std::optional<Day> parse(std::string_view value) const;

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
  };

 private:
  std::vector<Item> items_;
};

// Without a date-format: YYYY/M/D, YYYY-M-D or YYYY.M.D.
std::optional<Day> parseDefaultDate(std::string_view value);

}  // namespace meridux::statement::csv
