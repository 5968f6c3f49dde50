// The OFX reader against libofx's own sample statements, with ofxdump (the
// tool libofx ships, run in UTC) as the reference for every transaction.
#include "books/statement/ofx_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "books/bad_input.h"
#include "books/statement/ofx_text.h"
#include "books/statement/testing/statement_files.h"

namespace meridux::importer {
namespace {

using statement::Statement;
using testing::kCrashSamples;
using testing::sampleBytes;
using testing::sampleFile;
using testing::TempDir;

// What ofxdump prints for one transaction.
struct Dumped {
  std::string date;  // YYYY-MM-DD of "Date posted"
  std::string amount;
  std::string id;
  std::string checkNumber;
  std::string name;
};

std::string isoOfDumpDate(const std::string& text) {
  // "Fri Sep 10 10:59:00 2021 UTC"
  static const std::map<std::string, std::string> months = {
      {"Jan", "01"}, {"Feb", "02"}, {"Mar", "03"}, {"Apr", "04"}, {"May", "05"}, {"Jun", "06"},
      {"Jul", "07"}, {"Aug", "08"}, {"Sep", "09"}, {"Oct", "10"}, {"Nov", "11"}, {"Dec", "12"}};
  std::istringstream in(text);
  std::string weekday, month, day, time, year;
  in >> weekday >> month >> day >> time >> year;
  return year + "-" + months.at(month) + "-" + (day.size() == 1 ? "0" + day : day);
}

std::vector<Dumped> ofxdump(const std::string& path) {
  const std::string tool = testing::findTool("ofxdump");
  EXPECT_FALSE(tool.empty()) << "ofxdump is not installed (Debian package ofx)";
  const testing::ToolRun run = testing::runInUtc({tool, path});
  std::vector<Dumped> out;
  std::istringstream lines(run.out);
  std::string line;
  const auto value = [&](std::string_view label) -> std::optional<std::string> {
    const auto at = line.find(label);
    if (at == std::string::npos) {
      return std::nullopt;
    }
    return line.substr(at + label.size());
  };
  while (std::getline(lines, line)) {
    if (line.rfind("ofx_proc_transaction", 0) == 0) {
      out.emplace_back();
    } else if (out.empty() || line.rfind("    ", 0) != 0) {
      continue;
    } else if (auto v = value("Date posted: ")) {
      out.back().date = isoOfDumpDate(*v);
    } else if (auto a = value("Total money amount: ")) {
      out.back().amount = *a;
    } else if (auto i = value("Financial institution's ID for this transaction: ")) {
      out.back().id = *i;
    } else if (auto c = value("Check number: ")) {
      out.back().checkNumber = *c;
    } else if (auto n = value("Name of payee or transaction description: ")) {
      out.back().name = *n;
    }
  }
  return out;
}

// A name as libofx leaves it after an "&" it takes for an entity reference.
std::string withoutEntities(const std::string& name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const bool entity = name[i] == '&' && i + 1 < name.size() &&
                        std::isalnum(static_cast<unsigned char>(name[i + 1]));
    if (!entity) {
      out += name[i];
      continue;
    }
    while (i + 1 < name.size() && std::isalnum(static_cast<unsigned char>(name[i + 1]))) {
      ++i;
    }
  }
  return out;
}

struct BankSample {
  std::string name;
  std::size_t transactions;
  std::optional<std::string> ledgerBalance;
};

class OfxBankSampleTest : public ::testing::TestWithParam<BankSample> {};

TEST_P(OfxBankSampleTest, EveryTransactionAsOfxdumpReadsIt) {
  const BankSample& sample = GetParam();
  TempDir dir;
  const std::string path = sampleFile(dir, sample.name);
  const std::string bytes = testing::readWhole(path);
  const Statement s = readOfx(bytes);
  const std::vector<Dumped> dumped = ofxdump(path);

  ASSERT_EQ(s.transactions.size(), sample.transactions);
  ASSERT_EQ(dumped.size(), sample.transactions);
  EXPECT_EQ(s.format, statement::Format::Ofx);
  EXPECT_EQ(s.ledgerBalance, sample.ledgerBalance);
  for (std::size_t i = 0; i < dumped.size(); ++i) {
    const auto& t = s.transactions[i];
    SCOPED_TRACE("transaction " + std::to_string(i) + " at line " + std::to_string(t.sourceLine));
    EXPECT_EQ(t.date, dumped[i].date);
    EXPECT_EQ(t.amount, dumped[i].amount);
    EXPECT_EQ(t.id, dumped[i].id);
    EXPECT_EQ(t.checkNumber, dumped[i].checkNumber);
    // ofxdump shows a name cut where libofx took a bare "&" for an entity
    // ("AT&T" as "AT"); this reader keeps it whole.
    EXPECT_EQ(withoutEntities(t.payee), dumped[i].name);
    EXPECT_GT(t.sourceLine, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    LibofxSamples,
    OfxBankSampleTest,
    ::testing::Values(BankSample{"fake1.ofx", 107, "762.38"},
                      BankSample{"fake2.ofx", 118, "1095.20"},
                      BankSample{"fake3.ofx", 117, "934.69"},
                      BankSample{"example-listing1.xml", 2, "256.94"},
                      BankSample{"example-listing2.xml", 2, "256.94"},
                      BankSample{"ofx-2.1.1-sect-16.5.4.2.ofx", 1, "2156.56"},
                      BankSample{"ofx_spec160_stmtrs_example.sgml", 2, "200.29"},
                      BankSample{"ofx_spec201_stmtrs_example.xml", 2, "200.29"}),
    [](const ::testing::TestParamInfo<BankSample>& p) {
      std::string name = p.param.name;
      for (char& c : name) {
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      }
      return name;
    });

TEST(OfxReaderTest, SourceLinesPointAtEachStmttrn) {
  const std::string bytes = sampleBytes("ofx_spec160_stmtrs_example.sgml");
  const Statement s = readOfx(bytes);
  ASSERT_EQ(s.transactions.size(), 2u);
  std::vector<std::string> lines;
  std::istringstream in(bytes);
  for (std::string l; std::getline(in, l);) {
    lines.push_back(l);
  }
  for (const auto& t : s.transactions) {
    EXPECT_NE(lines.at(static_cast<std::size_t>(t.sourceLine - 1)).find("<STMTTRN>"),
              std::string::npos);
  }
  EXPECT_EQ(s.transactions[0].date, "1996-10-04");
  EXPECT_EQ(s.transactions[1].date, "1996-10-20");
  EXPECT_EQ(s.balanceDate, "1996-10-29");
}

// In a 1.x file libofx drops what follows a bare "&" ("AT&T" is "AT").
TEST(OfxReaderTest, AmpersandNamesComeThroughWhole) {
  const Statement s = readOfx(sampleBytes("fake1.ofx"));
  std::map<std::string, int> seen;
  for (const auto& t : s.transactions) {
    ++seen[t.payee];
  }
  EXPECT_GT(seen["AT&T"], 0);
  EXPECT_GT(seen["PG&E"], 0);
  EXPECT_GT(seen["K&L Wines"], 0);
  EXPECT_EQ(seen.count("AT"), 0u);
  EXPECT_EQ(seen.count("K Wines"), 0u);
}

// The bank's day is the first eight digits of DTPOSTED, whatever the time
// of day, the zone written after it or the zone the reader is in.
TEST(OfxReaderTest, TheBanksDayInEveryTimeZone) {
  std::string bytes = sampleBytes("ofx-2.1.1-sect-16.5.4.2.ofx");
  const std::string from = "<DTPOSTED>20050824080000";
  const auto at = bytes.find(from);
  ASSERT_NE(at, std::string::npos);
  for (const char* zone : {"UTC", "Pacific/Kiritimati", "Pacific/Pago_Pago", "Asia/Kolkata"}) {
    for (const char* posted : {"20050824", "20050824235959[-5:EST]", "20050824000001[+14:LINT]",
                               "20050824120000.000[-12]"}) {
      SCOPED_TRACE(std::string(zone) + " " + posted);
      testing::ScopedEnv tz("TZ", zone);
      std::string changed = bytes;
      changed.replace(at, from.size(), std::string("<DTPOSTED>") + posted);
      const Statement s = readOfx(changed);
      ASSERT_EQ(s.transactions.size(), 1u);
      EXPECT_EQ(s.transactions[0].date, "2005-08-24");
    }
  }
}

TEST(OfxReaderTest, CreditCardAndInvestmentStatementsAreRefused) {
  struct Case {
    std::string sample;
    std::string says;
  };
  const std::vector<Case> cases = {
      {"ofx-2.1.1-sect-16.5.3.2.ofx", "credit-card"},  // a bank and a card statement
      {"ofx-2.1.1-sect-13.12.ofx", "investment"},
      {"ofx-2.1.1-sect-16.5.6.2.ofx", "investment"},
      {"another-example.xml", "investment"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sample);
    try {
      readOfx(sampleBytes(c.sample));
      ADD_FAILURE() << "read";
    } catch (const BadInput& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

// libofx's fuzzing samples: each once crashed libofx. Refused, never a crash
// (the sanitizer build runs this too).
TEST(OfxReaderTest, CrashSamplesAndNonStatementsAreRefused) {
  std::vector<std::string> samples = kCrashSamples;
  samples.insert(samples.end(), {"failing-ofx-file1.xml", "failing-ofx-file2.xml",
                                 "ofx-2.1.1-sect-8.5.5.ofx", "ofx-2.1.1-sect-13.13.ofx"});
  for (const std::string& name : samples) {
    SCOPED_TRACE(name);
    const std::string bytes = sampleBytes(name);
    ASSERT_FALSE(bytes.empty());
    EXPECT_THROW(readOfx(bytes), BadInput);
  }
}

// libofx copies the statement into TMPDIR: a private directory there is
// made for it and goes with it, whatever the outcome.
TEST(OfxReaderTest, NoTemporaryFileIsLeft) {
  TempDir tmp;
  testing::ScopedEnv env("TMPDIR", tmp.path().c_str());
  EXPECT_NO_THROW(readOfx(sampleBytes("fake2.ofx")));
  EXPECT_THROW(readOfx(sampleBytes("use-after-free.ofx")), BadInput);
  EXPECT_THROW(readOfx("not a statement"), BadInput);
  EXPECT_TRUE(tmp.names().empty());
  EXPECT_STREQ(std::getenv("TMPDIR"), tmp.path().c_str());
}

TEST(OfxReaderTest, AStatementWhoseTextLibofxDoesNotFollowIsRefused) {
  std::string bytes = sampleBytes("ofx_spec160_stmtrs_example.sgml");
  struct Case {
    std::string from;
    std::string to;
  };
  const std::vector<Case> cases = {
      {"<DTPOSTED>19961004", "<DTPOSTED>19961304"},  // month 13
      {"<DTPOSTED>19961004", "<DTPOSTED>1996"},
      {"<TRNAMT>-200.00", "<TRNAMT>-2OO.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    std::string changed = bytes;
    changed.replace(changed.find(c.from), c.from.size(), c.to);
    try {
      readOfx(changed);
      ADD_FAILURE() << "read";
    } catch (const BadInput& e) {
      EXPECT_GT(e.line(), 0) << e.what();
    }
  }
}

// A 1.x statement of one transaction per payee and amount.
std::string sgmlStatement(const std::string& header,
                          const std::vector<std::pair<std::string, std::string>>& lines) {
  std::string out = "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\n" + header +
                    "\n\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><CURDEF>USD\n"
                    "<BANKACCTFROM><BANKID>1<ACCTID>2<ACCTTYPE>CHECKING</BANKACCTFROM>\n"
                    "<BANKTRANLIST>\n";
  int id = 0;
  for (const auto& [payee, amount] : lines) {
    out += "<STMTTRN><TRNTYPE>OTHER<DTPOSTED>20210910<TRNAMT>" + amount + "<FITID>" +
           std::to_string(++id) + "<NAME>" + payee + "\n</STMTTRN>\n";
  }
  return out + "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n";
}

// libofx ends a UTF-8 name at its first malformed byte ("OVER"): each such
// byte is "?" and the rest of the name is kept, in a 1.x and a 2.x file.
TEST(OfxReaderTest, AMalformedUtf8ByteDoesNotEndTheName) {
  const std::vector<std::pair<std::string, std::string>> lines = {
      {"over\xc0\xafslash", "-1.00"}, {"a\xed\xa0\x80z", "-2.00"}, {"Caf\xc3\xa9", "-3.00"}};
  const std::vector<std::string> wanted = {"over??slash", "a???z", "Caf\xc3\xa9"};
  for (const std::string header :
       {"ENCODING:UTF-8\nCHARSET:NONE", "ENCODING:UTF-8\nCHARSET:CSUNICODE"}) {
    SCOPED_TRACE(header);
    const Statement s = readOfx(sgmlStatement(header, lines));
    ASSERT_EQ(s.transactions.size(), 3u);
    for (std::size_t i = 0; i < wanted.size(); ++i) {
      EXPECT_EQ(s.transactions[i].payee, wanted[i]);
    }
  }
  std::string xml = sampleBytes("ofx_spec201_stmtrs_example.xml");
  xml.insert(xml.find("<CHECKNUM>"), "<NAME>over\xc0\xafslash</NAME>");
  const Statement s = readOfx("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + xml);
  ASSERT_EQ(s.transactions.size(), 2u);
  EXPECT_EQ(s.transactions[0].payee, "over??slash");
  // A Windows-1252 statement's bytes are its own, not malformed UTF-8.
  const Statement latin =
      readOfx(sgmlStatement("ENCODING:USASCII\nCHARSET:1252", {{"Caf\xe9", "-1.00"}}));
  EXPECT_EQ(latin.transactions.at(0).payee, "Caf\xc3\xa9");
}

// A line of amount zero moves no money: it is no transaction, but is kept
// apart, so that the import can say that it skipped it.
TEST(OfxReaderTest, AZeroAmountIsSkipped) {
  const Statement s = readOfx(sgmlStatement("ENCODING:USASCII\nCHARSET:1252", {{"Zero", "0"},
                                                                               {"Pay", "5.00"},
                                                                               {"Minus zero", "-0"},
                                                                               {"Cents", "-0.00"},
                                                                               {"Fee", "-0.01"}}));
  std::vector<std::string> kept;
  for (const auto& t : s.transactions) {
    kept.push_back(t.payee + " " + t.amount);
  }
  EXPECT_EQ(kept, (std::vector<std::string>{"Pay 5.00", "Fee -0.01"}));
  std::vector<std::string> skipped;
  for (const auto& t : s.skipped) {
    skipped.push_back(t.payee + " " + t.amount);
    EXPECT_GT(t.sourceLine, 0);
  }
  EXPECT_EQ(skipped, (std::vector<std::string>{"Zero 0.00", "Minus zero 0.00", "Cents 0.00"}));
}

}  // namespace
}  // namespace meridux::importer

namespace meridux::importer {
namespace {

// libofx drops a PAYEE aggregate, the other way a statement names the
// payee: its NAME is the transaction's, in a 1.x file (values without end
// tags) and a 2.x one, and a NAME of the transaction's own comes first.
TEST(OfxReaderTest, APayeeAggregateNamesTheTransaction) {
  struct Case {
    std::string sample;
    std::string payee;  // inserted at the end of the first transaction
    std::string wanted;
  };
  const std::string sgml = "ofx_spec160_stmtrs_example.sgml";
  const std::string xml = "ofx_spec201_stmtrs_example.xml";
  const std::vector<Case> cases = {
      {sgml, "<PAYEE>\n<NAME>K&L Wines\n<ADDR1>1 Main St\n<CITY>Town\n</PAYEE>\n", "K&L Wines"},
      {sgml, "<payee><name> Joe's Garage <addr1>2 Side St</payee>", "Joe's Garage"},
      {sgml, "<NAME>Own name\n<PAYEE>\n<NAME>Payee\n</PAYEE>\n", "Own name"},
      {xml,
       "<PAYEE>\n<NAME>K&amp;L Wines</NAME>\n<ADDR1>1 Main St</ADDR1>\n"
       "<CITY>Town</CITY>\n</PAYEE>\n",
       "K&L Wines"},
      {xml, "<PAYEE><NAME>Joe's Garage</NAME><ADDR1>2</ADDR1></PAYEE>", "Joe's Garage"},
      {xml, "<PAYEE>\n<NAME>Payee</NAME>\n</PAYEE>\n<NAME>Own name</NAME>\n", "Own name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sample + ": " + c.payee);
    std::string bytes = sampleBytes(c.sample);
    bytes.insert(bytes.find("</STMTTRN>"), c.payee);
    const Statement s = readOfx(bytes);
    ASSERT_EQ(s.transactions.size(), 2u);
    EXPECT_EQ(s.transactions[0].payee, c.wanted);
    EXPECT_EQ(s.transactions[0].checkNumber, "1000");
    // The rewrite keeps the lines, so the second transaction stays where
    // the text has it.
    const std::string escaped = escapeBareAmpersands(bytes);
    const std::string rewritten = withPayeeNames(escaped, scanOfx(escaped));
    EXPECT_EQ(std::count(rewritten.begin(), rewritten.end(), '\n'),
              std::count(escaped.begin(), escaped.end(), '\n'));
    EXPECT_EQ(scanOfx(rewritten).transactions[1].line, s.transactions[1].sourceLine);
  }
}

}  // namespace
}  // namespace meridux::importer
