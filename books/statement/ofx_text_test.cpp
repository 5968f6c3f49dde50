#include "books/statement/ofx_text.h"

#include <gtest/gtest.h>

#include "books/bad_input.h"
#include "books/statement/statement_bounds.h"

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

std::string transactions(std::size_t n, const std::string& name = "Shop") {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    out += "<STMTTRN>\n<DTPOSTED>20050824\n<TRNAMT>-1.00\n<NAME>" + name + "\n</STMTTRN>\n";
  }
  return out;
}

// What would make the parser after the scan open other files, expand
// entities without end, or take minutes, is refused by the scan itself with
// the line it stands on.
TEST(OfxTextTest, TheScanRefusesWhatNoBankStatementHolds) {
  const std::string head = "OFXHEADER:100\n\n";
  const std::string xml = "<?xml version=\"1.0\"?>\n<?OFX OFXHEADER=\"200\"?>\n";
  const std::string bomb =
      "<!DOCTYPE OFX [\n<!ENTITY % a \"xxxxxxxx\">\n<!ENTITY % b \"%a;%a;%a;%a;%a;%a;\">\n"
      "<!ENTITY % c \"%b;%b;%b;%b;%b;%b;\">\n]>\n";
  struct Case {
    std::string text;
    int line;
    std::string says;
  };
  const std::vector<Case> cases = {
      {xml + "<!DOCTYPE OFX SYSTEM \"/dev/zero\">\n<OFX></OFX>", 3, "a markup declaration"},
      {xml + "<!DOCTYPE OFX SYSTEM \"/etc/passwd\">\n<OFX></OFX>", 3, "a markup declaration"},
      {xml + bomb + "<OFX></OFX>", 3, "a markup declaration"},
      {head + "<OFX>\n<!ENTITY x SYSTEM \"/etc/passwd\">\n</OFX>", 4, "a markup declaration"},
      {head + "<OFX>\n<![ %e; [ <NAME>x ]]>\n</OFX>", 4, "a markup declaration"},
      {head + "<OFX>" + transactions(901), 3 + 5 * 900, "more than 900 transactions"},
      {head + "<OFX>" + transactions(1, std::string(4097, 'x')), 6, "NAME is 4098 bytes long"},
      {head + "<OFX>" + transactions(1, std::string(1 << 20, ' ') + "x"), 6, "NAME is"},
      {head + "<OFX>\n<" + std::string(5000, 'A') + ">", 4, "a tag is 5000 bytes"},
      {head + "<OFX>\n</STMTTRN>" + std::string(5000, '\n') + "<OFX>", 4,
       "the text after </STMTTRN> is 5000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 80));
    try {
      scanOfx(c.text);
      ADD_FAILURE() << "scanned";
    } catch (const BadInput& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
      EXPECT_EQ(e.line(), c.line) << e.what();
    }
  }
  // Up to the bounds, and comments and processing instructions, are read.
  const RawStatement full =
      scanOfx(xml + "<!-- <!DOCTYPE in a comment> -->\n<OFX>" +
              transactions(statement::kMaxTransactions - 1) +
              transactions(1, std::string(statement::kMaxFieldBytes - 1, 'x')));
  EXPECT_EQ(full.transactions.size(), statement::kMaxTransactions);
}

TEST(OfxTextTest, WhetherTheStatementIsUtf8) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"OFXHEADER:100\nDATA:OFXSGML\nENCODING:UTF-8\nCHARSET:NONE\n\n<OFX>", true},
      {"OFXHEADER:100\nENCODING: utf-8\r\nCHARSET:NONE\r\n\r\n<OFX>", true},
      {"OFXHEADER:100\nENCODING:USASCII\nCHARSET:1252\n\n<OFX><NAME>ENCODING:UTF-8", false},
      {"<?xml version=\"1.0\"?>\n<?OFX OFXHEADER=\"200\"?><OFX>", true},
      {"\xEF\xBB\xBF <?xml version=\"1.0\" encoding=\"UTF-8\"?><OFX>", true},
      {"<?xml version=\"1.0\" encoding='ISO-8859-1'?><OFX>", false},
      {"<OFX><NAME>x", false},
  };
  for (const auto& [text, utf8] : cases) {
    EXPECT_EQ(declaresUtf8(text), utf8) << text;
  }
}

}  // namespace
}  // namespace meridux::importer

namespace meridux::importer {
namespace {

TEST(OfxTextTest, ADeclaredLatinEncodingBecomesUtf8) {
  struct Case {
    std::string in;
    std::string out;
  };
  const std::string body = "\n<OFX><NAME>Caf\xe9 \x93M\xfcller\x94\n";
  const std::string utf8 = "\n<OFX><NAME>Caf\xc3\xa9 \xe2\x80\x9cM\xc3\xbcller\xe2\x80\x9d\n";
  const std::vector<Case> cases = {
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + body,
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + utf8},
      {" <?xml version='1.0' encoding = 'windows-1252' standalone='no'?>" + body,
       " <?xml version='1.0' encoding = 'UTF-8' standalone='no'?>" + utf8},
      {"<?xml version=\"1.0\" encoding=\"latin1\"?>" + body,
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + utf8},
      // Any other text is left as it is.
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + utf8,
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + utf8},
      {"<?xml version=\"1.0\"?>" + utf8, "<?xml version=\"1.0\"?>" + utf8},
      {"<?xml version=\"1.0\" encoding=\"KOI8-R\"?>" + body,
       "<?xml version=\"1.0\" encoding=\"KOI8-R\"?>" + body},
      {"OFXHEADER:100\nENCODING:USASCII\nCHARSET:1252\n" + body,
       "OFXHEADER:100\nENCODING:USASCII\nCHARSET:1252\n" + body},
      {"<OFX><NAME><?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + body,
       "<OFX><NAME><?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + body},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(withDeclaredEncodingAsUtf8(c.in), c.out) << c.in;
  }
}

}  // namespace
}  // namespace meridux::importer
