/*
 * Brings typed answers into the form from which buildRecord makes a record.
 */
#include "register/entry_fields.h"

#include <algorithm>

namespace meridux {

void cutToWidths(EntryFields& fields) {
  // Empty fields are filled before resize(1), which would otherwise pad them with a null
  // character.
  if (fields.subaccount.empty()) {
    fields.subaccount = "*";
  }
  if (fields.account.empty()) {
    fields.account = " ";
  }
  fields.name.resize(std::min(fields.name.size(), kNameWidth));
  fields.account.resize(1);
  fields.subaccount.resize(1);
}

std::string typedAmount(std::string amount) {
  const auto sign = amount.find_first_not_of(' ');
  if (sign == std::string::npos || amount[sign] != '$') {
    return amount;
  }
  const auto rest = amount.find_first_not_of(' ', sign + 1);
  // For "$ 12.50" sign is 0 and rest is 2, leaving "12.50"; a lone "$" leaves nothing.
  amount.erase(sign, rest == std::string::npos ? std::string::npos : rest - sign);
  return amount;
}

EntryRecord buildRecord(const EntryFields& fields) {
  return buildRecord(fields.date, fields.number, fields.name, fields.account, fields.subaccount,
                     fields.amount);
}

}  // namespace meridux
