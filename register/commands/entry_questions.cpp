/*
 * Turns four typed answers into record fields and reports whether the file can hold them.
 */
#include "register/commands/entry_questions.h"

#include "datafile/data_file.h"

namespace meridux {

bool askRestOfEntry(Console& con, EntryFields& fields, const RestOfEntryPrompts& prompts) {
  fields.name = con.inputText(prompts.name);
  fields.account = con.inputText(prompts.account);
  fields.subaccount = con.inputText(prompts.subaccount);
  fields.amount = typedAmount(con.inputText(prompts.amount));
  // Cutting comes first, so that fileCanHold judges the record as it would be stored.
  cutToWidths(fields);
  if (fileCanHold(buildRecord(fields))) {
    return true;
  }
  con.printText(kCannotSave);
  con.endLine();
  return false;
}

}  // namespace meridux
