#pragma once

#include <string>
#include <string_view>

#include "books/imported_file.h"
#include "books/statement/statement.h"

// REGISTER.IMP as the import writes it (books/imported_file.h).
namespace meridux::importer {

using meridux::importedFileHeading;
using meridux::importedFilePath;
using meridux::importedLines;
using meridux::ImportedRecord;
using meridux::kImportedFileMaxBytes;
using meridux::parseImportedFile;

ImportedRecord importedRecordOf(const statement::Transaction& t);

// NAME.BAK for the register NAME.HOM.
std::string backupFilePath(std::string_view registerPath);

}  // namespace meridux::importer
