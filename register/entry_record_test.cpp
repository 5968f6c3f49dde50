#include "register/entry_record.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/error_code.h"
#include "register/entry_fields.h"

namespace meridux {
namespace {

// The 45-character record of the worked example: 01-05, check 101, Grocery
// Mart, account a, no subaccount, 25.00.
TEST(EntryRecordTest, WorkedExampleColumnByColumn) {
  const EntryRecord r = buildRecord("01-05", " 101", "Grocery Mart", "a", "*", "25.00");
  ASSERT_EQ(r.size(), 45u);
  EXPECT_EQ(r.substr(0, 5), "01-05");                 // 1-5
  EXPECT_EQ(r.substr(5, 5), "  101");                 // 6-10
  EXPECT_EQ(r.substr(10, 1), " ");                    // 11
  EXPECT_EQ(r.substr(11, 12), "GROCERY MART");        // 12-23
  EXPECT_EQ(r.substr(23, 13), std::string(13, ' '));  // 24-36
  EXPECT_EQ(r.substr(36, 1), " ");                    // 37
  EXPECT_EQ(r.substr(37, 1), "A");                    // 38
  EXPECT_EQ(r.substr(38, 1), "*");                    // 39
  EXPECT_EQ(r.substr(39, 1), " ");                    // 40
  EXPECT_EQ(r.substr(40), "25.00");                   // 41-45
  EXPECT_EQ(r, "01-05  101 GROCERY MART              A* 25.00");

  EXPECT_EQ(recordMonth(r), 1.0f);
  EXPECT_EQ(recordDate(r), "01-05");
  EXPECT_EQ(recordItemNumber(r), 101.0);
  EXPECT_EQ(recordAccount(r), 'A');
  EXPECT_EQ(recordSubaccount(r), '*');
  EXPECT_EQ(recordAmount(r), 25.0f);
  EXPECT_EQ(recordLineText(r), "01-05  101 GROCERY MART              A* ");
}

TEST(EntryRecordTest, FieldsAreBroughtToTheirColumns) {
  // Short date padded on the right, short number right-aligned, empty amount:
  // the record then ends with the blank of column 40.
  const EntryRecord r = buildRecord("3-15", "ATM", "x", "d", "q", "");
  EXPECT_EQ(r, "3-15   ATM X                         DQ ");
  EXPECT_EQ(recordMonth(r), 3.0f);
  EXPECT_EQ(recordDate(r), "3-15 ");
  EXPECT_EQ(recordItemNumber(r), 0.0);
  EXPECT_EQ(recordAmount(r), 0.0f);
}

TEST(EntryRecordTest, UpperCaseBelow128ReducesEveryCodeAbove96) {
  EXPECT_EQ(upperCase("{a}"), "[A]");
  EXPECT_EQ(upperCase("abz|~"), "ABZ\\^");
  EXPECT_EQ(upperCase("\x7F"), "_");
  EXPECT_EQ(upperCase("`"), "`");  // 96 is not above 96
  EXPECT_EQ(upperCase("AZ09 -$.@[_"), "AZ09 -$.@[_");
  EXPECT_EQ(upperCase(""), "");
}

TEST(EntryRecordTest, UpperCaseAbove127OnlyCapitalisesCodePageLetters) {
  struct Case {
    unsigned char in;
    unsigned char out;
  };
  const Case cases[] = {
      {130, 144},  // é É
      {129, 154},  // ü Ü
      {164, 165},  // ñ Ñ
      {132, 142},  // ä Ä
      {148, 153},  // ö Ö
      {135, 128},  // ç Ç
      {144, 144},  // É stays
      {196, 196},  // the rule's line drawing
      {160, 160},  // á has no capital in the code page
      {225, 225},  // ß
      {255, 255}, {128, 128},
  };
  for (const Case& c : cases) {
    const std::string in(1, static_cast<char>(c.in));
    EXPECT_EQ(static_cast<unsigned char>(upperCase(in)[0]), c.out) << "code " << int{c.in};
  }
}

TEST(EntryRecordTest, ItemNumberReadsIntoTheNameColumn) {
  struct Case {
    std::string_view number;
    std::string_view name;
    double expected;
  };
  const Case cases[] = {
      {" 101", "3M COMPANY", 1013.0},
      {"", "3M COMPANY", 3.0},
      {" 101", "GROCERY", 101.0},
      {"ATM", "SHOP", 0.0},
      {"", "", 0.0},
      {"12.5", "X", 12.5},
      {"-7", "X", -7.0},
  };
  for (const Case& c : cases) {
    const EntryRecord r = buildRecord("01-05", c.number, c.name, "A", "*", "1");
    EXPECT_EQ(recordItemNumber(r), c.expected) << r;
  }
}

TEST(EntryRecordTest, AmountReadsEightCharactersUpToTheFirstNonNumber) {
  struct Case {
    std::string_view amount;
    float expected;
  };
  const Case cases[] = {
      {"1234567.89", 1234567.0f}, {"$12", 0.0f},      {"-20.75", -20.75f},
      {"12abc", 12.0f},           {"1 000", 1000.0f}, {"", 0.0f},
  };
  for (const Case& c : cases) {
    const EntryRecord r = buildRecord("01-05", "1", "N", "A", "*", c.amount);
    EXPECT_EQ(recordAmount(r), c.expected) << c.amount;
  }
}

TEST(EntryRecordTest, AmountBeyondSingleRangeRaisesOverflow) {
  const EntryRecord r = buildRecord("01-05", "1", "N", "A", "*", "1E50");
  try {
    recordAmount(r);
    ADD_FAILURE() << "no Overflow";
  } catch (const ErrorCondition& e) {
    EXPECT_EQ(e.code(), ErrorCode::Overflow);
  }
}

TEST(EntryRecordTest, ShortRecordsGiveEmptyCodesAndZeroes) {
  const std::string shortRecord = "01-05  101 SHORT NAME";  // 21 characters
  EXPECT_EQ(recordAccount(shortRecord), '\0');
  EXPECT_EQ(recordSubaccount(shortRecord), '\0');
  EXPECT_EQ(recordAmount(shortRecord), 0.0f);
  EXPECT_EQ(recordLineText(shortRecord), shortRecord);

  const std::string upTo37(37, 'X');
  EXPECT_EQ(recordAccount(upTo37), '\0');
  EXPECT_EQ(recordAccount(upTo37 + "D"), 'D');
  EXPECT_EQ(recordSubaccount(upTo37 + "D"), '\0');

  EXPECT_EQ(recordMonth(""), 0.0f);
  EXPECT_EQ(recordDate(""), "");
  EXPECT_EQ(recordItemNumber(""), 0.0);
  EXPECT_EQ(recordAmount(""), 0.0f);
  EXPECT_EQ(dateSortKey(""), -31.0);
}

TEST(EntryRecordTest, NameSearchComparesFromColumn12) {
  const EntryRecord r = buildRecord("01-05", "1", "Grocery Mart", "A", "*", "1");
  EXPECT_TRUE(recordNameStartsWith(r, ""));
  EXPECT_TRUE(recordNameStartsWith(r, "GROC"));
  EXPECT_TRUE(recordNameStartsWith(r, "GROCERY MART "));
  EXPECT_FALSE(recordNameStartsWith(r, "groc"));
  EXPECT_FALSE(recordNameStartsWith(r, "ROCERY"));
  EXPECT_TRUE(recordNameStartsWith("", ""));
  EXPECT_FALSE(recordNameStartsWith("01-05  101 GR", "GROCERY"));
}

TEST(EntryRecordTest, DateSortKey) {
  struct Case {
    std::string_view date;
    std::string_view name;
    std::string_view amount;
    double expected;
  };
  const Case cases[] = {
      {"01-05", "SHOP", "1", 5.0},
      {"3-15", "SHOP", "1", 77.0},  // month 3 before the dash, day 15
      {"12-05", "SHOP", "1", 346.0},
      {"12/05", "SHOP", "1", 353.0},      // no dash at all: the day is columns 1-2
      {"12/05", "A-3 SHOP", "1", 344.0},  // the first dash is in the name
      {"12/05", "SHOP", "-9", 350.0},     // or before a negative amount
      {"01-31", "SHOP", "1", 31.0},
      {"02-00", "SHOP", "1", 31.0},
      {"02-", "SHOP", "1", 31.0},    // the two characters after the dash are blanks
      {"VOID", "SHOP", "1", -31.0},  // month 0
      {"", "SHOP", "1", -31.0},
      {"01-40", "SHOP", "1", 40.0},  // among February's days
  };
  for (const Case& c : cases) {
    const EntryRecord r = buildRecord(c.date, "1", c.name, "A", "*", c.amount);
    EXPECT_EQ(dateSortKey(r), c.expected) << r;
  }
}

// The key of the usual MM-DD date is read straight from its digits; it must
// be the rule's key to the last bit, for any record text.
::testing::AssertionResult keyAsTheRule(std::string_view record) {
  const double key = dateSortKey(record);
  const double rule = dateSortKeyByRule(record);
  if (std::bit_cast<std::uint64_t>(key) != std::bit_cast<std::uint64_t>(rule)) {
    return ::testing::AssertionFailure() << '"' << record << "\": " << key << " against " << rule;
  }
  return ::testing::AssertionSuccess();
}

TEST(EntryRecordTest, DateSortKeyOfEveryTwoDigitMonthAndDay) {
  for (int month = 0; month <= 99; ++month) {
    for (int day = 0; day <= 99; ++day) {
      const std::string date = {
          static_cast<char>('0' + month / 10), static_cast<char>('0' + month % 10), '-',
          static_cast<char>('0' + day / 10), static_cast<char>('0' + day % 10)};
      const double expected = (month - 1) * 31.0 + day;
      // Dashes after the date do not move the day.
      for (const EntryRecord& r : {buildRecord(date, "1", "SHOP", "A", "*", "1"),
                                   buildRecord(date, "", "A-3 SHOP", "A", "*", "-9"), date}) {
        ASSERT_EQ(dateSortKey(r), expected) << r;
        ASSERT_TRUE(keyAsTheRule(r));
      }
    }
  }
}

// Dates that look like MM-DD at a glance; the shortcut must leave each to
// the rule.
TEST(EntryRecordTest, DateSortKeyOfNearlyMmDdDates) {
  struct Case {
    std::string_view record;
    double expected;
  };
  const Case cases[] = {
      {"12-5  ", 346.0},  // the day is "5 "
      {"12-0X", 341.0},   // "0X" reads as 0
      {" 2-05", 36.0},    // month " 2"; the first dash is in column 3 still
      {"12--5", 336.0},   // the day is "-5"
      {"12-+5", 346.0},   // and here "+5"
      {"1.-05", 5.0},     // month "1."
      {"1E-05", 5.0},     // month "1E", an exponent without digits
      {"&H-05", -26.0},   // month "&H", no hexadecimal digit
      {"12-1E", 342.0},   // day "1E"
      {"12-0", 341.0},    // the record ends after one day digit
      {"12-", 341.0},     // and here before it
      {"1:-05", 5.0},     // ":" just above "9"
      {"1/-05", 5.0},     // "/" just below "0"
      {"12=05", 353.0},   // no dash: the day is columns 1-2
      {"12\xAD"
       "05",
       353.0},  // a byte whose low bits are those of "-"
  };
  for (const Case& c : cases) {
    // Alone, and with the rest of a record after it: the key reads the
    // columns of a long record all at once.
    for (const std::string& record : {std::string(c.record), std::string(c.record) + "   SHOP"}) {
      EXPECT_EQ(dateSortKey(record), c.expected) << '"' << record << '"';
      EXPECT_TRUE(keyAsTheRule(record));
    }
  }
}

TEST(EntryRecordTest, DateSortKeyOfRandomTexts) {
  std::mt19937_64 random(0x64617465);
  const auto below = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  constexpr std::string_view kDateCharacters = "0123456789-- ./+E&H:\xB0";
  constexpr std::string_view kAnyCharacters = "0123456789- .+-EDH&$,ABC\t\r\xB0\xFF";
  for (int i = 0; i < 200'000; ++i) {
    std::string record;
    // Mostly MM-DD-like fronts, so that every near miss of the shortcut is met.
    const std::size_t front = below(7);
    for (std::size_t k = 0; k < front; ++k) {
      const bool usual = below(4) != 0;
      record += usual ? (k == 2 ? '-' : static_cast<char>('0' + below(10)))
                      : kDateCharacters[below(kDateCharacters.size())];
    }
    for (std::size_t k = below(3) == 0 ? below(45) : 0; k > 0; --k) {
      record += kAnyCharacters[below(kAnyCharacters.size())];
    }
    ASSERT_TRUE(keyAsTheRule(record));
  }
}

// The sort's comparison reads whole-number keys where both dates are MM-DD
// and the rule's keys otherwise: every pair must come out in the order of the
// rule's keys, MM-DD dates against near misses and other texts included.
TEST(EntryRecordTest, SortsAfterIsTheOrderOfTheRulesKeys) {
  std::mt19937_64 random(0x736f7274);
  const auto below = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  constexpr std::string_view kDateCharacters = "0123456789-- ./+E&H:";
  std::vector<std::string> records = {"",      "1",     "12-3",  "00-00", "99-99", "01-01",
                                      "12-31", " 2-05", "12--5", "1E-05", "&H-05"};
  while (records.size() < 700) {
    std::string record;
    for (std::size_t k = 0, front = 2 + below(5); k < front; ++k) {
      const bool usual = below(5) != 0;
      record += usual ? (k == 2 ? '-' : static_cast<char>('0' + below(10)))
                      : kDateCharacters[below(kDateCharacters.size())];
    }
    if (below(2) == 0) {
      record += "  101 SHOP                      A* 25.00";
    }
    records.push_back(record);
  }
  for (const std::string& a : records) {
    const double keyA = dateSortKeyByRule(a);
    for (const std::string& b : records) {
      ASSERT_EQ(sortsAfter(a, b), keyA > dateSortKeyByRule(b)) << '"' << a << "\" \"" << b << '"';
    }
  }
}

TEST(EntryFieldsTest, CutsToWidths) {
  EntryFields f{"01-05", "1", std::string(30, 'n'), "Dep", "xyz", "10"};
  cutToWidths(f);
  EXPECT_EQ(f.name, std::string(25, 'n'));
  EXPECT_EQ(f.account, "D");
  EXPECT_EQ(f.subaccount, "x");
  EXPECT_EQ(buildRecord(f).substr(37, 2), "DX");

  EntryFields empty{"01-05", "1", "", "", "", ""};
  cutToWidths(empty);
  EXPECT_EQ(empty.account, " ");
  EXPECT_EQ(empty.subaccount, "*");
  const EntryRecord r = buildRecord(empty);
  EXPECT_EQ(recordAccount(r), ' ');
  EXPECT_EQ(recordSubaccount(r), '*');
  EXPECT_EQ(r.size(), 40u);
}

}  // namespace
}  // namespace meridux
