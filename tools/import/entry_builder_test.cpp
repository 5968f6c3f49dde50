/*
 * Checks the column texts made from a transaction against tables of small cases, and the refusals
 * by the message and line number they carry. Name cases compare raw code page 437 bytes before the
 * record is built, with one record built at the end to show the upper-casing. Account cases use a
 * made-up list of names in which two are replaced, so that both a letter and a name can be tried.
 */
#include "tools/import/entry_builder.h"

#include <gtest/gtest.h>

#include "books/bad_input.h"

namespace meridux::importer {
namespace {

using statement::Transaction;

TEST(EntryBuilderTest, NamesInTheCodePageAndTheColumn) {
  struct Case {
    std::string payee;
    std::string name;  // code page 437 bytes, before buildRecord upper-cases
  };
  // One literal is written in two pieces because a hex escape takes every hex digit after it:
  // "\xfe" directly followed by B would be read as one longer escape.
  const std::vector<Case> cases = {
      {"Trader Joe's", "Trader Joe's"},
      {"  Pep Boys \t", "Pep Boys"},
      {"Caf\xc3\xa9 M\xc3\xbcller", "Caf\x82 M\x81ller"},
      {"Z\xc5\x82oty \xe2\x82\xac", "Z?oty ?"},  // no ł, no euro sign
      {"A\xff\xfe"
       "B",
       "A??B"},  // not UTF-8
      {"The \"Best\" Shop", "The 'Best' Shop"},
      {"Line\none", "Line one"},
      {"Bell\x07", "Bell?"},
      {"A Name Of Thirty Characters Xx", "A Name Of Thirty Characte"},
      {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
       "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
       "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9",
       std::string(25, '\x82')},  // cut at 25 characters, not 25 bytes of UTF-8
  };
  for (const Case& c : cases) {
    EXPECT_EQ(entryName(c.payee), c.name) << c.payee;
  }
  // The record holds it upper-cased by the program's rule.
  EXPECT_EQ(buildRecord("06-10", "", entryName("Caf\xc3\xa9"), "A", "*", "1.00").substr(11, 4),
            "CAF\x90");
}

TEST(EntryBuilderTest, ItemNumbers) {
  EXPECT_EQ(itemFromCheckNumber("1044"), "1044");
  EXPECT_EQ(itemFromCheckNumber(" 12345 "), "12345");
  EXPECT_EQ(itemFromCheckNumber("123456"), std::nullopt);
  EXPECT_EQ(itemFromCheckNumber(""), std::nullopt);
  // The item number need not be digits; only emptiness and width are checked.
  EXPECT_EQ(itemFromCheckNumber("DEP"), "DEP");
}

TEST(EntryBuilderTest, AmountsOfTwoDecimalsWithoutSign) {
  struct Case {
    std::string amount;
    std::optional<std::string> text;  // nullopt: the import is refused
  };
  // Zeros at the end are no extra places, so "12.500" passes while "12.345" is refused. The limit
  // is on the text without its sign: "-99999.99" still fits the 8 characters.
  const std::vector<Case> cases = {
      {"-80.00", "80.00"},       {"1961.54", "1961.54"},      {"-80", "80.00"},
      {"0.5", "0.50"},           {"12.500", "12.50"},         {"99999.99", "99999.99"},
      {"-99999.99", "99999.99"}, {"100000.00", std::nullopt}, {"-100000", std::nullopt},
      {"12.345", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    Transaction t;
    t.date = "2021-06-12";
    t.amount = c.amount;
    t.payee = "Payroll";
    t.sourceLine = 47;
    if (c.text) {
      EXPECT_EQ(entryAmountText(t), *c.text);
      continue;
    }
    try {
      entryAmountText(t);
      // Reached only when nothing was thrown, which would otherwise let a refused amount pass
      // unnoticed.
      ADD_FAILURE() << "taken";
    } catch (const BadInput& e) {
      // The line must arrive twice, as a number in the exception and within the text of its
      // message.
      EXPECT_EQ(e.line(), 47);
      EXPECT_NE(std::string(e.what()).find("the transaction of 2021-06-12 for " + c.amount +
                                           " (Payroll, line 47)"),
                std::string::npos)
          << e.what();
    }
  }
}

TEST(EntryBuilderTest, AccountCodesByLetterOrName) {
  std::array<std::string, kAccountCount> names;
  for (std::size_t i = 0; i < names.size(); ++i) {
    names[i] = "Account " + std::string(1, static_cast<char>('A' + i));
  }
  // The other names stay "Account A", "Account C" and so on, so "account c" below finds the third
  // by its name, not by a letter.
  names[1] = "Groceries";
  names[4] = "Caf\x82";  // code page 437, as MERIDUX.CFG holds it
  EXPECT_EQ(accountCodeFor("b", names), 'B');
  EXPECT_EQ(accountCodeFor("N", names), 'N');
  EXPECT_EQ(accountCodeFor("groceries", names), 'B');
  EXPECT_EQ(accountCodeFor(" GROCERIES ", names), 'B');
  // The text looked for is UTF-8 and the name is code page 437; they meet only after the
  // conversion and the upper-casing of both.
  EXPECT_EQ(accountCodeFor("caf\xc3\xa9", names), 'E');
  EXPECT_EQ(accountCodeFor("account c", names), 'C');
  EXPECT_EQ(accountCodeFor("O", names), std::nullopt);
  // The text is compared whole here; splitting a category at its colon is left to the caller.
  EXPECT_EQ(accountCodeFor("expenses:food", names), std::nullopt);
  EXPECT_EQ(accountCodeFor("", names), std::nullopt);
}

}  // namespace
}  // namespace meridux::importer
