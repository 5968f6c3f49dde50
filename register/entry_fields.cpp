#include "register/entry_fields.h"

#include <algorithm>

namespace meridux {

void cutToWidths(EntryFields& fields) {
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

EntryRecord buildRecord(const EntryFields& fields) {
  return buildRecord(fields.date, fields.number, fields.name, fields.account, fields.subaccount,
                     fields.amount);
}

}  // namespace meridux
