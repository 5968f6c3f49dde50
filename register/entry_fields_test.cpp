#include "register/entry_fields.h"

#include <gtest/gtest.h>

#include <string>

namespace meridux {
namespace {

// The prompt "Amount $?" invites a dollar sign, which would make the amount
// read as 0; only one at the start, and the blanks after it, are dropped.
TEST(TypedAmountTest, ALeadingDollarSignAndTheBlanksAfterItAreDropped) {
  const std::pair<std::string, std::string> cases[] = {
      {"$1250.00", "1250.00"},
      {"$ 1250.00", "1250.00"},
      {"$   -5", "-5"},
      {"$", ""},
      {"$  ", ""},
      {"1250.00", "1250.00"},
      {"", ""},
      {"12$", "12$"},
      {"$$5", "$5"},
      {"-$5", "-$5"},
      {"  $ 5", "  5"},
      {"$5 $", "5 $"},
  };
  for (const auto& [typed, kept] : cases) {
    EXPECT_EQ(typedAmount(typed), kept) << typed;
  }
}

}  // namespace
}  // namespace meridux
