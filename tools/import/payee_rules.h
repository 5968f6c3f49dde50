#pragma once

#include <string>

#include "books/statement/csv_rules.h"
#include "books/statement/statement.h"
#include "datafile/disk.h"

// A rules file for a statement that has no fields of its own (OFX, QIF): if
// blocks in hledger's syntax, matched against each transaction's payee and
// memo, that give account2. A matcher of the whole record sees
// "PAYEE,MEMO"; %payee and %memo see one of them.
namespace meridux::importer {

struct PayeeRules {
  statement::csv::CsvRules rules;
};

// The rules of the file at path, with its includes. Raises BadInput "FILE:LINE:
// reason" for a rule the payee and memo cannot give (a fields list, skip, a
// field other than account2, a matcher of another field).
PayeeRules readPayeeRules(Disk& disk, const std::string& path);

// Gives each transaction the account2 of the last assignment that holds for
// it, at the top level or in an if block, with the place it was written.
void applyPayeeRules(const PayeeRules& rules, statement::Statement& s);

}  // namespace meridux::importer
