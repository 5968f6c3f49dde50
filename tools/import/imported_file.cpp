/*
 * Turns a statement's transaction into the record kept of it, and derives a register's backup path
 * from its name.
 */
#include "tools/import/imported_file.h"

#include "datafile/data_file.h"

namespace meridux::importer {

ImportedRecord importedRecordOf(const statement::Transaction& t) {
  return ImportedRecord{t.date, t.amount, t.checkNumber, t.id};
}

std::string backupFilePath(std::string_view registerPath) {
  return sideFilePath(registerPath, ".BAK");
}

}  // namespace meridux::importer
