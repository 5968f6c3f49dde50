/*
 * Runs the date sort on small registers and checks the resulting order, the number of passes
 * shown, the closing screen and what each pass redraws. Entries carry distinct names where order
 * matters, so a test can read it from the name columns. The sort ends on a number field, so each
 * script must supply an Enter for the call to return. The drawing test builds its own session
 * around a recording display, because it counts drawings and not just the final text.
 */
#include "register/commands/sort_by_date.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/testing/captured_printer.h"
#include "console/testing/scripted_keys.h"
#include "datafile/posix_disk.h"
#include "tests/support/program_harness.h"

namespace meridux {
namespace {

using testing::KeysExhausted;
using testing::ProgramHarness;

// An entry whose name tells it apart; no dash outside the date.
EntryRecord dated(std::string_view date, std::string_view name) {
  // When the date has no dash, the sort key uses the first one further on in the record, so the
  // fixed values here must not contain any.
  return buildRecord(date, "1", name, "A", "*", "1");
}

class SortByDateTest : public ::testing::Test {
 protected:
  void SetUp() override { h.prepareSession(); }

  // Sorts and answers "<ENTER> to continue".
  void sort(const std::vector<EntryRecord>& records) {
    h.addEntries(records);
    h.io.keys.type("{Enter}");
    sortByDate(h.session);
  }

  std::vector<std::string> names() const {
    std::vector<std::string> all;
    for (int i = 1; i <= h.session.reg.count; ++i) {
      std::string name = h.session.reg.record(i).substr(11, 25);
      // Names are padded to 25 columns. For an all-blank name the search gives npos, and npos + 1
      // wraps to 0, so the whole text is erased.
      name.erase(name.find_last_not_of(' ') + 1);
      all.push_back(name);
    }
    return all;
  }

  ProgramHarness h;
};

TEST_F(SortByDateTest, KeyRulesAndStability) {
  struct Case {
    const char* what;
    std::vector<EntryRecord> records;
    std::vector<std::string> order;
  };
  // The cases fit a key of (month - 1) * 31 + day: 3-15 gives 77 and 03-14 gives 76; 01-31 and
  // 02-00 both give 31; 01-32 gives 32, just before 02-02 with 33. Entries with equal keys must
  // not be exchanged, or the stability cases fail.
  const std::vector<Case> cases = {
      {"single-digit month", {dated("3-15", "MARCH"), dated("01-20", "JAN")}, {"JAN", "MARCH"}},
      {"3-15 against 03-14", {dated("3-15", "A"), dated("03-14", "B")}, {"B", "A"}},
      {"no dash: day from columns 1-2 (12/05 is 353)",
       {dated("12/05", "SLASH"), dated("12-20", "D20"), dated("12-10", "D10")},
       {"D10", "SLASH", "D20"}},
      {"no dash in the date: the first dash in the name (day 3)",
       {dated("12-04", "D04"), dated("12/05", "A-3 SHOP")},
       {"A-3 SHOP", "D04"}},
      {"01-31 and 02-00 have the same key",
       {dated("02-00", "FEB0"), dated("01-31", "JAN31")},
       {"FEB0", "JAN31"}},
      {"same key, other order",
       {dated("01-31", "JAN31"), dated("02-00", "FEB0")},
       {"JAN31", "FEB0"}},
      {"day 32 among February",
       {dated("02-02", "FEB2"), dated("01-32", "JAN32")},
       {"JAN32", "FEB2"}},
      {"month 0 first",
       {dated("01-01", "JAN"), dated("VOID", "WORD"), dated("", "EMPTY")},
       {"WORD", "EMPTY", "JAN"}},
      {"no year: January before December",
       {dated("12-31", "DEC"), dated("01-02", "JAN")},
       {"JAN", "DEC"}},
      {"equal dates keep their order",
       {dated("01-05", "A"), dated("01-03", "B"), dated("01-05", "C"), dated("01-03", "D"),
        dated("01-04", "E")},
       {"B", "D", "E", "A", "C"}},
  };
  for (const Case& c : cases) {
    ProgramHarness local;
    local.prepareSession();
    local.addEntries(c.records);
    local.io.keys.type("{Enter}");
    sortByDate(local.session);
    std::vector<std::string> got;
    for (int i = 1; i <= static_cast<int>(c.order.size()); ++i) {
      std::string name = local.session.reg.record(i).substr(11, 25);
      name.erase(name.find_last_not_of(' ') + 1);
      got.push_back(name);
    }
    EXPECT_EQ(got, c.order) << c.what;
  }
}

TEST_F(SortByDateTest, ScreenOfAnEmptyRegister) {
  // With count 0 there is no pair to compare, yet one pass runs and shows its number, because
  // swapped starts as true.
  sort({});
  EXPECT_EQ(h.io.line(1), "Sorting entries by date....DO NOT disturb!");
  for (int row = 2; row <= 9; ++row) {
    EXPECT_EQ(h.io.line(row), "") << row;
  }
  // The counter is written from column 10, hence nine blanks; the second blank before the 1 is the
  // place of its sign.
  EXPECT_EQ(h.io.line(10), "         Pass no.  1");
  EXPECT_EQ(h.io.line(11), "Sorting by date finished");
  EXPECT_EQ(h.io.line(12), "<ENTER> to continue?");
  EXPECT_EQ(h.io.cursorRow(), 13);
  EXPECT_EQ(h.io.cursorColumn(), 1);
}

TEST_F(SortByDateTest, PassCounts) {
  struct Case {
    const char* what;
    std::vector<EntryRecord> records;
    std::string_view passLine;
  };
  // A pass can carry a late entry all the way to the end, but moves an early one forward by a
  // single place. C A B is in order after one pass and a second finds nothing; B C A needs two
  // passes and a third to find nothing.
  const std::vector<Case> cases = {
      {"one entry", {dated("05-05", "A")}, "         Pass no.  1"},
      {"already sorted",
       {dated("01-01", "A"), dated("01-02", "B"), dated("02-01", "C")},
       "         Pass no.  1"},
      // Each pass moves the earliest entry one place forward; the last pass
      // finds nothing to exchange.
      {"reversed three",
       {dated("03-01", "C"), dated("02-01", "B"), dated("01-01", "A")},
       "         Pass no.  3"},
      {"last first",
       {dated("01-02", "B"), dated("01-03", "C"), dated("01-01", "A")},
       "         Pass no.  3"},
      {"first last",
       {dated("01-03", "C"), dated("01-01", "A"), dated("01-02", "B")},
       "         Pass no.  2"},
  };
  for (const Case& c : cases) {
    ProgramHarness local;
    local.prepareSession();
    local.addEntries(c.records);
    local.io.keys.type("{Enter}");
    sortByDate(local.session);
    EXPECT_EQ(local.io.line(10), c.passLine) << c.what;
    EXPECT_EQ(local.io.line(11), "Sorting by date finished") << c.what;
  }
}

TEST_F(SortByDateTest, OnlyTheOrderChanges) {
  h.session.state.status = StatusText::FileSaved;
  h.session.reg.lastCheckNumber = 12.0f;
  h.session.reg.lastDepositNumber = 3.0f;
  const EntryRecord slot4 = dated("09-09", "OUTSIDE");
  h.session.reg.setRecord(4, slot4);  // above count: not part of the register
  // The three entries fill slots 1 to 3 and the sort takes its range from count, so slot 4 must
  // come out as it went in.
  sort({dated("02-01", "B"), dated("01-01", "A"), dated("03-01", "C")});
  EXPECT_EQ(names(), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(h.session.reg.record(4), slot4);
  EXPECT_EQ(h.session.reg.count, 3);
  EXPECT_EQ(h.session.reg.nextIndex, 4);
  EXPECT_EQ(h.session.reg.lastCheckNumber, 12.0f);
  EXPECT_EQ(h.session.reg.lastDepositNumber, 3.0f);
  EXPECT_EQ(h.session.state.status, StatusText::FileSaved);
}

TEST_F(SortByDateTest, ContinueFieldIsANumberField) {
  h.addEntries({dated("01-01", "A")});
  h.io.keys.type("abc{Enter}");
  // "abc" is no number, so the field asks again; the keys are used up by then, hence the
  // exception.
  EXPECT_THROW(sortByDate(h.session), KeysExhausted);
  EXPECT_EQ(h.io.line(12), "<ENTER> to continue? abc");
  EXPECT_EQ(h.io.line(13), "");
  EXPECT_EQ(h.io.line(14), "Redo from start");
  EXPECT_EQ(h.io.line(15), "<ENTER> to continue?");
}

// Records what each drawing of the screen had to draw.
class RecordingDisplay : public Display {
 public:
  struct Drawing {
    std::vector<std::pair<int, Screen::DirtySpan>> spans;  // rows with changes
  };
  // Each call stores a Drawing even when no row changed, so a mere cursor move appears as one
  // without spans.
  void show(Screen& screen) override {
    Drawing d;
    for (int row = 1; row <= Screen::kRows; ++row) {
      const auto span = screen.dirtyRows()[static_cast<std::size_t>(row)];
      // A row without changes has first greater than last.
      if (span.first <= span.last) {
        d.spans.emplace_back(row, span);
      }
    }
    drawings.push_back(d);
    // Without this the changes would pile up, and a later drawing would list rows that an earlier
    // one had already shown.
    screen.clearDirty();
  }
  void beep() override {}
  std::vector<Drawing> drawings;
};

TEST(SortByDateDrawingTest, EachPassDrawsOnlyThePassCounter) {
  testing::ScriptedKeys keys("{Enter}");
  RecordingDisplay display;
  Console console(keys, display);
  testing::CapturedPrinter port;
  Printer printer(port);
  PosixDisk disk("/nonexistent-meridux");
  FixedClock clock({1990, 1, 15});
  Session s(console, printer, disk, clock);
  for (int i = 1; i <= 30; ++i) {
    const std::string day = (i < 10 ? "0" : "") + std::to_string(i);
    // Day i goes into slot 31 - i, so 01-30 is in slot 1 and 01-01 in slot 30. The earliest entry
    // needs 29 passes to reach slot 1, and pass 30 finds nothing to exchange.
    s.reg.setRecord(31 - i, dated("01-" + day, "X"));  // reversed: 30 passes
  }
  // The sort looks only at slots 1 to count, so the records take part only once this is set.
  s.reg.count = 30;
  s.reg.nextIndex = 31;

  sortByDate(s);
  // Thirteen characters from column 10: nine for the label and four for the number with a blank on
  // either side.
  ASSERT_EQ(console.screen().rowText(10).substr(9, 13), "Pass no.  30 ");

  // The drawings between the first pass counter and the line end after the last.
  std::size_t first = 0;
  // Skips the clearing and the heading: the first drawing that changes row 10 alone is the first
  // counter.
  while (first < display.drawings.size() && !(display.drawings[first].spans.size() == 1 &&
                                              display.drawings[first].spans[0].first == 10)) {
    ++first;
  }
  ASSERT_LT(first, display.drawings.size());
  int counterDrawings = 0;
  for (std::size_t i = first; i < display.drawings.size(); ++i) {
    const auto& spans = display.drawings[i].spans;
    if (spans.empty()) {
      continue;  // the cursor moved (locate, line end)
    }
    if (spans[0].first != 10) {
      break;  // "Sorting by date finished"
    }
    ASSERT_EQ(spans.size(), 1u) << "drawing " << i;
    // Columns 10-22 are the thirteen cells of the counter; a wider span would mean that more of
    // the row was drawn again.
    EXPECT_GE(spans[0].second.first, 10);
    EXPECT_LE(spans[0].second.last, 22);
    // The label counts as a drawing although its text is the same in each pass.
    ++counterDrawings;
  }
  // Two writes per pass: "Pass no. " and the number.
  EXPECT_EQ(counterDrawings, 60);
}

}  // namespace
}  // namespace meridux
