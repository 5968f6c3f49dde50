/*
 * Rounds an exact decimal to cents, then works on the resulting text to add commas.
 */
#include "tools/export/money_text.h"

namespace meridux::exporter {

std::string centsText(const Decimal& value) {
  return value.rounded(2).toString(2);
}

std::string groupedCents(const Decimal& value) {
  const std::string plain = centsText(value);
  const std::size_t digitsStart = plain[0] == '-' ? 1 : 0;
  const std::size_t point = plain.find('.');
  std::string out = plain.substr(0, digitsStart);
  for (std::size_t i = digitsStart; i < point; ++i) {
    // For "1234.57" point is 4, so the comma goes in at i = 1, with three digits left.
    if (i > digitsStart && (point - i) % 3 == 0) {
      out += ',';
    }
    out += plain[i];
  }
  out += plain.substr(point);
  return out;
}

}  // namespace meridux::exporter
