/*
 * Runs DateFormat from the outside through tables of a format, a text and the day expected. Each
 * row is compiled first and then parsed, so a row that expects nullopt is about a text that parse
 * refuses, while unusable formats have tests of their own that expect BadInput from compile. Days
 * are compared as ISO text, which keeps the tables readable. The first tables use the Option
 * syntax, the later ones set it beside CsvRules, where the same format and text can give different
 * answers.
 */
#include "books/date_format.h"

#include <gtest/gtest.h>

#include "books/bad_input.h"

namespace meridux {
namespace {

TEST(DateFormatTest, ReadsDatesAsHledgerWrites) {
  struct Case {
    std::string format;
    std::string text;
    std::optional<std::string> expected;  // YYYY-MM-DD, or nullopt when refused
  };
  // The apostrophe rows show that the year after it is read apart from the directive: "1/2'03"
  // gives 2003 even for %Y, while "01/02/03" is refused because %Y wants four digits there. Three
  // digits, as in "1/2'203", fit neither length. In "%d%%%m%%%Y" the percent signs pair up as %d,
  // %%, %m, %%, %Y, so the text has one "%" between its numbers.
  const std::vector<Case> cases = {
      {"%d/%m/%Y", "01/02/2003", "2003-02-01"},
      {"%d/%m/%Y", "1/2/2003", "2003-02-01"},
      {"%m/%d/%Y", "1/2/2003", "2003-01-02"},
      {"%-m/%-d/%Y", "12/31/1999", "1999-12-31"},
      {"%Y-%m-%d", "2021-09-10", "2021-09-10"},
      {"%Y%m%d", "20210910", "2021-09-10"},
      {"%d.%m.%y", "13.02.04", "2004-02-13"},
      {"%d.%m.%y", "13.02.69", "1969-02-13"},
      {"%d.%m.%y", "13.02.68", "2068-02-13"},
      {"%m/%d/%y", "6/ 1/94", "1994-06-01"},
      {"%m/%d/%y", "1/2'03", "2003-01-02"},  // QIF's apostrophe
      {"%m/%d/%Y", "1/2'03", "2003-01-02"},
      {"%m/%d/%Y", "1/2'2003", "2003-01-02"},
      {"%d %b %Y", "5 Mar 2020", "2020-03-05"},
      {"%d %B %Y", "5 march 2020", "2020-03-05"},
      {"%b %d, %Y", "MAY 17, 2021", "2021-05-17"},
      {"%Y-%m-%d %H:%M:%S", "2021-09-10 23:59:59", "2021-09-10"},
      {"%d%%%m%%%Y", "1%2%2003", "2003-02-01"},
      {"%d/%m/%Y", "31/02/2003", std::nullopt},  // no such day
      {"%d/%m/%Y", "29/02/2003", std::nullopt},
      {"%d/%m/%Y", "29/02/2004", "2004-02-29"},
      {"%d/%m/%Y", "01/02/03", std::nullopt},    // %Y is four digits
      {"%d/%m/%Y", "01-02-2003", std::nullopt},  // another separator
      {"%d/%m/%Y", "01/02/2003x", std::nullopt},
      {"%d %b %Y", "5 Marc 2020", std::nullopt},
      {"%m/%d/%Y", "1/2'203", std::nullopt},
  };
  for (const Case& c : cases) {
    // The rows share one EXPECT line, so the trace is what tells which of them failed.
    SCOPED_TRACE(c.format + " " + c.text);
    // A format that compile refuses would throw out of the loop and leave the later rows untried,
    // so rows here need a usable format.
    const DateFormat f = DateFormat::compile(c.format, DateSyntax::Option);
    const auto date = f.parse(c.text);
    // Both sides are optional texts, so a wrong day, an unexpected refusal and an unexpected
    // success all fail in this one comparison. The explicit type gives the two branches of the
    // conditional a common one, as a string and nullopt have none.
    EXPECT_EQ(date ? std::optional<std::string>(isoText(*date)) : std::nullopt, c.expected);
  }
}

TEST(DateFormatTest, FormatsThatCannotGiveADateAreRefused) {
  // "%d/%m" lacks a year and "%Y-%m" a day. The empty format and "date" hold no directive at all,
  // so they are refused for the same reason as those two.
  for (const char* format : {"%d/%m", "%Y-%m", "%d/%q/%Y", "%d/%m/%Y%", "", "date"}) {
    SCOPED_TRACE(format);
    EXPECT_THROW(DateFormat::compile(format, DateSyntax::Option), BadInput);
  }
}

// What the user reads: --date-format's whole sentence, and the CSV rules'
// reason, which the rules reader puts after the rule's line.
TEST(DateFormatTest, RefusalsSayWhatIsWrong) {
  struct Case {
    DateSyntax syntax;
    std::string format;
    std::string message;
  };
  // The Option messages quote the whole format and name the directive without its flag: "%-T" is
  // reported as %T. The CsvRules messages give the reason alone and keep the flag, as in "%-T is
  // not supported". A field also counts as given twice when it comes from different directives: %F
  // already holds the year that %y gives again, and %b and %m are both the month.
  const std::vector<Case> cases = {
      {DateSyntax::Option, "%d/%m/%Y%", "the date format \"%d/%m/%Y%\" ends in a lone %"},
      {DateSyntax::Option, "%d/%m/%Y%-", "the date format \"%d/%m/%Y%-\" ends in a lone %"},
      {DateSyntax::Option, "%d/%q/%Y",
       "the date format \"%d/%q/%Y\" has %q, which is not a date directive"},
      {DateSyntax::Option, "%-T %d/%m/%Y",
       "the date format \"%-T %d/%m/%Y\" has %T, which is not a date directive"},
      {DateSyntax::Option, "%a %d/%m/%Y",
       "the date format \"%a %d/%m/%Y\" has %a, which is not a date directive"},
      {DateSyntax::Option, "%d/%m",
       "the date format \"%d/%m\" must give a year, a month and a day"},
      {DateSyntax::Option, "", "the date format \"\" must give a year, a month and a day"},
      {DateSyntax::CsvRules, "%d/%m/%Y%", "a lone % at the end"},
      {DateSyntax::CsvRules, "%d/%m/%Y%_", "a lone % at the end"},
      {DateSyntax::CsvRules, "%d/%q/%Y", "%q is not supported"},
      {DateSyntax::CsvRules, "%d/%-q/%Y", "%-q is not supported"},
      {DateSyntax::CsvRules, "%-T %F", "%-T is not supported"},
      {DateSyntax::CsvRules, "%-b %d %Y", "%-b is not supported"},
      {DateSyntax::CsvRules, "%_Y-%m-%d", "%_Y is not supported"},
      {DateSyntax::CsvRules, "%0Y-%m-%d", "%0Y is not supported"},
      {DateSyntax::CsvRules, "%d %d/%m/%Y", "the year, the month or the day is given twice"},
      {DateSyntax::CsvRules, "%F %y", "the year, the month or the day is given twice"},
      {DateSyntax::CsvRules, "%b %m", "the year, the month or the day is given twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    // The exception is caught by hand because its text and line are checked too. ADD_FAILURE
    // stands right after the call, so it is reached when compile throws nothing.
    try {
      DateFormat::compile(c.format, c.syntax);
      ADD_FAILURE() << "compiled";
    } catch (const BadInput& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
      // compile is given no line number, so the error has to carry 0 and leave the place to its
      // caller.
      EXPECT_EQ(e.line(), 0);
    }
  }
  // Each syntax takes what the other refuses.
  EXPECT_NO_THROW(DateFormat::compile("%-b %d %d/%m/%Y", DateSyntax::Option));
  // No part of a day is given here, which Option would refuse; the CSV rules take it because each
  // part has a default.
  EXPECT_NO_THROW(DateFormat::compile("%a %T", DateSyntax::CsvRules));
}

// One format, read by each syntax's rules: --date-format's numbers are one
// or two digits, read as far as they go, its blanks may be none and may
// come before any field; the CSV rules' are exactly two digits unless a
// flag says otherwise, every reading counts and an ambiguous one is none.
TEST(DateFormatTest, TheTwoSyntaxesReadTheSameFormatTheirOwnWay) {
  struct Case {
    std::string format;
    std::string text;
    std::optional<std::string> option;  // YYYY-MM-DD, or nullopt when refused
    std::optional<std::string> csvRules;
  };
  // In "1072012" with "%-d%m%Y", Option takes 10 as the day and 72 as the month and does not go
  // back, whereas the CSV rules also try 1, 07 and 2012. "001" is too long for a number of at most
  // two digits but fits "%-d", which takes one or more. "2907 2012" needs a blank that matches
  // nothing, so it reads under Option alone.
  const std::vector<Case> cases = {
      {"%d/%m/%Y", "01/02/2003", "2003-02-01", "2003-02-01"},
      {"%d/%m/%Y", "1/2/2003", "2003-02-01", std::nullopt},
      {"%d/%m/%Y", "001/02/2003", std::nullopt, std::nullopt},
      {"%-d/%-m/%Y", "001/02/2003", std::nullopt, "2003-02-01"},
      {"%Y-%m-%d", "12345-01-02", std::nullopt, "12345-01-02"},
      {"%Y-%m-%d", "0000-01-02", std::nullopt, "0000-01-02"},
      {"%Y-%m-%d", " 2003-01-02 ", "2003-01-02", "2003-01-02"},
      {"x%Y-%m-%d", " x2003-01-02", std::nullopt, "2003-01-02"},
      {"%Y-%m-%d", "2003- 1- 2", "2003-01-02", std::nullopt},
      {"%Y-%_m-%_d", "2003- 1- 2", "2003-01-02", "2003-01-02"},
      {"%d %m %Y", "2907 2012", "2012-07-29", std::nullopt},
      {"%d %m %Y", "29 \t 07 2012", "2012-07-29", "2012-07-29"},
      {"%-d%m%Y", "1072012", std::nullopt, "2012-07-01"},   // only the CSV rules go back
      {"%-d%-m%Y", "3122012", std::nullopt, std::nullopt},  // 3-12 and 31-2: ambiguous
      {"%d %b %Y", "5 March 2020", "2020-03-05", std::nullopt},
      {"%d %B %Y", "05 Mar 2020", "2020-03-05", std::nullopt},
      {"%d %b %Y", "05 mar 2020", "2020-03-05", "2020-03-05"},
      {"%d-%b-%Y", "29-Sept-2012", std::nullopt, std::nullopt},
      {"%m/%d/%y", "1/2'03", "2003-01-02", std::nullopt},
      {"%m/%d/%y", "01/02/69", "1969-01-02", "1969-01-02"},
      {"%m/%d/%y", "01/02/68", "2068-01-02", "2068-01-02"},
      {"%d/%m/%Y", "29/02/2100", std::nullopt, std::nullopt},
      {"%d/%m/%Y", "29/02/2000", "2000-02-29", "2000-02-29"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format + " " + c.text);
    // Each format goes through both compilers, so a new row must suit both: a year, a month and a
    // day for Option, and none of them twice for the CSV rules.
    for (const DateSyntax syntax : {DateSyntax::Option, DateSyntax::CsvRules}) {
      const auto date = DateFormat::compile(c.format, syntax).parse(c.text);
      EXPECT_EQ(date ? std::optional<std::string>(isoText(*date)) : std::nullopt,
                syntax == DateSyntax::Option ? c.option : c.csvRules)
          << (syntax == DateSyntax::Option ? "--date-format" : "CSV rules");
    }
  }
  // What the CSV rules' format does not give is from 1970-01-01.
  EXPECT_EQ(DateFormat::compile("%m/%Y", DateSyntax::CsvRules).parse("07/2012"),
            (CivilDate{2012, 7, 1}));
  // Hours and minutes are read but not used, so year, month and day all come from the default.
  EXPECT_EQ(DateFormat::compile("%H:%M", DateSyntax::CsvRules).parse("12:30"),
            (CivilDate{1970, 1, 1}));
}

}  // namespace
}  // namespace meridux
