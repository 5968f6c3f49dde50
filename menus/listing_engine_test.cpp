/*
 * Checks the listing functions by their output on the screen and the printer port and by the
 * totals and line count left in the session. Tests that go through several cases of output make a
 * new harness for each, because rows, printed bytes and totals would otherwise add up. The page
 * pause and the closing prompt are driven with typed keys, and the tests check whether they return
 * or leave for the main menu.
 */
#include "menus/listing_engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports/report_test_fixture.h"

namespace meridux::testing {
namespace {

class ListingEngineTest : public ReportTest {};

TEST_F(ListingEngineTest, EntryLineOnScreenAndPaperWithPrintedCopy) {
  // The amount is stored after a single blank; the listing shows it right-aligned in 13 columns.
  const EntryRecord r = "01-05  101 GROCERY MART              A* 25.00";
  h.addEntries({r});
  s().hardcopy = HardcopyMode::PrinterCopy;
  printEntry(s(), 1);

  const std::string expected = "01-05  101 GROCERY MART              A*         25.00";
  EXPECT_EQ(line(1), expected);
  EXPECT_EQ(printed(), expected + "\r\n");
  EXPECT_EQ(h.io.cursorRow(), 2);
  EXPECT_EQ(h.io.cursorColumn(), 1);
  EXPECT_EQ(s().listing.listTotal, 25.0f);
  // A printed copy never pauses: its lines are not counted.
  EXPECT_EQ(s().listing.lineCount, 0.0f);
}

TEST_F(ListingEngineTest, EntryLineWithoutCopyIsCountedAndNotPrinted) {
  h.addEntries(
      {"01-05      SHOP                      B* 1", "01-06      SHOP                      B* 2"});
  printEntry(s(), 1);
  printEntry(s(), 2);
  // With hardcopy off each entry counts as one line, whatever its amount.
  EXPECT_EQ(s().listing.lineCount, 2.0f);
  EXPECT_EQ(s().listing.listTotal, 3.0f);
  EXPECT_EQ(printed(), "");
}

TEST_F(ListingEngineTest, AmountsAreReadFromTheirFirstEightCharacters) {
  struct Case {
    std::string amountText;
    std::string shown;  // 13 columns
    float total;
  };
  // Eight characters of "1234567.89" are "1234567.", so the cents are lost. "$12" does not begin
  // with a number and counts as 0, as does an empty amount.
  const std::vector<Case> cases = {
      {"25.00", "        25.00", 25.0f},
      // Six digits, a point and two decimals: the last decimal is not read.
      {"123456.78", "   123,456.70", 123456.7f},
      {"1234567.89", " 1,234,567.00", 1234567.0f},
      {"-75.5", "       -75.50", -75.5f},
      {"$12", "         0.00", 0.0f},
      {"", "         0.00", 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amountText);
    ProgramHarness fresh;
    fresh.prepareSession();
    const EntryRecord r = "02-01    7 X                         C* " + c.amountText;
    fresh.addEntries({r});
    printEntry(fresh.session, 1);
    // Screen and total must both come from the shortened amount, not from the full text.
    EXPECT_EQ(fresh.io.line(1), listed(r, c.shown));
    EXPECT_EQ(fresh.session.listing.listTotal, c.total);
  }
}

TEST_F(ListingEngineTest, EmptyEntryShowsOnlyTheAmount) {
  // An entry without any text is still listed, with an amount of 0.
  h.addEntries({""});
  printEntry(s(), 1);
  EXPECT_EQ(line(1), "         0.00");
}

TEST_F(ListingEngineTest, SplitSendsDepositsApart) {
  h.addEntries({"03-01    # PAY                       D* 300",
                "03-02      RENT                      A* 120",
                "03-03      CASH                      ED 5"});
  // Only the first entry has D as its account. The third has account E, so its 5 joins the 120 of
  // the second.
  for (int i = 1; i <= 3; ++i) {
    printEntrySplit(s(), i);
  }
  EXPECT_EQ(s().listing.depositTotal, 300.0f);
  // A subaccount D is no deposit.
  EXPECT_EQ(s().listing.listTotal, 125.0f);
  EXPECT_EQ(s().listing.lineCount, 3.0f);
}

TEST_F(ListingEngineTest, TotalsFooterOnScreenAndPaper) {
  // Forty blanks put the dashes at column 41, where the amounts begin.
  const std::string dashes = spaces(40) + "-------------";
  struct Case {
    std::string name;
    std::string label;
    float listTotal;
    float depositTotal;
    std::vector<std::string> screen;  // rows 1-4
    std::string paper;
  };
  // The deposit row appears only for a total above 0, so both 0 and -10 leave it out. The last
  // case also shows that the first label comes from totalLabel and is not fixed.
  const std::vector<Case> cases = {
      {"deposits above 0",
       "Debits  ",
       120.0f,
       300.0f,
       {dashes,
        spaces(32) + "Debits  "
                     "       120.00",
        spaces(32) + "Deposits"
                     "       300.00",
        ""},
       dashes + "\r\n" + spaces(32) +
           "Debits  "
           "       120.00\r\n" +
           spaces(32) +
           "Deposits"
           "       300.00\r\n\r\n"},
      {"deposits exactly 0",
       "Debits  ",
       -4.5f,
       0.0f,
       {dashes,
        spaces(32) + "Debits  "
                     "        -4.50",
        "", ""},
       dashes + "\r\n" + spaces(32) +
           "Debits  "
           "        -4.50\r\n\r\n"},
      {"deposits below 0",
       "Deposits",
       0.0f,
       -10.0f,
       {dashes,
        spaces(32) + "Deposits"
                     "         0.00",
        "", ""},
       dashes + "\r\n" + spaces(32) +
           "Deposits"
           "         0.00\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramHarness fresh;
    fresh.prepareSession();
    Session& f = fresh.session;
    f.hardcopy = HardcopyMode::PrinterCopy;
    f.listing.totalLabel = c.label;
    f.listing.listTotal = c.listTotal;
    f.listing.depositTotal = c.depositTotal;
    printTotals(f);
    // The footer fills three screen rows in every case, so row 4 is empty and holds the cursor.
    for (int row = 1; row <= 4; ++row) {
      EXPECT_EQ(fresh.io.line(row), c.screen[static_cast<std::size_t>(row - 1)]) << row;
    }
    EXPECT_EQ(fresh.io.cursorRow(), 4);
    EXPECT_EQ(fresh.io.printerPort.bytes(), c.paper);
  }
}

TEST_F(ListingEngineTest, FooterWithoutCopyPrintsNothing) {
  // Hardcopy is off and no label is set, so the default "Debits  " shows on the screen alone.
  s().listing.listTotal = 1.0f;
  printTotals(s());
  EXPECT_EQ(printed(), "");
  EXPECT_EQ(line(2), spaces(32) +
                         "Debits  "
                         "         1.00");
}

TEST_F(ListingEngineTest, PageDoesNotPauseUpToTwentyLines) {
  // The highest count that does not pause. No key is typed, and the empty screen shows that the
  // question was not asked.
  s().listing.lineCount = 20.0f;
  EXPECT_EQ(run(checkPage, ""), Ended::Returned);
  EXPECT_EQ(dump(), std::string(24, '\n'));
}

TEST_F(ListingEngineTest, PauseAnsweredCClearsAndStartsANewPage) {
  h.io.console.printText("old text");
  // The lowest count that pauses.
  s().listing.lineCount = 21.0f;
  EXPECT_EQ(run(checkPage, "c"), Ended::Returned);
  EXPECT_EQ(s().listing.lineCount, 0.0f);
  // Clearing removes both the old text and the question, and the next page starts at the top left.
  EXPECT_EQ(line(1), "");
  EXPECT_EQ(h.io.cursorRow(), 1);
  EXPECT_EQ(h.io.cursorColumn(), 1);
}

TEST_F(ListingEngineTest, PauseAnsweredMShowsTheMainMenu) {
  s().listing.lineCount = 21.0f;
  // The x is refused and the question stays open; the m is then taken as M.
  EXPECT_EQ(run(checkPage, "xm"), Ended::MainMenu);
  EXPECT_EQ(line(1), "<C>ontinue or return to <M>enu?");
  EXPECT_EQ(line(2), "");
  // The refusal does not end the line, so the accepted key is echoed right behind the message.
  EXPECT_EQ(line(3), "Your choice? -->WHAT!!?   Try a key corresponding to a menu item!  M");
}

TEST_F(ListingEngineTest, ClosingPromptTakesAnyKey) {
  // Despite its wording the prompt accepts keys other than Enter. Each case types one key, and
  // none may be left over.
  for (const std::string key : {"{Enter}", "q", "{Up}"}) {
    SCOPED_TRACE(key);
    ProgramHarness fresh;
    fresh.prepareSession();
    fresh.io.keys.type(key);
    EXPECT_THROW(endListing(fresh.session), ShowMainMenu);
    EXPECT_EQ(fresh.io.line(1), "");
    EXPECT_EQ(fresh.io.line(2), "   Press <ENTER> to continue");
    EXPECT_EQ(fresh.io.keys.pending(), 0u);
  }
}

}  // namespace
}  // namespace meridux::testing
