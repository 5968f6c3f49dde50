// The summary screen adds up in single precision; the exporter adds the same
// amount texts exactly. For a full register the two may differ only by what
// single precision loses.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iostream>
#include <string>

#include "books/decimal.h"
#include "register/entry_record.h"
#include "reports/report_test_fixture.h"
#include "reports/summary.h"
#include "tools/export/amounts.h"
#include "tools/export/testing/full_register.h"

namespace meridux::exporter::testing {
namespace {

using meridux::testing::Ended;
using meridux::testing::ReportTest;

Decimal plain(std::string_view text) {
  Decimal d;
  EXPECT_TRUE(Decimal::parse(text, d)) << text;
  return d;
}

// An amount as the picture "##,###,###.##" shows it, in the last 13 columns.
Decimal shownAmount(const std::string& line) {
  std::string digits;
  for (const char c : line.substr(line.size() - 13)) {
    if (c != ' ' && c != ',') {
      digits += c;
    }
  }
  return plain(digits);
}

Decimal exactOfFloat(float value) {
  char buffer[128];
  const auto done = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                                  std::chars_format::fixed, 60);
  return plain(std::string_view(buffer, done.ptr));
}

double magnitude(const Decimal& d) {
  return std::fabs(d.toDouble());
}

// What a running single-precision sum of these exact amounts can be off by:
// each amount rounded to single precision, and each addition rounded, by at
// most half a unit in the last place (2^-24 of the value) of what it rounds.
struct ErrorBound {
  Decimal exactSum;
  double bound = 0.0;
  void add(const Decimal& amount) {
    exactSum += amount;
    bound += std::ldexp(magnitude(amount) + magnitude(exactSum) + bound, -24);
  }
};

class SummaryAgreementTest : public ReportTest {};

TEST_F(SummaryAgreementTest, FullRegisterTotalsAgreeWithinSinglePrecision) {
  fillFullRegister(s().reg);
  ASSERT_EQ(run(showSummary, "n0{Enter}"), Ended::KeysRanOut);
  const ExactTotals exact = exactTotals(s().reg);

  std::array<ErrorBound, kAccountCount> accountBounds;
  ErrorBound balanceBound;
  for (int i = 1; i <= s().reg.count; ++i) {
    const EntryRecord& record = s().reg.record(i);
    const char code = recordAccount(record);
    const Decimal amount = exactValue(std::string_view(record).substr(40, 8));
    if (code >= 'A' && code <= 'N') {
      accountBounds[static_cast<std::size_t>(code - 'A')].add(amount);
    }
    balanceBound.add(code == '$' || code == 'D' ? amount : -amount);
  }

  // The screen shows each total rounded to the cent.
  constexpr double kShownToTheCent = 0.005;
  double largestAccount = 0.0;
  for (std::size_t k = 0; k < kAccountCount; ++k) {
    const Decimal shown = shownAmount(line(4 + static_cast<int>(k)));
    ASSERT_EQ(accountBounds[k].exactSum, exact.accounts[k]) << "account " << k;
    const double difference = magnitude(shown - exact.accounts[k]);
    EXPECT_LE(difference, accountBounds[k].bound + kShownToTheCent)
        << "account " << static_cast<char>('A' + k) << ": shown " << shown.toString() << ", exact "
        << exact.accounts[k].toString();
    largestAccount = std::max(largestAccount, difference);
  }

  const Decimal single = exactOfFloat(s().state.balance);
  ASSERT_EQ(balanceBound.exactSum, exact.balance);
  const double balanceDifference = magnitude(single - exact.balance);
  EXPECT_LE(balanceDifference, balanceBound.bound)
      << "single " << single.toString() << ", exact " << exact.balance.toString();
  EXPECT_LE(magnitude(shownAmount(line(20)) - exact.balance), balanceBound.bound + kShownToTheCent);

  std::cout << "900 entries: exact balance " << exact.balance.toString() << ", single precision "
            << single.toString() << ", difference " << balanceDifference << " (bound "
            << balanceBound.bound << "); largest account difference as shown " << largestAccount
            << "\n";
  RecordProperty("balance_difference", std::to_string(balanceDifference));
  RecordProperty("largest_account_difference", std::to_string(largestAccount));
}

}  // namespace
}  // namespace meridux::exporter::testing
