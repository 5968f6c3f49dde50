// Which account money out goes to: the rules, the statement's category, the
// payee's earlier entries, --debit-account; and the line that says which.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>

#include "books/decimal.h"
#include "books/statement/testing/statement_files.h"
#include "datafile/data_file.h"
#include "register/entry_record.h"
#include "tools/import/entry_builder.h"
#include "tools/import/import_program.h"
#include "tools/import/payee_memory.h"

namespace meridux::importer {
namespace {

using testing::findTool;
using testing::readWhole;
using testing::runInUtc;
using testing::sampleBytes;
using testing::TempDir;
using testing::writeWhole;

// The sample configuration's accounts, M renamed for ofx2qif's category.
std::string configText(const std::string& accountM = "Miscellaneous") {
  // The lines end in CR LF, and the names follow the four heading lines directly.
  std::string text = "Household checking\r\n14\r\n1\r\n15\r\n";
  // The order gives the letters: Household is A, Automobile B, Food F, Health H, Kids K, the
  // replaceable name M and Nonrecurring N. The tests expect these letters, so a name must not be
  // moved. c_str() gives the list a single element type.
  for (const std::string name :
       {"Household", "Automobile", "Clothing", "Deposits", "Entertainment", "Food", "Gifts",
        "Health", "Insurance", "Job expenses", "Kids", "Loans", accountM.c_str(), "Nonrecurring"}) {
    text += name + "\r\n";
  }
  return text;
}

struct Imported {
  // Starts at -1, so a result that was never filled in cannot pass for success.
  int status = -1;
  std::string out;
  std::string err;
};

// Runs whole imports in a folder of its own for each test: a test writes its configuration, rules,
// statement and registers there, calls import and reads the decisions from the printed lines.
class PayeeAccountsTest : public ::testing::Test {
 protected:
  // Calls the program as a function, with string streams for its output and the test's folder as
  // its directory, so that arguments such as "bank.qif" name files in that folder.
  Imported import(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    Imported r;
    r.status = runImport(args, out, err, dir.path());
    r.out = out.str();
    r.err = err.str();
    return r;
  }

  // A register of money-out entries (name, account), in the order given.
  void saveRegister(const std::string& file,
                    const std::string& fileDate,
                    const std::vector<std::pair<std::string, char>>& entries) {
    Register reg;
    int n = 0;
    for (const auto& [name, account] : entries) {
      ++n;
      // The name goes through entryName and upperCase, the same two steps with which the tests
      // below form a payee's key, so the entries and the statement's payees can be compared.
      reg.setRecord(
          n, buildRecord("05-" + std::string(n < 10 ? "0" : "") + std::to_string(n % 29 + 1), "",
                         upperCase(entryName(name)), std::string(1, account), "*", "10.00"));
    }
    // Set by hand once the records are in; n is the number of the last entry.
    reg.count = n;
    writeWhole(dir.file(file), dataFileBytes(fileDate, 0.0f, reg));
  }

  // The line of the statement's transaction that holds text.
  static std::string lineWith(const std::string& out, const std::string& text) {
    // Gives the first line that holds the text, so a payee that begins like another needs a longer
    // text to be found. When none does, the returned message makes the caller's check fail and
    // shows what was looked for.
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
      if (line.find(text) != std::string::npos) {
        return line;
      }
    }
    return "(no line with " + text + ")";
  }

  TempDir dir;
};

// Each step of the order in turn decides, and the line says which.
TEST_F(PayeeAccountsTest, RulesThenCategoryThenMemoryThenDebitAccount) {
  // Supplies the names that rules and categories refer to; "miscellaneous" in the rules has to
  // find account M whatever its capitals.
  writeWhole(dir.file("MERIDUX.CFG"), configText());
  writeWhole(dir.file("bank.rules"),
             "# payees the user placed\n"
             "if SHELL OIL 57442\n"
             " account2 miscellaneous\n"
             "\n"
             "if %memo carwash\n"
             " account2 Q\n");
  // Several transactions offer more than one step an answer, to show which wins: the first has a
  // matching rule, a usable category (Food) and a history in account E, and the rule must decide.
  // The payroll is money in, so its category Food is ignored and it goes to D.
  writeWhole(dir.file("bank.qif"),
             "!Type:Bank\n"
             "D06/01/2021\nT-41.50\nPSHELL OIL 57442 06/14\nLFood\n^\n"
             "D06/02/2021\nT-12.00\nPSHELL OIL #22\nMcarwash\nLautomobile:Fuel\n^\n"
             "D06/03/2021\nT-19.99\nPPep Boys 0042\nLNo Such Account\n^\n"
             "D06/04/2021\nT-8.00\nPNew Shop\n^\n"
             "D06/05/2021\nT-30.00\nPSafeway 1877\n^\n"
             "D06/06/2021\nT-60.00\nPCorner Store\nL[Health]\n^\n"
             "D06/07/2021\nT-15.00\nPPep Boys\nLDeposits\n^\n"
             "D06/08/2021\nT100.00\nPPayroll\nLFood\n^\n");
  // The three spellings of PEP BOYS count as one payee, with K each time. SAFEWAY is split between
  // F and H, so its history decides nothing. NEW SHOPPE is there to show that a similar name is
  // not taken for NEW SHOP.
  saveRegister("MAY.HOM", "05-31-2021",
               {{"PEP BOYS 11", 'K'},
                {"PEP BOYS #3", 'K'},
                {"PEP BOYS", 'K'},
                {"SAFEWAY 12", 'F'},
                {"SAFEWAY 12", 'H'},
                {"SHELL OIL", 'E'},
                {"SHELL OIL", 'E'},
                {"NEW SHOPPE", 'E'},
                {"NEW SHOPPE", 'E'}});
  const std::vector<std::string> args = {"--rules",  "bank.rules",      "--date-format",
                                         "%m/%d/%Y", "--debit-account", "N",
                                         "JUNE.HOM", "bank.qif"};
  Imported r = import(args);
  ASSERT_EQ(r.status, 0) << r.err;
  // The spaces after the second PEP BOYS matter: without them lineWith would stop at the earlier
  // line of PEP BOYS 0042.
  const std::pair<const char*, const char*> want[] = {
      {"SHELL OIL 57442", "account M (rules line 3)"},
      // The rule of line 6 names no account: the category's top decides.
      {"SHELL OIL #22", "account B (QIF category \"automobile:Fuel\")"},
      {"PEP BOYS 0042", "account K (3 of the last 3 PEP BOYS entries)"},
      {"NEW SHOP", "account N (--debit-account; no history)"},
      {"SAFEWAY 1877",
       "account N (--debit-account; SAFEWAY entries disagree: 1 of the last 2 share an account)"},
      {"CORNER STORE", "account H (QIF category \"[Health]\")"},
      // A category of the deposits cannot take money out; the memory does.
      {"PEP BOYS    ", "account K (3 of the last 3 PEP BOYS entries)"},
      {"PAYROLL", "account D"},
  };
  for (const auto& [payee, why] : want) {
    const std::string line = lineWith(r.out, payee);
    // Compares the end of the line, so nothing may follow the reason. The size is checked first
    // because the subtraction would wrap around for a shorter line.
    EXPECT_TRUE(line.size() >= std::string_view(why).size() &&
                line.compare(line.size() - std::string_view(why).size(), std::string::npos, why) ==
                    0)
        << line;
  }

  // Without the memory, the payees it placed go to --debit-account.
  std::vector<std::string> noMemory = args;
  noMemory.insert(noMemory.begin(), {"--no-memory", "--dry-run"});
  // Counted from the end, where the register stands second to last, since the insertion moved the
  // front. A new register is named because JUNE.HOM now holds these transactions and they would be
  // found there again.
  noMemory[noMemory.size() - 2] = "JULY.HOM";
  r = import(noMemory);
  ASSERT_EQ(r.status, 0) << r.err;
  // The reason changes from the history to --no-memory, so the user can see why the payee's three
  // agreeing entries were not followed.
  EXPECT_NE(lineWith(r.out, "PEP BOYS 0042").find("account N (--debit-account; --no-memory)"),
            std::string::npos)
      << r.out;
  // --no-memory switches off one step only: rules decide as before.
  EXPECT_NE(lineWith(r.out, "SHELL OIL 57442").find("account M (rules line 3)"), std::string::npos);

  // Without --debit-account, a payee nothing places is refused by name.
  r = import({"--date-format", "%m/%d/%Y", "NEXT.HOM", "bank.qif"});
  // JUNE.HOM now holds one NEW SHOP entry, so the refusal also shows that a single earlier entry
  // does not place a payee.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("(New Shop, line 18) is money out and has no account: give --debit-account"),
            std::string::npos)
      << r.err;
  // The statement is refused as a whole: the transactions before it that did have an account are
  // not written either.
  EXPECT_FALSE(dir.has("NEXT.HOM"));
}

// ofx2qif writes each transaction's type as its category: named as an
// account in the configuration, it places every withdrawal.
TEST_F(PayeeAccountsTest, OfxToQifCategoriesNameAnAccount) {
  // Renames account M to the category that the converted statement carries; with the usual name
  // nothing would link the two.
  writeWhole(dir.file("MERIDUX.CFG"), configText("Generic debit"));
  writeWhole(dir.file("fake1.ofx"), sampleBytes("fake1.ofx"));
  const testing::ToolRun qif = runInUtc({findTool("ofx2qif"), dir.file("fake1.ofx")});
  ASSERT_EQ(qif.status, 0) << qif.err;
  // Checks the converter's output first, so that a missing category shows up here and not as a
  // wrong account below.
  ASSERT_NE(qif.out.find("LGeneric debit"), std::string::npos);
  writeWhole(dir.file("fake1.qif"), qif.out);
  const Imported r = import({"--date-format", "%d/%m/%Y", "MAINACCT.HOM", "fake1.qif"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::size_t out = 0;
  std::size_t placed = 0;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    // Counts the added money out only: other decisions begin with another word, and deposits go to
    // account D.
    if (line.rfind("new      ", 0) == 0 && line.find("account D") == std::string::npos) {
      ++out;
      // Adds 1 when the line names both the account and the category as its reason, else 0.
      placed += line.find("account M (QIF category \"Generic debit\")") != std::string::npos;
    }
  }
  // Without a lower bound the comparison below would also hold for 0 and 0, when no line was
  // recognised.
  EXPECT_GT(out, 30u);
  EXPECT_EQ(placed, out) << r.out;
}

// An OFX statement's rules match the payee and the memo with hledger's
// matchers; rules that only a CSV file can use are refused.
TEST_F(PayeeAccountsTest, RulesOfAnOfxStatement) {
  writeWhole(dir.file("MERIDUX.CFG"), configText());
  writeWhole(dir.file("fake1.ofx"), sampleBytes("fake1.ofx"));
  // The expected texts quote these line numbers: 2, 6 and 12 are the account2 lines that may
  // decide. "Food" and "B" show that an account can be given by name or by letter.
  writeWhole(dir.file("ofx.rules"),
             "if safeway|trader joe\n"
             " account2 Food\n"
             "\n"
             "if %payee ^union\n"
             "%memo nothing-like-this\n"
             " account2 B\n"
             "\n"
             "if %payee ^chevron\n"
             "& %memo nothing-like-this\n"
             " account2 B\n"
             "\n"
             "account2 M\n");
  const Imported r = import({"--rules", "ofx.rules", "MAINACCT.HOM", "fake1.ofx"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(lineWith(r.out, "SAFEWAY").find("account F (rules line 2)"), std::string::npos)
      << r.out;
  EXPECT_NE(lineWith(r.out, "TRADER JOE'S").find("account F (rules line 2)"), std::string::npos);
  // Either matcher of lines 4-5 will do; both of lines 8-9 must match. An
  // if block wins over the top level, wherever that is written.
  EXPECT_NE(lineWith(r.out, "UNION 76").find("account B (rules line 6)"), std::string::npos);
  EXPECT_NE(lineWith(r.out, "CHEVRON").find("account M (rules line 12)"), std::string::npos);
  // No block mentions this payee, so the top-level account decides.
  EXPECT_NE(lineWith(r.out, "STARBUCKS").find("account M (rules line 12)"), std::string::npos);

  // Pairs a rules text with a part of the message it must cause. Two of them include the file and
  // line, so the place is checked as well as the reason.
  const std::pair<const char*, const char*> refused[] = {
      {"fields date,amount\n", "is for a CSV statement"},
      {"if foo\n description bar\n", "ofx.rules:2: \"description\" is not account2"},
      {"if %amount 12\n account2 B\n", "ofx.rules:1: %amount is neither %payee nor %memo"},
      {"if foo\n account2 %1\n", "names a field"},
  };
  for (const auto& [rules, why] : refused) {
    writeWhole(dir.file("ofx.rules"), rules);
    // All four use the same statement as above, so only the rules can cause the refusal.
    const Imported bad = import({"--rules", "ofx.rules", "--dry-run", "OTHER.HOM", "fake1.ofx"});
    EXPECT_EQ(bad.status, 1) << rules;
    EXPECT_NE(bad.err.find(why), std::string::npos) << bad.err;
  }
}

// Debian's homebank-data sample book: its first two thirds of money out as
// registers of a folder, a year each, the rest imported as a statement.
// Where the history of a payee agreed it must be followed, and where it did
// not the import must say so rather than guess.
struct BookOperation {
  std::string date;  // YYYY-MM-DD
  // Signed text with two decimals, such as "-12.50"; bookMoneyOut lets only negative amounts
  // through, and holdOut relies on that when it cuts off the first character.
  std::string amount;
  std::string payee;
  // The letter the book itself implies, against which the import's choice is judged.
  char account = 0;
};

// Finds name="value" in the text of one element. The space before the name keeps it from matching
// the end of a longer attribute name; a missing attribute gives an empty text.
std::string attribute(const std::string& element, const std::string& name) {
  const std::string key = " " + name + "=\"";
  const auto at = element.find(key);
  if (at == std::string::npos) {
    return {};
  }
  const auto start = at + key.size();
  std::string value = element.substr(start, element.find('"', start) - start);
  for (const auto& [entity, c] : {std::pair<std::string, std::string>{"&amp;", "&"},
                                  {"&lt;", "<"},
                                  {"&gt;", ">"},
                                  {"&quot;", "\""},
                                  {"&apos;", "'"}}) {
    // Goes on after the character just put in, so "&amp;amp;" becomes "&amp;" and is not decoded a
    // second time.
    for (auto p = value.find(entity); p != std::string::npos; p = value.find(entity, p + 1)) {
      value.replace(p, entity.size(), c);
    }
  }
  return value;
}

// Collects the text of each element from its "<" up to, not including, the next ">". The space
// after the tag keeps "pay" from also matching a longer tag. It depends on attribute values not
// holding a bare ">".
std::vector<std::string> elements(const std::string& xml, const std::string& tag) {
  std::vector<std::string> out;
  const std::string open = "<" + tag + " ";
  for (auto at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1)) {
    out.push_back(xml.substr(at, xml.find('>', at) - at));
  }
  return out;
}

// Reads the categories and payees into maps by key, then resolves each operation through them: the
// payee's name, the top category's letter, and the day number as a date. The result is in date
// order, which holdOut needs to split it into earlier and later operations.
std::vector<BookOperation> bookMoneyOut(const std::string& xml) {
  // The categories' own top category decides the account.
  const std::map<std::string, char> accountOf = {
      {"Alimony", 'A'},   {"Automobile", 'B'},    {"Bills", 'C'},  {"Health-care", 'H'},
      {"Insurance", 'I'}, {"Wage & Salary", 'J'}, {"Savings", 'L'}};
  std::map<std::string, std::string> top;
  // Category key to parent key; an empty parent marks a top category.
  std::map<std::string, std::string> parent;
  std::map<std::string, std::string> catName;
  for (const std::string& c : elements(xml, "cat")) {
    catName[attribute(c, "key")] = attribute(c, "name");
    parent[attribute(c, "key")] = attribute(c, "parent");
  }
  std::map<std::string, std::string> payees;
  for (const std::string& p : elements(xml, "pay")) {
    payees[attribute(p, "key")] = attribute(p, "name");
  }
  std::vector<BookOperation> out;
  for (const std::string& o : elements(xml, "ope")) {
    Decimal amount;
    const std::string payee = payees[attribute(o, "payee")];
    std::string cat = attribute(o, "category");
    // Drops operations that cannot be judged: no payee name, no category, an amount that does not
    // parse, or one that is not negative. A payee key missing from the map gives an empty name and
    // is dropped as well.
    if (payee.empty() || cat.empty() || !Decimal::parse(attribute(o, "amount"), amount) ||
        !amount.isNegative()) {
      continue;
    }
    // Climbs to the top category, since only those have a letter. An unknown key has an empty
    // parent and ends the climb; the parent links must not form a circle.
    while (!parent[cat].empty()) {
      cat = parent[cat];
    }
    const auto found = accountOf.find(catName[cat]);
    // GLib's day numbers: day 1 is 0001-01-01, day 719163 is 1970-01-01.
    const std::chrono::year_month_day day{
        std::chrono::sys_days{std::chrono::days{std::stol(attribute(o, "date")) - 719163}}};
    // The fixed width matters: holdOut takes characters 0 to 3 as the year and from 5 on as month
    // and day.
    char date[32];
    std::snprintf(date, sizeof date, "%04d-%02u-%02u", static_cast<int>(day.year()),
                  static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
    // Categories without a letter of their own go to M. No operation gets E or N, which leaves E
    // free for the altered history and N for --debit-account.
    out.push_back(BookOperation{date, amount.rounded(2).toString(2), payee,
                                found == accountOf.end() ? 'M' : found->second});
  }
  // Dates written this way sort as text. The stable sort keeps operations of one day in the book's
  // order, so the history is the same on each run.
  std::stable_sort(out.begin(), out.end(),
                   [](const BookOperation& a, const BookOperation& b) { return a.date < b.date; });
  return out;
}

// Assigned and abstained add up to the lines compared, and wrong counts among the assigned only.
// Unanimous and split leave a middle group out: histories that disagree a little but still decide.
struct HoldOut {
  int assigned = 0;
  int abstained = 0;
  int wrong = 0;
  int unanimous = 0;
  int split = 0;
};

class HoldOutTest : public PayeeAccountsTest {
 protected:
  // ops[0, cut) as registers of a year each (history gives their accounts),
  // the rest imported as a statement into a new register of the folder.
  HoldOut holdOut(const std::vector<BookOperation>& ops,
                  std::size_t cut,
                  const std::vector<char>& history,
                  const std::string& folder) {
    // Each run has its own folder, because the memory reads the registers beside the new one and
    // would otherwise mix two histories.
    std::filesystem::create_directory(dir.file(folder));
    std::map<std::string, Register> years;
    for (std::size_t i = 0; i < cut; ++i) {
      const BookOperation& o = ops[i];
      Register& reg = years[o.date.substr(0, 4)];
      // Raised before the record is set, so the first operation of a year becomes entry 1.
      ++reg.count;
      // "2021-03-15" gives the entry date "03-15", and "-12.50" the amount "12.50"; the money-out
      // account stands for the lost sign.
      reg.setRecord(reg.count, buildRecord(o.date.substr(5), "", upperCase(entryName(o.payee)),
                                           std::string(1, history[i]), "*", o.amount.substr(1)));
    }
    for (const auto& [year, reg] : years) {
      // The entries carry no year, so the year goes into the file's own date and its name.
      writeWhole(dir.file(folder + "/BOOK" + year + ".HOM"),
                 dataFileBytes("12-31-" + year, 0.0f, reg));
    }
    std::string qif = "!Type:Bank\n";
    for (std::size_t i = cut; i < ops.size(); ++i) {
      qif += "D" + ops[i].date + "\nT" + ops[i].amount + "\nP" + ops[i].payee + "\n^\n";
    }
    writeWhole(dir.file("rest.qif"), qif);
    // With N as the fallback no line is refused for want of an account, and the printed reason
    // tells a fallback from a decision.
    const Imported r = import({"--date-format", "%Y-%m-%d", "--debit-account", "N", "--dry-run",
                               folder + "/REST.HOM", "rest.qif"});
    EXPECT_EQ(r.status, 0) << r.err;

    // What the history of each payee says, newest first.
    std::map<std::string, std::vector<char>> latest;
    // Counts down from cut - 1 to 0; testing before the decrement is what lets an unsigned index
    // stop at 0. Going backwards puts the newest entry first.
    for (std::size_t i = cut; i-- > 0;) {
      std::vector<char>& h = latest[payeeKey(upperCase(entryName(ops[i].payee)))];
      // Keeps the latest ten entries of a payee, the span on which the expected outcome is worked
      // out.
      if (h.size() < 10) {
        h.push_back(history[i]);
      }
    }
    std::vector<std::string> lines;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
      // The new lines come in the statement's order, so line k belongs to operation cut + k.
      if (line.rfind("new      ", 0) == 0) {
        lines.push_back(line);
      }
    }
    HoldOut counts;
    // A skipped or matched line would shift that pairing, so the numbers must agree before the
    // comparisons mean anything.
    EXPECT_EQ(lines.size(), ops.size() - cut) << r.out;
    for (std::size_t i = cut; i < ops.size() && i - cut < lines.size(); ++i) {
      const std::string& line = lines[i - cut];
      const std::vector<char>& h = latest[payeeKey(upperCase(entryName(ops[i].payee)))];
      const auto shared = [&](char a) { return std::count(h.begin(), h.end(), a); };
      // One entry alone is no agreement: at least two are needed, with the same letter throughout.
      const bool agreed = h.size() >= 2 && shared(h.front()) == static_cast<long>(h.size());
      long most = 0;
      for (const char a : h) {
        most = std::max(most, shared(a));
      }
      // Less than three quarters, written in whole numbers: 8 of 10 gives 32 against 30 and
      // decides, 7 of 10 gives 28 and does not, nor does 1 of 2 with 4 against 6.
      const bool disagreed = h.size() < 2 || most * 4 < static_cast<long>(h.size()) * 3;
      const auto at = line.find("account ");
      EXPECT_NE(at, std::string::npos) << line;
      // 8 is the length of "account ", so this is the letter after it; 0 stands for a line without
      // one.
      const char given = at == std::string::npos ? 0 : line[at + 8];
      const bool abstained = line.find("(--debit-account; ") != std::string::npos;
      if (abstained) {
        ++counts.abstained;
      } else {
        ++counts.assigned;
        counts.wrong += given != ops[i].account;
      }
      // Looks at both sides: the import must have decided, and for the book's account. Falling
      // back to N would fail here.
      if (agreed) {
        ++counts.unanimous;
        EXPECT_FALSE(abstained) << line;
        EXPECT_EQ(given, ops[i].account) << "the history agreed: " << line;
      }
      // The opposite demand: with a short or split history, even a correct guess would fail.
      if (disagreed) {
        ++counts.split;
        EXPECT_TRUE(abstained) << "the history disagreed: " << line;
      }
    }
    std::cout << folder << ": " << cut << " operations of history, " << ops.size() - cut
              << " held out: assigned " << counts.assigned << ", abstained " << counts.abstained
              << ", wrong " << counts.wrong << " (history unanimous for " << counts.unanimous
              << ", split or short for " << counts.split << ")\n";
    return counts;
  }
};

TEST_F(HoldOutTest, ARealBookIsFollowedWhereItAgreesAndNotWhereItDisagrees) {
  const std::string book = "/usr/share/homebank/datas/example.xhb";
  const std::string xml = readWhole(book);
  // Fails when the sample book is not installed instead of passing without having tested anything.
  ASSERT_FALSE(xml.empty()) << "no " << book << " (install homebank-data)";
  const std::vector<BookOperation> ops = bookMoneyOut(xml);
  ASSERT_GT(ops.size(), 100u);
  // Two thirds of the operations, rounded down, become history: of 150, the first 100.
  const std::size_t cut = ops.size() * 2 / 3;
  // A copy of the accounts that can be altered below while ops keeps the book's own letters for
  // judging the result.
  std::vector<char> history;
  for (const BookOperation& o : ops) {
    history.push_back(o.account);
  }
  // The book gives each payee one category: its history agrees throughout.
  const HoldOut asBooked = holdOut(ops, cut, history, "BOOK");
  // Holds only if each payee held out has at least two earlier entries, all in one account.
  EXPECT_EQ(asBooked.unanimous, static_cast<int>(ops.size() - cut));
  EXPECT_EQ(asBooked.wrong, 0);

  // A user who changed their mind: of every third payee, every other entry
  // of the history went to E, and of the next, two of the latest ten.
  std::map<std::string, int> rank;
  for (const BookOperation& o : ops) {
    // Collects the distinct payee keys first; the numbers follow below in the map's sorted order,
    // so the choice of payees is the same on each run.
    rank.emplace(payeeKey(upperCase(entryName(o.payee))), 0);
  }
  int r = 0;
  for (auto& [key, n] : rank) {
    n = r++;
  }
  std::map<std::string, int> seen;
  // Walks from the newest entry back, so nth is 0 for a payee's latest entry.
  for (std::size_t i = cut; i-- > 0;) {
    const std::string key = payeeKey(upperCase(entryName(ops[i].payee)));
    const int nth = seen[key]++;
    // With ten entries, the first group loses nth 1, 3, 5, 7 and 9 to E, which leaves 5 of 10 and
    // splits the history; the second loses 1 and 4, which leaves 8 of 10 and still decides. The
    // remaining third is untouched.
    if ((rank[key] % 3 == 1 && nth % 2 == 1) || (rank[key] % 3 == 2 && (nth == 1 || nth == 4))) {
      history[i] = 'E';
    }
  }
  const HoldOut changed = holdOut(ops, cut, history, "CHANGED");
  EXPECT_GT(changed.split, 0);
  EXPECT_GT(changed.unanimous, 0);
  // Lines assigned beyond the unanimous ones must come from histories with a clear majority, so
  // this shows that a few strays do not stop a decision.
  EXPECT_GT(changed.assigned, changed.unanimous) << "eight of ten still decide";
  // The letters left in the majority are the book's own, so every decision made must still agree
  // with the book.
  EXPECT_EQ(changed.wrong, 0);
}

}  // namespace
}  // namespace meridux::importer
