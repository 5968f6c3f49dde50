#pragma once

#include <string>
#include <string_view>

#include "books/statement/csv_rules.h"
#include "books/statement/statement.h"
#include "datafile/disk.h"

namespace meridux::statement::csv {

// The statement in CSV text under the rules; the name is for messages and
// for the separator its extension implies (.ssv, .tsv).
Statement applyCsvRules(const CsvRules& rules,
                        std::string_view csvText,
                        const std::string& csvName);

}  // namespace meridux::statement::csv

namespace meridux::importer {

// A bank's CSV statement read with a rules file in the convention of
// hledger's CSV rules, so that both read the same transactions from it:
// one per record, dated by the rules' date, with the rules' code as check
// number and id, the description as payee, the comment as memo, and as
// amount the posting to account1 (money in positive), in hledger's order
// (oldest first, same-day records in the order the bank meant).
// Throws BadInput: for a rule it does not support or cannot read,
// "RULES:LINE: reason"; for a record the rules cannot read, the reason,
// with the record's line as line().
// The statement's text is already read from csvPath; the rules are read
// from the disk (readCsvRules).
statement::Statement readCsvStatement(Disk& disk,
                                      std::string_view csvText,
                                      const std::string& csvPath,
                                      const std::string& rulesPath);

}  // namespace meridux::importer
