/*
 * Builds one SVG picture as text: grouped bars of spending per account and month, a colour legend,
 * and below them a line of month-end balances. svgCharts wraps the input in a Charts object,
 * writes the SVG header and then appends bars, legend and balance line in that order. The two
 * charts each build their own Scale from their own figures, which turns amounts into vertical
 * positions and draws the gridlines. Vertical layout is a chain from the fixed bar area through
 * the legend, whose height follows the number of accounts, to the balance chart and the total
 * height, so moving one part shifts what lies below it.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/export/money_text.h"
#include "tools/report/markup.h"
#include "tools/report/report_input.h"

namespace meridux::report {

namespace {

// Sizes are in viewBox units. The plot between the margins is 960 - 80 - 20 = 860 wide, and both
// charts share it, so their months line up.
constexpr double kWidth = 960;
constexpr double kLeft = 80;
constexpr double kRight = 20;
constexpr double kBarsTop = 50;
constexpr double kBarsHeight = 300;
constexpr double kLineHeight = 200;
constexpr int kLegendColumns = 4;
constexpr double kLegendRow = 20;

// Thirteen colours that stay apart, one per spending account.
constexpr const char* kPalette[] = {"#4e79a7", "#f28e2b", "#e15759", "#76b7b2", "#59a14f",
                                    "#edc948", "#b07aa1", "#ff9da7", "#9c755f", "#bab0ac",
                                    "#1f77b4", "#8c564b", "#17becf"};

std::string num(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f", v);
  return buffer;
}

// Adding up steps from a negative low can leave a tiny remainder where zero is meant. Values under
// a millionth of a step are printed as plain zero, which also avoids "-0".
std::string tickText(double v, double step) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, step >= 1 ? "%.0f" : "%.2f",
                std::abs(v) < step / 1e6 ? 0.0 : v);
  return buffer;
}

// A vertical scale from the lowest to the highest value (0 always inside),
// with gridlines at a round step.
struct Scale {
  // Starting at 0 and 1 keeps zero inside the scale and the range at least 1 wide, even with no
  // values or only zeros. y() divides by that range and step() takes its logarithm, so it must
  // stay above zero.
  double low = 0;
  double high = 1;
  double top = 0;
  double height = 1;

  // SVG y grows downwards, so high lands on top and low on top + height. With a scale of 0 to
  // 1000, top 50 and height 300, the value 250 lies at 50 + 0.75 * 300 = 275.
  double y(double v) const { return top + (high - v) / (high - low) * height; }

  static Scale over(const std::vector<double>& values, double top, double height) {
    Scale s;
    s.top = top;
    s.height = height;
    for (double v : values) {
      s.low = std::min(s.low, v);
      s.high = std::max(s.high, v);
    }
    if (s.high - s.low < 1) {
      s.high = s.low + 1;
    }
    // The step is worked out once, before either end moves, so both are rounded outwards by the
    // same amount. Values from 0 to 930 give a step of 200 and a high of 1000.
    const double step = s.step();
    s.low = std::floor(s.low / step) * step;
    s.high = std::ceil(s.high / step) * step;
    return s;
  }

  // Takes a fifth of the range and rounds it up to 1, 2, 2.5, 5 or 10 times a power of ten. A
  // range of 930 gives 186 with power 100; 100 is too small, so the step is 200.
  double step() const {
    const double rough = (high - low) / 5;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (double f : {1.0, 2.0, 2.5, 5.0}) {
      if (rough <= f * power) {
        return f * power;
      }
    }
    return 10 * power;
  }

  std::string grid() const {
    std::string out;
    const double s = step();
    // Half a step of slack keeps a line due at high from being lost to the rounding error of
    // repeated addition.
    for (double v = low; v <= high + s / 2; v += s) {
      out += "<line class=\"grid\" x1=\"" + num(kLeft) + "\" x2=\"" + num(kWidth - kRight) +
             "\" y1=\"" + num(y(v)) + "\" y2=\"" + num(y(v)) + "\"/>";
      out += "<text class=\"tick\" x=\"" + num(kLeft - 6) + "\" y=\"" + num(y(v) + 4) +
             "\" text-anchor=\"end\">" + tickText(v, s) + "</text>\n";
    }
    return out;
  }
};

// Holds the input by reference, so the input must outlive it. An account's index in codes also
// picks its colour and its place in the legend, so kPalette needs at least as many entries as
// codes.
struct Charts {
  const ReportInput& in;
  std::vector<char> codes = spendingCodes();
  // Counting at least one month avoids a division by zero when the table is empty. Twelve months
  // get about 71.7 units each.
  double groupWidth() const {
    return (kWidth - kLeft - kRight) /
           static_cast<double>(std::max<std::size_t>(1, in.table.months.size()));
  }
  double groupCentre(std::size_t i) const {
    return kLeft + groupWidth() * (static_cast<double>(i) + 0.5);
  }

  std::string title(double y, std::string_view text) const {
    return "<text class=\"title\" x=\"" + num(kLeft) + "\" y=\"" + num(y) + "\">" +
           xmlEscaped(text) + "</text>\n";
  }

  std::string monthLabels(double y) const {
    std::string out;
    for (std::size_t i = 0; i < in.table.months.size(); ++i) {
      out += "<text class=\"month\" x=\"" + num(groupCentre(i)) + "\" y=\"" + num(y) +
             "\" text-anchor=\"middle\">" +
             monthHeading(in.table.months[i].year, in.table.months[i].month) + "</text>\n";
    }
    return out;
  }

  std::string bars() const {
    std::vector<double> values;
    for (const MonthFigures& m : in.table.months) {
      for (char code : codes) {
        values.push_back(actualOf(m, code).toDouble());
      }
    }
    // One scale covers the figures of every account and month, so bar heights can be compared
    // across the whole chart.
    const Scale scale = Scale::over(values, kBarsTop, kBarsHeight);
    std::string out = title(kBarsTop - 20, "Spending by account and month") + scale.grid();
    // The bars fill 80% of a month's width, and the 0.1 added to the month index below leaves a
    // tenth free on either side. Twelve months and 13 accounts give bars about 4.4 wide.
    const double barWidth = groupWidth() * 0.8 / static_cast<double>(codes.size());
    for (std::size_t i = 0; i < in.table.months.size(); ++i) {
      const MonthFigures& m = in.table.months[i];
      for (std::size_t k = 0; k < codes.size(); ++k) {
        const Decimal& amount = actualOf(m, codes[k]);
        const double v = amount.toDouble();
        // A rect is drawn downwards from its y and cannot have a negative height. A positive
        // amount therefore starts at its own level and reaches down to zero, while a negative one
        // starts at zero and hangs below it.
        const double top = scale.y(std::max(v, 0.0));
        const double x = kLeft + groupWidth() * (static_cast<double>(i) + 0.1) +
                         barWidth * static_cast<double>(k);
        // Only the geometry uses the double; data-amount and the tooltip are formatted from the
        // Decimal.
        out += "<rect class=\"bar\" data-account=\"" + std::string(1, codes[k]) +
               "\" data-month=\"" + monthKey(m.year, m.month) + "\" data-amount=\"" +
               centsText(amount) + "\" x=\"" + num(x) + "\" y=\"" + num(top) + "\" width=\"" +
               num(barWidth) + "\" height=\"" + num(std::abs(scale.y(v) - scale.y(0))) +
               "\" fill=\"" + kPalette[k] + "\"><title>" + xmlEscaped(in.name(codes[k])) + ", " +
               monthHeading(m.year, m.month) + ": " + groupedCents(amount) + "</title></rect>\n";
      }
    }
    return out + monthLabels(kBarsTop + kBarsHeight + 18);
  }

  // The 36 units leave room for the month labels, whose baseline is 18 below the bars.
  double legendTop() const { return kBarsTop + kBarsHeight + 36; }
  double legendHeight() const {
    // Rounds up so that a partly filled row still counts: 13 accounts in 4 columns take 4 rows, 80
    // units high.
    const auto rows = (codes.size() + kLegendColumns - 1) / kLegendColumns;
    return kLegendRow * static_cast<double>(rows);
  }

  std::string legend() const {
    std::string out;
    const double columnWidth = (kWidth - kLeft - kRight) / kLegendColumns;
    for (std::size_t k = 0; k < codes.size(); ++k) {
      // Fills row by row: index 5 goes to the second column of the second row.
      const double x = kLeft + columnWidth * static_cast<double>(k % kLegendColumns);
      const double y = legendTop() + kLegendRow * static_cast<double>(k / kLegendColumns);
      out += "<rect class=\"swatch\" x=\"" + num(x) + "\" y=\"" + num(y) +
             "\" width=\"12\" height=\"12\" fill=\"" + kPalette[k] + "\"/>";
      out += "<text class=\"legend\" x=\"" + num(x + 18) + "\" y=\"" + num(y + 11) + "\">" +
             codes[k] + " " + xmlEscaped(in.name(codes[k])) + "</text>\n";
    }
    return out;
  }

  // The 50 units hold the balance chart's title, set 20 above its plot. With 13 accounts this is
  // 386 + 80 + 50 = 516.
  double lineTop() const { return legendTop() + legendHeight() + 50; }

  std::string balanceLine() const {
    std::vector<double> values;
    for (const MonthFigures& m : in.table.months) {
      values.push_back(m.balance.toDouble());
    }
    const Scale scale = Scale::over(values, lineTop(), kLineHeight);
    std::string out = title(lineTop() - 20, "Checkbook balance at the end of each month") +
                      scale.grid() + "<polyline class=\"balance\" points=\"";
    // values and months run in parallel, so index i gives both the horizontal place and the
    // balance. The circles are written after the line and so lie on top of it; with a single month
    // the circle is the only visible mark.
    for (std::size_t i = 0; i < values.size(); ++i) {
      out += (i > 0 ? " " : "") + num(groupCentre(i)) + "," + num(scale.y(values[i]));
    }
    out += "\"/>\n";
    for (std::size_t i = 0; i < values.size(); ++i) {
      const MonthFigures& m = in.table.months[i];
      out += "<circle class=\"point\" data-month=\"" + monthKey(m.year, m.month) +
             "\" data-amount=\"" + centsText(m.balance) + "\" cx=\"" + num(groupCentre(i)) +
             "\" cy=\"" + num(scale.y(values[i])) + "\" r=\"3.5\"><title>" +
             monthHeading(m.year, m.month) + ": " + groupedCents(m.balance) + "</title></circle>\n";
    }
    return out + monthLabels(lineTop() + kLineHeight + 18);
  }

  // The last 34 units take in the month labels under the balance chart. With 13 accounts the
  // picture is 516 + 200 + 34 = 750 high.
  double height() const { return lineTop() + kLineHeight + 34; }
};

// The selectors must match the class names written by the methods above. Bars and swatches have no
// rule here because they carry their own fill.
constexpr const char* kStyle =
    "<style>"
    ".title{font:bold 15px sans-serif;fill:#222}"
    ".tick,.month,.legend{font:12px sans-serif;fill:#333}"
    ".grid{stroke:#ddd;stroke-width:1}"
    ".balance{fill:none;stroke:#1f4e79;stroke-width:2}"
    ".point{fill:#1f4e79}"
    "</style>\n";

}  // namespace

// A standalone picture gets an XML declaration, which must come first in the output, and a fixed
// size. Otherwise only the viewBox and a class are written, which leaves the displayed size to the
// surrounding page.
std::string svgCharts(const ReportInput& in, bool standalone) {
  const Charts charts{in};
  const std::string height = num(charts.height());
  std::string out;
  if (standalone) {
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  }
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" ";
  out += standalone ? "width=\"" + num(kWidth) + "\" height=\"" + height + "\" "
                    : std::string("class=\"charts\" ");
  out += "viewBox=\"0 0 " + num(kWidth) + " " + height +
         "\" role=\"img\" aria-label=\"Spending by account and month, and the checkbook "
         "balance\">\n";
  out += kStyle;
  // SVG paints in document order, so the white background has to come before the charts.
  out += "<rect x=\"0\" y=\"0\" width=\"" + num(kWidth) + "\" height=\"" + height +
         "\" fill=\"#fff\"/>\n";
  // With no months, only a message is drawn, on a canvas of unchanged height.
  if (in.table.months.empty()) {
    out += charts.title(kBarsTop - 20, "No entries in the months asked for");
  } else {
    out += charts.bars() + charts.legend() + charts.balanceLine();
  }
  out += "</svg>\n";
  return out;
}

}  // namespace meridux::report
