#pragma once

// A full register (900 entries) in date order for the tests and benchmarks
// that need one: an opening balance, deposits, checks on every account but
// D, a few refunds (negative amounts), subaccounts now and then, and amounts
// of two decimals from 0.01 to 9999.99 that single precision cannot all hold
// exactly.
#include <cstdint>
#include <string>

#include "register/entry_record.h"
#include "register/register.h"

namespace meridux::exporter::testing {

inline void fillFullRegister(Register& reg) {
  std::uint32_t seed = 12345;
  auto next = [&seed](std::uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  auto pad2 = [](std::uint32_t n) { return (n < 10 ? "0" : "") + std::to_string(n); };
  constexpr char kChecks[] = "ABCEFGHIJKLMN";
  for (int i = 1; i <= RegisterCapacity; ++i) {
    const std::uint32_t month = 1 + static_cast<std::uint32_t>((i - 1) * 12 / RegisterCapacity);
    const std::string date = pad2(month) + "-" + pad2(1 + next(28));
    const std::uint32_t cents = 1 + next(999999);
    std::string amount = std::to_string(cents / 100) + "." + pad2(cents % 100);
    std::string account;
    std::string number;
    std::string name;
    if (i == 1) {
      account = "$";
      name = "Opening balance";
      amount = "25000.00";
    } else if (i % 9 == 0) {
      account = "D";
      number = "#";
      name = "Salary";
    } else {
      account = std::string(1, kChecks[next(13)]);
      number = std::to_string(1000 + i);
      name = "Payee " + std::to_string(next(50));
      if (next(20) == 0) {
        amount = "-" + amount;
        name = "Refund";
      }
    }
    const std::string sub = next(5) == 0 ? std::string(1, static_cast<char>('1' + next(9))) : "*";
    reg.setRecord(i, buildRecord(date, number, name, account, sub, amount));
  }
  reg.count = RegisterCapacity;
  reg.nextIndex = RegisterCapacity + 1;
}

}  // namespace meridux::exporter::testing
