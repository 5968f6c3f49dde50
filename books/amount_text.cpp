/*
 * Turns a statement's amount into plain decimal text, and that text into the form and direction a
 * register entry needs. plainAmount reduces each decimal mark to a single point before one shared
 * check and parse; the other two functions parse its kind of result again.
 */
#include "books/amount_text.h"

#include "books/decimal.h"
#include "books/text_convert.h"

namespace meridux {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// "1,234,567" with commas between groups of three only; the commas dropped.
std::optional<std::string> ungrouped(std::string_view whole) {
  std::string out;
  std::size_t group = 0;
  bool grouped = false;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    const char c = whole[i];
    if (c == ',') {
      // A comma closes the group before it: the first may have one to three digits, later ones
      // exactly three. So "1234,567" fails here, and "12,34" fails at the check after the loop.
      if (i == 0 || (grouped && group != 3) || (!grouped && group > 3)) {
        return std::nullopt;
      }
      grouped = true;
      group = 0;
    } else {
      out += c;
      ++group;
    }
  }
  if (grouped && group != 3) {
    return std::nullopt;
  }
  return out;
}

}  // namespace

std::optional<std::string> plainAmount(std::string_view text, DecimalMark mark) {
  text = trimmed(text, kBlanksAndTabs);
  std::string sign;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    sign = text.front() == '-' ? "-" : "";
    text.remove_prefix(1);
  }
  std::string number(text);
  // Only a lone comma with no point becomes the point, so "1,234" reads as 1.234. Commas left over
  // are refused by the digit loop.
  if (mark == DecimalMark::PointOrComma && number.find('.') == std::string::npos) {
    const auto comma = number.find(',');
    if (comma != std::string::npos && number.find(',', comma + 1) == std::string::npos) {
      number[comma] = '.';
    }
  }
  if (mark == DecimalMark::PointWithGroups) {
    const auto point = number.find('.');
    // Without a point, substr takes the whole text. For ".50" the whole part is empty, which
    // ungrouped accepts.
    const auto whole = ungrouped(std::string_view(number).substr(0, point));
    if (!whole) {
      return std::nullopt;
    }
    number = *whole + (point == std::string::npos ? "" : number.substr(point));
  }
  // Digits on at least one side of the point, nothing else.
  bool digits = false;
  for (const char c : number) {
    if (isDigit(c)) {
      digits = true;
    } else if (c != '.') {
      return std::nullopt;
    }
  }
  Decimal value;
  if (!digits || !Decimal::parse(sign + number, value)) {
    return std::nullopt;
  }
  return value.toString(2);
}

std::optional<std::string> registerAmountText(std::string_view plain) {
  Decimal value;
  if (!Decimal::parse(plain, value) || value.places() > 2) {
    return std::nullopt;
  }
  // The sign is dropped here, so the direction has to be taken from the signed text with
  // isMoneyIn.
  return value.magnitude().toString(2);
}

bool isMoneyIn(std::string_view plain) {
  Decimal value;
  // Text that does not parse also gives false, the same answer as money out.
  return Decimal::parse(plain, value) && !value.isNegative();
}

}  // namespace meridux
