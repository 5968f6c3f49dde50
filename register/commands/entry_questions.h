#pragma once

#include <string_view>

#include "console/console.h"
#include "register/entry_fields.h"

namespace meridux {

// The prompts of the four fields after the date and the number, which the
// entry and change screens word differently.
struct RestOfEntryPrompts {
  std::string_view name;
  std::string_view account;
  std::string_view subaccount;
  std::string_view amount;
};

// Asks the name, account, subaccount and amount and brings the six fields to
// the record's widths. True when the register file can keep the record they
// make; otherwise the refusal is written and the caller asks again.
bool askRestOfEntry(Console& con, EntryFields& fields, const RestOfEntryPrompts& prompts);

}  // namespace meridux
