/*
 * Lays the monthly figures out as plain text pages of up to six months side by side, followed by
 * notes. textReport hands each Page its slice of months, and Page::write appends the title,
 * headings and figure rows to the page's text. Amounts go through amountCell, which shortens those
 * too wide for a column and sets a flag on the page. textReport gathers these flags while joining
 * the pages, so the note explaining rounded figures can only be decided once the last page is
 * written.
 */
#include <algorithm>
#include <functional>
#include <iterator>

#include "books/cp437_utf8.h"
#include "tools/export/money_text.h"
#include "tools/report/report_input.h"

namespace meridux::report {

namespace {

// Six months of 11 columns beside a 14-column label fill 80 columns.
constexpr std::size_t kLabelWidth = 14;
constexpr std::size_t kCellWidth = 11;
constexpr std::size_t kMonthsPerPage = 6;
constexpr std::size_t kPageWidth = kLabelWidth + kCellWidth * kMonthsPerPage;

// The text cut or padded to a number of characters (code points).
std::string fitted(std::string_view utf8, std::size_t width) {
  std::string out;
  std::size_t count = 0;
  // i counts bytes and count counts characters, so a character of several bytes is taken whole and
  // uses one column. count stops at width, so the padding below cannot go negative.
  for (std::size_t i = 0; i < utf8.size() && count < width; ++count) {
    const std::size_t end = utf8CharacterEnd(utf8, i);
    out.append(utf8.substr(i, end - i));
    i = end;
  }
  out.append(width - count, ' ');
  return out;
}

// Aligns to the right. Text that fills the cell or more still gets one blank in front, which keeps
// it apart from its neighbour but pushes the rest of the row along.
std::string cell(const std::string& text) {
  return text.size() < kCellWidth ? std::string(kCellWidth - text.size(), ' ') + text : " " + text;
}

// The value divided by 1000 to the power of steps, exactly.
Decimal thousandsOf(const Decimal& value, int steps) {
  // Keeps the digits alone and moves the point through the exponent, so nothing is rounded.
  // 1234567.89 with one step is 123456789 with exponent -2 - 3 = -5, that is 1234.56789.
  std::string digits;
  for (const char c : value.toString()) {
    if (c >= '0' && c <= '9') {
      digits += c;
    }
  }
  return Decimal::fromDigits(value.isNegative(), digits, -value.places() - 3LL * steps);
}

// Cents with thousands separators where they fit the cell, plain otherwise;
// a figure too wide for either (a book's balance can pass 99 million) is
// rounded to whole dollars, then to thousands ("k"), millions ("M") and on,
// and says so in rounded.
std::string amountCell(const Decimal& value, bool& rounded) {
  // One column stays free as the gap between figures, leaving 10 characters. 1,234,567.89 needs
  // 12, so it is shown as 1234567.89, which just fits.
  constexpr std::size_t kRoom = kCellWidth - 1;
  for (const std::string& text : {groupedCents(value), centsText(value)}) {
    if (text.size() <= kRoom) {
      return cell(text);
    }
  }
  // The flag is set here and not cleared for figures that fit, so one variable can serve a whole
  // page.
  rounded = true;
  static constexpr std::string_view kSuffixes[] = {"", "k", "M", "G", "T", "P", "E"};
  for (int step = 0; step < static_cast<int>(std::size(kSuffixes)); ++step) {
    // Each step starts again from the full value, so rounding happens once. 12345678.90 becomes
    // 12,345,679 at step 0, and 12345678901 does not fit until step 1, as 12345679k.
    const Decimal whole = thousandsOf(value, step).rounded(0);
    const std::string grouped = groupedCents(whole);
    const std::string suffix(kSuffixes[step]);
    // The value is whole here, so its grouped text ends in a point and two zeros; those three
    // characters are cut before the suffix is added.
    for (const std::string& text :
         {grouped.substr(0, grouped.size() - 3) + suffix, whole.toString(0) + suffix}) {
      if (text.size() <= kRoom) {
        return cell(text);
      }
    }
  }
  // Reached when even the largest suffix leaves the figure too wide; the marks keep the columns
  // aligned.
  return cell(std::string(kRoom, '#'));
}

// A note as lines of the page's width: "* " before the first, two blanks
// before the others, broken between words.
std::string wrappedNote(std::string_view note) {
  constexpr std::size_t kWidth = kPageWidth - 2;
  std::string out;
  std::string line;
  // An empty out means that no line has been written yet, which is how the first line gets the
  // star and later ones the indent.
  auto flush = [&] {
    out += (out.empty() ? "* " : "  ") + line + "\n";
    line.clear();
  };
  std::size_t at = 0;
  while (at < note.size()) {
    // The last word has no blank after it, so the search result is capped at the note's length; at
    // then moves past the end and the loop stops.
    const std::size_t blank = std::min(note.find(' ', at), note.size());
    std::string_view word = note.substr(at, blank - at);
    at = blank + 1;
    while (utf8Length(word) > kWidth) {
      if (!line.empty()) {
        flush();
      }
      line = std::string(word.substr(0, kWidth));
      word.remove_prefix(kWidth);
      flush();
    }
    // The 1 is the joining blank: after 70 characters a word of 7 still fits the 78, and one of 8
    // starts a new line.
    if (!line.empty() && utf8Length(line) + 1 + utf8Length(word) > kWidth) {
      flush();
    }
    line += (line.empty() ? "" : " ") + std::string(word);
  }
  // An empty note still gives one line with its star.
  if (!line.empty() || out.empty()) {
    flush();
  }
  return out;
}

using Figure = std::function<std::string(const MonthFigures&)>;

// One page under construction. months points into the input's table, which must stay alive and
// unchanged while the page is in use; rounded is meaningful once write() has run.
struct Page {
  const ReportInput& in;
  std::vector<const MonthFigures*> months;
  std::string text;
  bool rounded = false;

  std::string amount(const Decimal& value) { return amountCell(value, rounded); }

  void row(std::string_view label, const Figure& figure) {
    // The label is cut one short of its column, so a blank always stands before the first figure.
    std::string line = fitted(label, kLabelWidth - 1) + " ";
    for (const MonthFigures* m : months) {
      line += figure(*m);
    }
    // Drops trailing blanks. For a line of blanks only, the search gives npos, and adding 1 wraps
    // it to 0, which leaves an empty line.
    text += line.substr(0, line.find_last_not_of(' ') + 1) + "\n";
  }

  void accountRows(char code, std::string_view label) {
    row(label, [this, code](const MonthFigures& m) { return amount(actualOf(m, code)); });
    // Accounts without a budget take a single row. Otherwise the same budget is repeated under
    // each month, and the difference is actual minus budget: 120 against 100 shows 20, and a
    // negative figure means less than budgeted.
    if (const std::optional<Decimal>& budget = in.budgetOf(code)) {
      row("  budget", [&](const MonthFigures&) { return amount(*budget); });
      row("  over/under",
          [&](const MonthFigures& m) { return amount(actualOf(m, code) - *budget); });
    }
  }

  void write(int number, int pages) {
    const std::string pageText = "page " + std::to_string(number) + " of " + std::to_string(pages);
    // The names of a book of several registers may not all fit.
    std::string title = "Meridux report: " + in.registerName;
    // Keeps at least one blank before the page number, which sits at the right edge. "page 1 of 2"
    // has 11 characters, so a longer title is cut to 68.
    if (utf8Length(title) + 1 + pageText.size() > kPageWidth) {
      title = fitted(title, kPageWidth - 1 - pageText.size());
    }
    const std::size_t gap = kPageWidth > utf8Length(title) + pageText.size()
                                ? kPageWidth - utf8Length(title) - pageText.size()
                                : 1;
    text += title + std::string(gap, ' ') + pageText + "\n\n";
    // Headings go through row() with an empty label, so they stand over the same columns as the
    // figures.
    row("", [](const MonthFigures& m) { return cell(monthHeading(m.year, m.month)); });
    text += std::string(kPageWidth, '-') + "\n";
    for (char code : spendingCodes()) {
      accountRows(code, in.name(code));
    }
    text += std::string(kPageWidth, '-') + "\n";
    row("Spent", [this](const MonthFigures& m) { return amount(m.spent); });
    accountRows(kDepositsCode, in.name(kDepositsCode));
    row("Net", [this](const MonthFigures& m) { return amount(m.net); });
    row("Balance", [this](const MonthFigures& m) { return amount(m.balance); });
  }
};

}  // namespace

std::string textReport(const ReportInput& in) {
  const std::vector<MonthFigures>& months = in.table.months;
  std::string text;
  bool rounded = false;
  if (months.empty()) {
    text = "Meridux report: " + in.registerName + "\n\nNo entries in the months asked for.\n";
  }
  // Rounds up, so 7 months make 2 pages. No months make 0 pages, and the loop is skipped after the
  // message above.
  const int pages = static_cast<int>((months.size() + kMonthsPerPage - 1) / kMonthsPerPage);
  for (int p = 0; p < pages; ++p) {
    Page page{in, {}, {}};
    for (std::size_t i = static_cast<std::size_t>(p) * kMonthsPerPage;
         i < months.size() && page.months.size() < kMonthsPerPage; ++i) {
      page.months.push_back(&months[i]);
    }
    page.write(p + 1, pages);
    // Each page starts with its own flag unset, so the result is collected here before the page
    // goes away.
    rounded = rounded || page.rounded;
    // A form feed starts each page after the first, as printers expect.
    text += (p > 0 ? "\f" : "") + page.text;
  }
  std::vector<std::string> notes = reportNotes(in);
  // Goes ahead of the other notes, and only if some figure was in fact shortened.
  if (rounded) {
    notes.insert(notes.begin(),
                 "figures too wide for their column are rounded to whole dollars, or to thousands "
                 "(k), millions (M) and so on");
  }
  if (!notes.empty()) {
    text += "\nAmounts are the exact sums of the entries' amount texts.\n";
    for (const std::string& note : notes) {
      text += wrappedNote(note);
    }
  }
  return text;
}

}  // namespace meridux::report
