#pragma once

#include <array>
#include <string>

#include "register/entry_record.h"

namespace meridux {

// The names of the accounts A to N, from the configuration file.
class AccountNames {
 public:
  // code is 'A' to 'N'.
  const std::string& name(char code) const { return names_[static_cast<std::size_t>(code - 'A')]; }
  void setName(char code, std::string name) {
    names_[static_cast<std::size_t>(code - 'A')] = std::move(name);
  }

 private:
  std::array<std::string, kAccountCount> names_{};
};

}  // namespace meridux
