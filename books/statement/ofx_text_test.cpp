#include "books/statement/ofx_text.h"

#include <gtest/gtest.h>

namespace meridux::importer {
namespace {

TEST(OfxTextTest, BareAmpersandsAreEscaped) {
  struct Case {
    std::string in;
    std::string out;
  };
  const std::vector<Case> cases = {
      {"<NAME>AT&T\n", "<NAME>AT&amp;T\n"},
      {"<NAME>A & Z", "<NAME>A &amp; Z"},
      {"<NAME>AT&amp;T", "<NAME>AT&amp;T"},
      {"&lt;&gt;&quot;&apos;", "&lt;&gt;&quot;&apos;"},
      {"&#233;&#xE9;", "&#233;&#xE9;"},
      {"&#;&#x;&amp", "&amp;#;&amp;#x;&amp;amp"},
      {"&", "&amp;"},
      {"PG&E\nK&L", "PG&amp;E\nK&amp;L"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(escapeBareAmpersands(c.in), c.out) << c.in;
  }
}

TEST(OfxTextTest, ScansTransactionsAndBalancesWithTheirLines) {
  const std::string sgml =
      "OFXHEADER:100\n"
      "<OFX>\n"
      "<STMTRS><BANKTRANLIST>\n"
      "<!-- <STMTTRN> in a comment -->\n"
      "<stmttrn>\n"
      "<DTPOSTED>20050824080000[-7:PDT]  <!-- the day -->\n"
      "<TRNAMT> -80.00\n"
      "<FITID>219378\n"
      "</STMTTRN>\n"
      "<STMTTRN><TRNAMT>5</TRNAMT><DTPOSTED>20050825</DTPOSTED></STMTTRN>\n"
      "</BANKTRANLIST>\n"
      "<LEDGERBAL><BALAMT>2156.56<DTASOF>20050831</LEDGERBAL></STMTRS>\n"
      "<STMTRS><LEDGERBAL><BALAMT>1<DTASOF>20050901</LEDGERBAL></STMTRS>\n";
  const RawStatement raw = scanOfx(sgml);
  ASSERT_EQ(raw.transactions.size(), 2u);
  EXPECT_EQ(raw.transactions[0].line, 5);
  EXPECT_EQ(raw.transactions[0].datePosted, "20050824080000[-7:PDT]");
  EXPECT_EQ(raw.transactions[0].amount, "-80.00");
  EXPECT_EQ(raw.transactions[0].fitId, "219378");
  EXPECT_EQ(raw.transactions[1].line, 10);
  EXPECT_EQ(raw.transactions[1].amount, "5");
  EXPECT_EQ(raw.transactions[1].datePosted, "20050825");
  EXPECT_EQ(raw.transactions[1].statement, 1);
  ASSERT_EQ(raw.ledgerBalances.size(), 2u);
  EXPECT_EQ(raw.ledgerBalances[0].amount, "2156.56");
  EXPECT_EQ(raw.ledgerBalances[0].asOf, "20050831");
  EXPECT_EQ(raw.ledgerBalances[0].statement, 1);
  EXPECT_EQ(raw.ledgerBalances[1].statement, 2);
}

}  // namespace
}  // namespace meridux::importer
