/*
 * Declares the reader that builds a Statement from a CSV file and its rules file.
 */
#pragma once

#include <string>

#include "import/statement.h"

namespace meridux::importer {

meridux::statement::Statement readCsvStatement(const std::string& csvPath,
                                               const std::string& rulesPath);

}  // namespace meridux::importer
