#pragma once

// The register the reconciliation tests share.
#include <string>
#include <string_view>
#include <vector>

namespace meridux::reconcile::testing {

// The example statement of the OFX standard (a check of 200.00 and an
// ATM withdrawal of 300.00, ledger balance 200.29) written down as a
// register: an opening balance that makes it come out, and one check that
// the bank has not seen yet.
inline constexpr std::string_view kOpening = "10-01      OPENING BALANCE           $* 700.29";
inline constexpr std::string_view kCheck = "10-04 1000 CHECK                     F* 200.00";
inline constexpr std::string_view kAtm = "10-20      ATM                       M* 300.00";
inline constexpr std::string_view kGrocer = "10-25 1001 GROCER                    F* 42.00";

// A register file of 10-31-1996 holding the records in their order.
inline std::string registerFile(const std::vector<std::string_view>& records) {
  std::string bytes =
      "10-31-1996\r\n 0 \r\n 1001 \r\n 0 \r\n " + std::to_string(records.size()) + " \r\n";
  for (std::string_view r : records) {
    bytes += std::string(r) + "\r\n";
  }
  return bytes;
}

// The four records above, in their order.
inline std::string octoberRegister() {
  return registerFile({kOpening, kCheck, kAtm, kGrocer});
}

}  // namespace meridux::reconcile::testing
