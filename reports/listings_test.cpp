/*
 * Drives the four register listings with scripted keys and compares the screen rows, the printer
 * bytes and the way the command ended. A key string holds the answers in the order the questions
 * come, so a new or moved question shifts the answers after it. Letting the keys run out is
 * deliberate in many tests: it stops the command at a question with the screen still showing it.
 * Table tests build a fresh harness for each case, because register entries, filters and printed
 * bytes would otherwise carry over. Tests that run a command twice on the fixture's own session
 * call resetAsMenu in between.
 */
#include "reports/listings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports/report_test_fixture.h"

namespace meridux::testing {
namespace {

// Forty blanks put the thirteen dashes in columns 41-53, right under the amounts of the listed
// entries.
const std::string kDashes = spaces(40) + "-------------";
const std::string kPressEnter = "   Press <ENTER> to continue";

// The label must be eight characters, as "Debits  " and "Deposits" are: 32 + 8 = 40, so the amount
// starts in column 41 like those above it.
std::string totalLine(std::string_view label, std::string_view amount13) {
  return spaces(32) + std::string(label) + std::string(amount13);
}

class ListingsTest : public ReportTest {
 protected:
  // Rows from `first` on hold these texts.
  void expectRows(int first, const std::vector<std::string>& rows) {
    // The row number goes into the message and the whole screen after it, since a shifted layout
    // usually shows only when all rows are seen together.
    for (std::size_t k = 0; k < rows.size(); ++k) {
      const int row = first + static_cast<int>(k);
      EXPECT_EQ(line(row), rows[k]) << "row " << row << "\n" << dump();
    }
  }
  // Counts from 1 as the register does, while the entry vectors in these tests count from 0.
  std::string rec(int i) { return s().reg.record(i); }
};

// ---------------------------------------------------------------- G

TEST_F(ListingsTest, PeriodAsksAreYouSureThenHardcopy) {
  // The one key answers the first question, so the run stops at the hardcopy question with nothing
  // typed after it.
  EXPECT_EQ(run(listByPeriod, "y"), Ended::KeysRanOut);
  expectRows(1, {"List items by period", " Are you sure? (Y/n)", "Yes", "",
                 "  Hardcopy needed? (Y,n)", ""});
}

TEST_F(ListingsTest, PeriodAnsweredNoShowsTheMainMenuAtOnce) {
  // The entry gives the listing something to show, so the four rows below also prove that
  // answering no stops before any listing.
  h.addEntries({"01-01      SHOP                      A* 1"});
  EXPECT_EQ(run(listByPeriod, "n"), Ended::MainMenu);
  expectRows(1, {"List items by period", " Are you sure? (Y/n)", "No", ""});
  EXPECT_EQ(h.io.keys.pending(), 0u);
}

TEST_F(ListingsTest, PeriodMonthOutOfRangeIsAskedAgain) {
  // Both 13 and 0 fall outside the range, so the third prompt is left waiting. The empty rows come
  // from the line end written before each repeat.
  EXPECT_EQ(run(listByPeriod, "ynm13{Enter}0{Enter}"), Ended::KeysRanOut);
  expectRows(1, {"List items by <M>onth or by <D>ate?", "", "Your choice? -->M", "Month (1-12)? 13",
                 "", "Month (1-12)? 0", "", "Month (1-12)?"});
}

TEST_F(ListingsTest, PeriodMonthWithAFractionIsTaken) {
  h.addEntries({"02-01      SHOP                      A* 1"});
  // The range test accepts 2.5, but the filter is compared for equality with the entry's month, 2,
  // so nothing is listed and the total stays 0.00.
  EXPECT_EQ(run(listByPeriod, "ynm2.5{Enter}{Enter}"), Ended::MainMenu);
  EXPECT_EQ(s().listing.monthFilter, 2.5f);
  expectRows(1, {kDashes, totalLine("Debits  ", "         0.00")});
}

TEST_F(ListingsTest, PeriodByMonthLeavesOutBalanceEntriesAndTotalsDepositsApart) {
  // For month 2 the first and last entries fall outside, and the $ entry is dropped by its account
  // code. Debits are 25.50 + 4.50 = 30.00, and the 300.00 of the D entry goes to its own total.
  const std::vector<EntryRecord> entries = {
      "01-03      EARLY                     A* 10",
      "02-01      OPENING                   $* 600",
      "02-02    # PAY                       D* 300",
      "02-03   12 RENT                      A* 25.50",
      "02-04   13 FOOD                      BX 4.5",
      "03-01      LATE                      A* 7",
  };
  for (const bool copy : {false, true}) {
    SCOPED_TRACE(copy ? "printed copy" : "screen only");
    ProgramHarness fresh;
    fresh.prepareSession();
    fresh.addEntries(entries);
    // A yes to the hardcopy question takes one more {Enter} before the next question. The last
    // {Enter} in both strings answers the closing prompt.
    fresh.io.keys.type(copy ? "yy{Enter}m2{Enter}{Enter}" : "ynm2{Enter}{Enter}");
    EXPECT_THROW(listByPeriod(fresh.session), ShowMainMenu);
    const std::vector<std::string> lines = {listed(entries[2], "       300.00"),
                                            listed(entries[3], "        25.50"),
                                            listed(entries[4], "         4.50"),
                                            kDashes,
                                            totalLine("Debits  ", "        30.00"),
                                            totalLine("Deposits", "       300.00"),
                                            "",
                                            kPressEnter};
    for (std::size_t k = 0; k < lines.size(); ++k) {
      EXPECT_EQ(fresh.io.line(static_cast<int>(k) + 1), lines[k]) << fresh.io.dump();
    }
    std::string paper;
    // The paper starts with three line ends, then takes the first six lines: three entries, the
    // dashes and two totals. The closing prompt stays on the screen. Without a copy the expected
    // bytes stay empty, so a single stray character fails the test.
    if (copy) {
      paper = "\r\n\r\n\r\n";
      for (std::size_t k = 0; k < 6; ++k) {
        paper += lines[k] + "\r\n";
      }
      paper += "\r\n";
    }
    EXPECT_EQ(fresh.io.printerPort.bytes(), paper);
  }
}

TEST_F(ListingsTest, PeriodByDateAsksForTheDate) {
  EXPECT_EQ(run(listByPeriod, "ynd"), Ended::KeysRanOut);
  expectRows(1, {"List items by <M>onth or by <D>ate?", "", "Your choice? -->D", "DATE (MM-DD)?"});
}

TEST_F(ListingsTest, PeriodByDateListsAMonthZeroEntryTwice) {
  // Date mode sets the month filter to 0, and "XMAS" also reads as month 0. So entry 1 passes both
  // tests, entry 2 the month test alone and entry 3 neither. Debits are 10 + 10 + 20 = 40,
  // deposits 5 + 5 = 10: an entry listed twice is also added twice.
  h.addEntries({
      "00-05      BOTH TESTS                A* 10",
      "XMAS       MONTH TEST ONLY           A* 20",
      "01-05      NEITHER                   A* 40",
      "00-05      BALANCE                   $* 600",
      "00-05    # DEPOSIT                   D* 5",
  });
  EXPECT_EQ(run(listByPeriod, "ynd00-05{Enter}{Enter}"), Ended::MainMenu);
  EXPECT_EQ(s().listing.monthFilter, 0.0f);
  expectRows(1, {listed(rec(1), "        10.00"), listed(rec(1), "        10.00"),
                 listed(rec(2), "        20.00"), listed(rec(5), "         5.00"),
                 listed(rec(5), "         5.00"), kDashes, totalLine("Debits  ", "        40.00"),
                 totalLine("Deposits", "        10.00"), "", kPressEnter});
}

TEST_F(ListingsTest, PeriodDateComparesTheWholeStoredText) {
  // The date column is five wide, so the record holds "3-15" and a blank, which differs from the
  // four characters typed. Month 3 does not match the filter 0 either. With no deposits listed,
  // the row for their total stays empty.
  h.addEntries({"3-15       SHORT DATE                A* 1"});
  EXPECT_EQ(run(listByPeriod, "ynd3-15{Enter}{Enter}"), Ended::MainMenu);
  expectRows(1, {kDashes, totalLine("Debits  ", "         0.00"), "", "", kPressEnter});
}

TEST_F(ListingsTest, PeriodMonthListsAnEmptyEntryByItsEmptyDate) {
  // Month mode never asks for a date, yet the date test still runs on each entry, and that is the
  // test this record passes. With no columns to copy, only the amount shows on its row.
  h.addEntries({""});
  EXPECT_EQ(run(listByPeriod, "ynm1{Enter}{Enter}"), Ended::MainMenu);
  expectRows(1, {"         0.00", kDashes});
}

// ---------------------------------------------------------------- H

TEST_F(ListingsTest, AccountQuestionsForTheWholeFile) {
  // Unlike the listing by period, this one has no "Are you sure?", so the first key already
  // answers the hardcopy question.
  EXPECT_EQ(run(listByAccount, "naf"), Ended::KeysRanOut);
  expectRows(1, {"Listing items by account", "", "  Hardcopy needed? (Y,n)", "No",
                 "<A>ccount or <S>ubaccount", "", "Your choice? -->A",
                 "Search entire <F>ile, specific <M>onth, or <R>eturn to menu", "",
                 "Your choice? -->F", "Entire file", "Which account?"});
}

TEST_F(ListingsTest, AccountQuestionsForADate) {
  // The m picks a limited search, and only then comes the choice between month and date, answered
  // by d. The date is kept exactly as typed, slash included.
  EXPECT_EQ(run(listByAccount, "nsmd01/05{Enter}"), Ended::KeysRanOut);
  expectRows(10, {"Your choice? -->M", "By <M>onth or by <D>ate", "", "Your choice? -->D",
                  "Date (MM/DD)? 01/05", "", "Which account?"});
  EXPECT_EQ(s().listing.dateFilter, "01/05");
  EXPECT_EQ(s().listing.monthFilter, 0.0f);
}

TEST_F(ListingsTest, AccountMonthOutOfRangeIsNotAskedAgain) {
  // The first run stops at the account question to show that 13 was accepted. The second answers
  // it with the entry's own code, a, so only the month can be what keeps the entry out.
  h.addEntries({"01-01      SHOP                      A* 1"});
  EXPECT_EQ(run(listByAccount, "namm13{Enter}"), Ended::KeysRanOut);
  expectRows(13, {"Your choice? -->M", "Month (1-12)? 13", "", "Which account?"});
  resetAsMenu();
  EXPECT_EQ(run(listByAccount, "namm13{Enter}a{Enter}{Enter}"), Ended::MainMenu);
  expectRows(1, {kDashes, totalLine("Debits  ", "         0.00")});
}

TEST_F(ListingsTest, AccountReturnToMenu) {
  // The r leaves before any account is asked for, and no footer or closing prompt follows, so no
  // {Enter} is needed.
  EXPECT_EQ(run(listByAccount, "nar"), Ended::MainMenu);
  EXPECT_EQ(line(10), "Your choice? -->R");
  EXPECT_EQ(h.io.keys.pending(), 0u);
}

TEST_F(ListingsTest, AccountSearchesAndTheirLabels) {
  // The codes overlap on purpose: D is the account of entry 1 but the subaccount of entries 2 and
  // 5, so the two kinds of search give different lists and totals. The label follows the searched
  // code, not the entries found: the search for * adds the deposit of 100 to 7 and 600 and shows
  // 707.00 as debits.
  const std::vector<EntryRecord> entries = {
      "01-01    # PAY                       D* 100", "01-02      SUB D                     AD 5",
      "01-03      PLAIN                     A* 7",   "01-04      OPENING                   $* 600",
      "02-01      SUB D AGAIN               BD 3",
  };
  struct Case {
    std::string keys;
    std::vector<int> listedEntries;
    std::string label;
    std::string total;
  };
  // A search text of two letters, or of none, matches no entry, since a code is compared only with
  // a text of exactly one character.
  const std::vector<Case> cases = {
      // The answer is upper-cased before it is compared.
      {"nafd{Enter}", {1}, "Deposits", "       100.00"},
      // A subaccount search for D is labelled Deposits too.
      {"nsfd{Enter}", {2, 5}, "Deposits", "         8.00"},
      {"nafa{Enter}", {2, 3}, "Debits  ", "        12.00"},
      // Balance entries are not left out here.
      {"naf${Enter}", {4}, "Debits  ", "       600.00"},
      {"nsf*{Enter}", {1, 3, 4}, "Debits  ", "       707.00"},
      {"nafab{Enter}", {}, "Debits  ", "         0.00"},
      {"naf{Enter}", {}, "Debits  ", "         0.00"},
      {"namm1{Enter}a{Enter}", {2, 3}, "Debits  ", "        12.00"},
      {"namd01-03{Enter}a{Enter}", {3}, "Debits  ", "         7.00"},
      {"nsmm2{Enter}D{Enter}", {5}, "Deposits", "         3.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ProgramHarness fresh;
    fresh.prepareSession();
    fresh.addEntries(entries);
    fresh.io.keys.type(c.keys + "{Enter}");
    EXPECT_THROW(listByAccount(fresh.session), ShowMainMenu);
    // The footer is looked for on the row right after the last expected entry, so an extra or
    // repeated entry fails the test as surely as one left out.
    int row = 1;
    for (int i : c.listedEntries) {
      // Forty columns cover everything but the amount, whose stored form differs from the printed
      // one. The amounts are checked through the total.
      EXPECT_EQ(fresh.io.text(row, 1, 40), entries[static_cast<std::size_t>(i - 1)].substr(0, 40))
          << fresh.io.dump();
      ++row;
    }
    EXPECT_EQ(fresh.io.line(row), kDashes) << fresh.io.dump();
    EXPECT_EQ(fresh.io.line(row + 1), totalLine(c.label, c.total));
    EXPECT_EQ(fresh.io.line(row + 2), "");
    EXPECT_EQ(fresh.io.line(row + 4), kPressEnter);
  }
}

TEST_F(ListingsTest, AccountByDateListsAMonthZeroEntryTwice) {
  // Entry 1 passes by month 0 and by date, entry 2 by month 0 alone, and entry 3 is kept out by
  // its code: 1 + 1 + 2 = 4.
  h.addEntries({"00-05      TWICE                     A* 1",
                "00-06      ONCE                      A* 2",
                "00-05      OTHER CODE                B* 4"});
  EXPECT_EQ(run(listByAccount, "namd00-05{Enter}a{Enter}{Enter}"), Ended::MainMenu);
  expectRows(1, {listed(rec(1), "         1.00"), listed(rec(1), "         1.00"),
                 listed(rec(2), "         2.00"), kDashes, totalLine("Debits  ", "         4.00")});
}

TEST_F(ListingsTest, TwentyFiveMatchingEntriesPauseAfterTheTwentyFirst) {
  // An entry with another code follows every third match. These must neither take up a row nor
  // count toward the pause, and at 1000 each they would stand out in the total.
  for (int k = 1; k <= 25; ++k) {
    h.addEntries({"01-01" + item(k) + " MATCH                     A* " + std::to_string(k)});
    if (k % 3 == 0) {
      h.addEntries({"01-01      OTHER                     B* 1000"});
    }
  }
  auto matching = [](int k) { return "01-01" + item(k) + " MATCH                     A* "; };
  EXPECT_EQ(run(listByAccount, "nafa{Enter}"), Ended::KeysRanOut);
  // The 21 matches fill rows 1-21, which leaves row 22 for the question.
  for (int k = 1; k <= 21; ++k) {
    EXPECT_EQ(h.io.text(k, 1, 40), matching(k)) << dump();
  }
  expectRows(22, {"<C>ontinue or return to <M>enu?", "", "Your choice? -->"});

  h.io.console.clear();
  resetAsMenu();
  // After c the listing goes on from row 1 of a cleared screen with matches 22-25. The total still
  // covers both pages: 1 + 2 + ... + 25 = 325.
  EXPECT_EQ(run(listByAccount, "nafa{Enter}c{Enter}"), Ended::MainMenu);
  for (int k = 22; k <= 25; ++k) {
    EXPECT_EQ(h.io.text(k - 21, 1, 40), matching(k)) << dump();
  }
  expectRows(5, {kDashes, totalLine("Debits  ", "       325.00"), "", "", kPressEnter, ""});
  // The footer and the closing prompt are never counted.
  EXPECT_EQ(s().listing.lineCount, 4.0f);
}

TEST_F(ListingsTest, PrintedListingNeverPauses) {
  // Thirty entries are well past the 21 that cause a pause on the screen. With a printed copy the
  // line count stays at 0, so the question never comes up.
  std::vector<EntryRecord> entries;
  for (int k = 1; k <= 30; ++k) {
    entries.push_back("01-01" + item(k) + " MATCH                     A* 2");
  }
  h.addEntries(entries);
  EXPECT_EQ(run(listByAccount, "y{Enter}afa{Enter}{Enter}"), Ended::MainMenu);
  EXPECT_EQ(s().listing.lineCount, 0.0f);
  EXPECT_EQ(dump().find("<C>ontinue"), std::string::npos);
  std::string paper = "\r\n\r\n\r\n";
  for (const EntryRecord& r : entries) {
    paper += listed(r, "         2.00") + "\r\n";
  }
  paper += kDashes + "\r\n" + totalLine("Debits  ", "        60.00") + "\r\n\r\n";
  EXPECT_EQ(printed(), paper);
  // Thirty entries and the footer need more rows than the screen has, so the top has scrolled away
  // and the closing prompt ends on row 23.
  EXPECT_EQ(line(22), "");
  EXPECT_EQ(line(23), kPressEnter);
}

// ---------------------------------------------------------------- I

TEST_F(ListingsTest, NameQuestionsWithTwoEmptyLinesBeforeTheChoice) {
  EXPECT_EQ(run(listByName, "n"), Ended::KeysRanOut);
  expectRows(1, {"List by name", "", "  Hardcopy needed? (Y,n)", "No",
                 "Search specific <M>onth, entire <F>ile, or <R>eturn to menu", "", "",
                 "Your choice? -->"});
}

TEST_F(ListingsTest, NameMonthOutOfRangeIsAskedAgain) {
  // Here 0 and 13 are both refused, unlike in the listing by account, and the name question comes
  // only after 2 is accepted.
  EXPECT_EQ(run(listByName, "nm0{Enter}13{Enter}2{Enter}"), Ended::KeysRanOut);
  expectRows(8, {"Your choice? -->M", "Which month (1-12)? 0", "", "Which month (1-12)? 13", "",
                 "Which month (1-12)? 2", "", "Which name?"});
}

TEST_F(ListingsTest, NameReturnToMenu) {
  EXPECT_EQ(run(listByName, "nr"), Ended::MainMenu);
  EXPECT_EQ(line(8), "Your choice? -->R");
}

TEST_F(ListingsTest, NameSearches) {
  // "MY SHOP" contains the searched text but does not begin with it, so it turns up only when the
  // search text is empty, which every name begins with.
  const std::vector<EntryRecord> entries = {
      "01-01      SHOP                      A* 10",
      "01-02      SHOPRITE                  B* 5",
      "02-01      MY SHOP                   C* 7",
      "02-02    # SHOP                      D* 100",
  };
  struct Case {
    std::string keys;
    std::string searched;
    std::vector<int> listedEntries;
    std::string total;
  };
  const std::vector<Case> cases = {
      // Deposits are totalled with the rest under "Debits  ".
      {"nfshop{Enter}", "SHOP", {1, 2, 4}, "       115.00"},
      {"nm2{Enter}Shop{Enter}", "SHOP", {4}, "       100.00"},
      {"nf{Enter}", "", {1, 2, 3, 4}, "       122.00"},
      {"nm1{Enter}{Enter}", "", {1, 2}, "        15.00"},
      // Longer than the name field: the columns after it are compared too.
      {"nfshop" + spaces(22) + "a{Enter}", "SHOP" + spaces(22) + "A", {1}, "        10.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ProgramHarness fresh;
    fresh.prepareSession();
    fresh.addEntries(entries);
    fresh.io.keys.type(c.keys + "{Enter}");
    EXPECT_THROW(listByName(fresh.session), ShowMainMenu);
    const std::string searchLine = "Searching for " + c.searched;
    // Reading exactly as many columns as the expected text keeps the blank at its end in the
    // comparison when the search is empty.
    EXPECT_EQ(fresh.io.text(1, 1, static_cast<int>(searchLine.size())), searchLine)
        << fresh.io.dump();
    EXPECT_EQ(fresh.io.line(2), "");
    // The search line and an empty line take rows 1 and 2, so the entries start on row 3.
    int row = 3;
    for (int i : c.listedEntries) {
      EXPECT_EQ(fresh.io.text(row, 1, 40), entries[static_cast<std::size_t>(i - 1)].substr(0, 40))
          << fresh.io.dump();
      ++row;
    }
    EXPECT_EQ(fresh.io.line(row), kDashes) << fresh.io.dump();
    EXPECT_EQ(fresh.io.line(row + 1), totalLine("Debits  ", c.total));
  }
}

TEST_F(ListingsTest, SearchingForIsNotPrinted) {
  h.addEntries(
      {"01-01      SHOP                      A* 10", "01-02      BANK                      A* 1"});
  EXPECT_EQ(run(listByName, "y{Enter}fshop{Enter}{Enter}"), Ended::MainMenu);
  EXPECT_EQ(line(1), "Searching for SHOP");
  EXPECT_EQ(printed(), "\r\n\r\n\r\n" + listed(rec(1), "        10.00") + "\r\n" + kDashes +
                           "\r\n" + totalLine("Debits  ", "        10.00") + "\r\n\r\n");
}

// ---------------------------------------------------------------- J

TEST_F(ListingsTest, AllEntriesPauseAfterEachTwentyOne) {
  // Fifty entries make pages of 21, 21 and 8. One c in the first run stops it at the second pause,
  // with entries 22-42 on rows 1-21; in the vector these are 21-41.
  std::vector<EntryRecord> entries;
  for (int k = 1; k <= 50; ++k) {
    entries.push_back("04-01" + item(k) + " ENTRY                     A* 1");
  }
  h.addEntries(entries);
  EXPECT_EQ(run(listAllEntries, "c"), Ended::KeysRanOut);
  EXPECT_EQ(line(1), listed(entries[21], "         1.00"));
  EXPECT_EQ(line(21), listed(entries[41], "         1.00"));
  expectRows(22, {"<C>ontinue or return to <M>enu?", "", "Your choice? -->"});

  h.io.console.clear();
  resetAsMenu();
  // Two pauses need two c keys, and the {Enter} answers the closing number prompt. This listing
  // returns to its caller where the other three throw ShowMainMenu.
  EXPECT_EQ(run(listAllEntries, "cc{Enter}"), Ended::Returned);
  EXPECT_EQ(line(1), listed(entries[42], "         1.00"));
  EXPECT_EQ(line(8), listed(entries[49], "         1.00"));
  expectRows(9, {"<ENTER> to continue?", ""});
  EXPECT_EQ(h.io.keys.pending(), 0u);
  EXPECT_EQ(printed(), "");
}

// ---------------------------------------------------------------- all four

TEST_F(ListingsTest, EmptyRegister) {
  struct Case {
    std::string name;
    Command command;
    std::string keys;
    // Row of the dashes: 1 on a cleared screen, but 3 for the listing by name, whose search line
    // and empty line stay above.
    int footerRow;
  };
  const std::vector<Case> cases = {
      {"G", listByPeriod, "ynm1{Enter}{Enter}", 1},
      {"H", listByAccount, "nafa{Enter}{Enter}", 1},
      {"I", listByName, "nf{Enter}{Enter}", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramHarness fresh;
    fresh.prepareSession();
    fresh.io.keys.type(c.keys);
    EXPECT_THROW(c.command(fresh.session), ShowMainMenu);
    const std::vector<std::string> rows = {
        kDashes, totalLine("Debits  ", "         0.00"), "", "", kPressEnter, ""};
    for (std::size_t k = 0; k < rows.size(); ++k) {
      EXPECT_EQ(fresh.io.line(c.footerRow + static_cast<int>(k)), rows[k]) << fresh.io.dump();
    }
  }
  // With no entries this listing shows its prompt alone: no dashes and no total.
  EXPECT_EQ(run(listAllEntries, "{Enter}"), Ended::Returned);
  expectRows(1, {"<ENTER> to continue?", ""});
}

}  // namespace
}  // namespace meridux::testing
