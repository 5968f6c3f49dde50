#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace meridux {

// How a statement writes the decimal point of its amounts.
enum class DecimalMark {
  Point,            // "1234.56"
  PointOrComma,     // OFX: "1234.56" or "1234,56"
  PointWithGroups,  // QIF: "1,234.56", commas only between groups of three
};

// The statement's amount as a plain signed decimal text ("-80.00",
// "1961.54"): at least two places, no "+", no grouping; nullopt when the
// text is not a number in that form.
std::optional<std::string> plainAmount(std::string_view text, DecimalMark mark);

// The amount as a register entry holds it: without sign, two places
// ("80.00"). nullopt when the amount has more than two places that are not 0.
std::optional<std::string> registerAmountText(std::string_view plain);

// Whether a plain amount is money in (above 0, or 0).
bool isMoneyIn(std::string_view plain);

}  // namespace meridux
