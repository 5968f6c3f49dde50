#pragma once

#include <string>

#include "books/decimal.h"

namespace meridux::exporter {

// An exact amount rounded to cents, half away from zero: "-1234.57".
std::string centsText(const Decimal& value);
// The same with thousands separated by commas, as the screens show amounts:
// "-1,234.57".
std::string groupedCents(const Decimal& value);

}  // namespace meridux::exporter
