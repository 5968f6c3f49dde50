#include "books/date_format.h"

#include <gtest/gtest.h>

namespace meridux::importer {
namespace {

TEST(DateFormatTest, ReadsDatesAsHledgerWrites) {
  struct Case {
    std::string format;
    std::string text;
    std::optional<std::string> expected;  // YYYY-MM-DD, or nullopt when refused
  };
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
    SCOPED_TRACE(c.format + " " + c.text);
    std::string error;
    const DateFormat f = DateFormat::compile(c.format, error);
    ASSERT_EQ(error, "");
    const auto date = f.parse(c.text);
    EXPECT_EQ(date ? std::optional<std::string>(isoText(*date)) : std::nullopt, c.expected);
  }
}

TEST(DateFormatTest, FormatsThatCannotGiveADateAreRefused) {
  for (const char* format : {"%d/%m", "%Y-%m", "%d/%q/%Y", "%d/%m/%Y%", "", "date"}) {
    SCOPED_TRACE(format);
    std::string error;
    DateFormat::compile(format, error);
    EXPECT_NE(error, "");
  }
}

}  // namespace
}  // namespace meridux::importer
