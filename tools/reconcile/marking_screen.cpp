/*
 * Runs the full-screen marking of entries. run() draws the screen, asks for a statement balance if
 * there is none, then turns each key into a move, a mark, a window or an exit. Marks are changed
 * directly in the caller's vector and the figures are worked out from them again whenever they are
 * needed. Drawing relies on cursor staying within the rows that start at top, which moveTo keeps
 * true.
 */
#include "tools/reconcile/marking_screen.h"

#include <algorithm>

#include "console/keys.h"
#include "register/entry_record.h"
#include "tools/export/money_text.h"
#include "tools/reconcile/explain.h"
#include "tools/reconcile/figures.h"

namespace meridux::reconcile {

namespace {

constexpr int kFirstRow = 3;
constexpr int kRows = 19;  // entries on rows 3 to 21
constexpr int kRuleRow = 22;
constexpr int kFiguresRow = 23;
constexpr int kHelpRow = 24;
constexpr int kNormal = 7;
constexpr int kHighlight = 15;
constexpr unsigned char kRuleChar = 196;

constexpr std::string_view kHelp =
    " SPACE mark  \x18\x19 PgUp PgDn move  S statement  ? explain  F finish  ESC leave";
// The explanations' window: a frame on rows 4 to 20, its lines inside.
constexpr int kWindowTop = 4;
constexpr int kWindowBottom = 20;
// 20 - 4 - 1 = 15 lines, on rows 5 to 19 between the title and the bottom rule.
constexpr int kWindowLines = kWindowBottom - kWindowTop - 1;

// Cuts as well as pads: a text longer than width loses its end, which keeps the columns after it
// in place.
std::string padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// Never cuts, so an amount wider than its column is shown whole and makes the line longer.
std::string rightAligned(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// Holds references to the caller's marks and statement, so changes take effect at once. leave()
// restores nothing: Discarded only tells the caller that the changes are not wanted. marks needs
// one element for each entry of reg.
struct MarkingScreen {
  Console& con;
  const Register& reg;
  std::vector<Mark>& marks;
  std::optional<Decimal>& statement;
  const MarkingContext& context;
  int cursor = 1;  // the entry under the cursor
  int top = 1;     // the entry on the first row

  // Computed afresh on each call, so no running total has to be kept in step with the marks.
  Figures figures() const { return workOut(reg, marks, statement, std::nullopt); }

  void writeRow(int row, std::string_view text, int foreground, int background) {
    con.locate(row, 1);
    con.setColour(foreground, background);
    // The padding wipes whatever a longer text left on the row. The cut to 79 leaves column 80
    // unwritten.
    con.printText(padded(std::string(text), 80).substr(0, 79));
    con.setColour(kNormal, 0);
  }

  void drawEntry(int entry) {
    // With top at 20, entry 22 goes to row 5. The row is not checked, so callers pass only entries
    // from top to top + kRows - 1.
    const int row = kFirstRow + entry - top;
    if (entry > reg.count) {
      writeRow(row, "", kNormal, 0);
      return;
    }
    const EntryRecord& record = reg.record(entry);
    const Mark mark = marks[static_cast<std::size_t>(entry - 1)];
    // The value of a Mark is itself the character to show. A balance entry gets '=' instead, as it
    // counts as cleared whatever its mark.
    const char shown = recordAccount(record) == '$' ? '=' : static_cast<char>(mark);
    std::string line = std::string(" ") + shown + "  " + padded(recordLineText(record), 40);
    // The amount starts at offset 40 of the record. The size test keeps substr from throwing on a
    // shorter record, whose amount column is then blank.
    const std::string amount = record.size() > 40 ? record.substr(40) : std::string();
    line += rightAligned(amount, 12);
    const bool here = entry == cursor;
    writeRow(row, line, here ? 0 : (mark == Mark::None ? kNormal : kHighlight), here ? 7 : 0);
  }

  void drawFigures() {
    const Figures f = figures();
    std::string text = " Cleared " + exporter::groupedCents(f.cleared) + "   Statement " +
                       (statement ? exporter::groupedCents(*statement) : std::string("?")) +
                       "   Difference " +
                       (f.difference ? exporter::groupedCents(*f.difference) : std::string("?"));
    writeRow(kFiguresRow, text, kHighlight, 0);
  }

  void say(std::string_view text) { writeRow(kHelpRow, text, kNormal, 0); }

  // Also puts the help line back, so a message meant to stay visible has to be written after this
  // call, as markStatement does.
  void drawAll() {
    con.setColour(kNormal, 0);
    con.clear();
    writeRow(1, " Reconcile: mark the entries that the bank's statement shows", kHighlight, 0);
    for (int entry = top; entry < top + kRows; ++entry) {
      drawEntry(entry);
    }
    con.locate(kRuleRow, 1);
    con.printText(std::string(79, static_cast<char>(kRuleChar)));
    drawFigures();
    say(kHelp);
  }

  void moveTo(int entry) {
    // Callers may pass a position beyond either end, such as cursor - kRows. An empty register
    // gives 1, although there is no such entry.
    entry = std::clamp(entry, 1, std::max(1, reg.count));
    const int old = cursor;
    cursor = entry;
    if (cursor < top || cursor >= top + kRows) {
      // Leaving the page downwards puts the cursor's entry on the first row, but no further than
      // the last full page. With 50 entries, moving from 19 to 20 sets top to 20, while jumping to
      // 45 sets it to 32, showing 32 to 50.
      top = std::max(1, std::min(cursor, std::max(1, reg.count - kRows + 1)));
      if (cursor < top)
        top = cursor;
      drawAll();
      return;
    }
    // The page has not moved, so two rows are enough: the old one loses the cursor's colours and
    // the new one gains them.
    drawEntry(old);
    drawEntry(cursor);
  }

  void toggle() {
    // The cursor stands at 1 even in an empty register, where marks[0] would be out of range.
    if (reg.count == 0) {
      return;
    }
    Mark& m = marks[static_cast<std::size_t>(cursor - 1)];
    const EntryRecord& record = reg.record(cursor);
    if (m == Mark::Reconciled || !takesPart(record) || recordAccount(record) == '$') {
      // Reconciled entries are unmarked only on the command line, with a
      // confirmation; balance entries always count as cleared.
      con.beep();
      return;
    }
    m = m == Mark::None ? Mark::Cleared : Mark::None;
    drawEntry(cursor);
    drawFigures();
    moveTo(cursor + 1);
  }

  // Cleared or not, for an entry that can be marked on this screen.
  void setMark(int entry, bool cleared) {
    Mark& m = marks[static_cast<std::size_t>(entry - 1)];
    // Keeps S and the explanations' window from undoing or downgrading what an earlier statement
    // reconciled.
    if (m != Mark::Reconciled) {
      m = cleared ? Mark::Cleared : Mark::None;
    }
  }

  void markStatement() {
    if (context.statementEntries.empty()) {
      con.beep();
      say(context.transactions == nullptr ? " No statement was given (--statement)."
                                          : " The statement's transactions match no entry.");
      return;
    }
    // Sets marks rather than toggling them, so pressing S again changes nothing. The number
    // reported is that of the matched entries, including those already marked.
    for (int entry : context.statementEntries) {
      setMark(entry, true);
    }
    drawAll();
    say(" Marked the " + std::to_string(context.statementEntries.size()) +
        " entries that the statement's transactions match.");
  }

  void drawWindow(const std::vector<std::string>& lines,
                  std::size_t first,
                  std::size_t chosen,
                  const std::string& title) {
    const std::string rule(76, static_cast<char>(kRuleChar));
    writeRow(kWindowTop, "  " + padded(title, 76), kHighlight, 1);
    for (int row = kWindowTop + 1; row < kWindowBottom; ++row) {
      // Row 5 shows line first and row 19 line first + 14. Rows past the last line are drawn blank
      // to cover the entries behind the window.
      const std::size_t at = first + static_cast<std::size_t>(row - kWindowTop - 1);
      const std::string text = at < lines.size() ? lines[at] : std::string();
      const bool here = at == chosen && at < lines.size();
      writeRow(row, "  " + padded(text, 76), here ? 0 : kNormal, here ? 7 : 1);
    }
    writeRow(kWindowBottom, "  " + rule, kNormal, 1);
  }

  // The explanations of the difference as it is now, one a line; ENTER marks
  // the entries of the one chosen, ESC closes the window.
  void explainWindow() {
    const Figures f = figures();
    // A difference that is not exactly zero but reads 0.00 in cents counts as settled, by the same
    // text that finish() compares.
    if (!f.difference || f.difference->isZero() || exporter::centsText(*f.difference) == "0.00") {
      say(" The difference is 0.00: there is nothing to explain.");
      return;
    }
    const Explanations e =
        explain({reg, marks, *f.difference, context.listed, context.transactions, {}});
    // Line n describes e.list[n], so chosen can index both.
    std::vector<std::string> lines;
    for (const Explanation& x : e.list) {
      lines.push_back(explanationSummary(x, reg));
    }
    const std::string title = "Explanations of the difference " +
                              exporter::groupedCents(*f.difference) +
                              (lines.empty() ? ": none fits" : "");
    std::size_t chosen = 0;
    std::size_t first = 0;
    say(" \x18\x19 choose   ENTER mark its entries   ESC close");
    for (;;) {
      drawWindow(lines, first, chosen, title);
      con.locate(kWindowTop + 1 + static_cast<int>(chosen - first), 3);
      const std::string key = con.waitKey();
      if (keys::isExtended(key) && keys::scanCode(key) == keys::kUp && chosen > 0) {
        --chosen;
      } else if (keys::isExtended(key) && keys::scanCode(key) == keys::kDown &&
                 chosen + 1 < lines.size()) {
        ++chosen;
      } else if (key == std::string(1, keys::kEscape)) {
        // Closes the window with the marks untouched.
        break;
      } else if (key == std::string(1, keys::kEnter) && chosen < lines.size() &&
                 e.list[chosen].marks) {
        const Explanation& x = e.list[chosen];
        // These two causes say that an entry should not be marked, so ENTER takes its mark off;
        // the other causes put one on.
        const bool unmark = x.cause == Cause::MarkedByMistake || x.cause == Cause::NotOnStatement;
        for (int entry : x.entries) {
          setMark(entry, !unmark);
        }
        break;
      } else {
        con.beep();
      }
      first = std::min(first, chosen);
      if (chosen >= first + static_cast<std::size_t>(kWindowLines)) {
        first = chosen - static_cast<std::size_t>(kWindowLines) + 1;
      }
    }
    drawAll();
  }

  bool finish() {
    const Figures f = figures();
    if (!f.difference || exporter::centsText(*f.difference) != "0.00") {
      con.beep();
      say(" The difference must be 0.00 to finish.");
      return false;
    }
    // Only cleared entries move on. Unmarked ones, balance entries among them, keep Mark::None
    // although the latter count in the cleared sum.
    for (Mark& m : marks) {
      if (m == Mark::Cleared) {
        m = Mark::Reconciled;
      }
    }
    return true;
  }

  ScreenEnd leave() {
    say(" Keep the marks? (y/n)");
    for (;;) {
      const std::string key = con.waitKey();
      if (key == "y" || key == "Y") {
        return ScreenEnd::Kept;
      }
      if (key == "n" || key == "N") {
        return ScreenEnd::Discarded;
      }
      con.beep();
    }
  }

  void askStatement() {
    while (!statement) {
      con.locate(kHelpRow, 1);
      say("");
      // Drawing the blank row moved the terminal's cursor, so it is set back before the prompt.
      con.locate(kHelpRow, 1);
      std::string typed = con.inputText(" Statement ending balance $");
      // Removes thousands separators, then leading blanks and dollar signs: "$1,234.50" becomes
      // "1234.50". Text that does not parse beeps and is asked for again.
      typed.erase(std::remove(typed.begin(), typed.end(), ','), typed.end());
      typed.erase(0, typed.find_first_not_of(" $"));
      Decimal value;
      if (Decimal::parse(typed, value)) {
        statement = value;
      } else {
        con.beep();
      }
    }
  }

  ScreenEnd run() {
    drawAll();
    askStatement();
    // The prompt was typed over the help line, and the figures now have a statement to show.
    drawAll();
    moveTo(1);
    for (;;) {
      // Column 2 holds the mark. The position is set again before each key because drawing moves
      // it.
      con.locate(kFirstRow + cursor - top, 2);
      const std::string key = con.waitKey();
      if (keys::isExtended(key)) {
        switch (keys::scanCode(key)) {
          case keys::kUp:
            moveTo(cursor - 1);
            break;
          case keys::kDown:
            moveTo(cursor + 1);
            break;
          case keys::kPageUp:
            moveTo(cursor - kRows);
            break;
          case keys::kPageDown:
            moveTo(cursor + kRows);
            break;
          case keys::kHome:
            moveTo(1);
            break;
          case keys::kEnd:
            moveTo(reg.count);
            break;
          default:
            con.beep();
        }
      } else if (key == " ") {
        toggle();
      } else if (key == "s" || key == "S") {
        markStatement();
      } else if (key == "?") {
        explainWindow();
      } else if (key == "f" || key == "F") {
        // A refused finish stays in the loop with its message on the help line, so marking can go
        // on.
        if (finish()) {
          return ScreenEnd::Finished;
        }
      } else if (key == std::string(1, keys::kEscape)) {
        return leave();
      } else {
        con.beep();
      }
    }
  }
};

}  // namespace

ScreenEnd runMarkingScreen(Console& console,
                           const Register& reg,
                           std::vector<Mark>& marks,
                           std::optional<Decimal>& statement,
                           const MarkingContext& context) {
  return MarkingScreen{console, reg, marks, statement, context}.run();
}

}  // namespace meridux::reconcile
