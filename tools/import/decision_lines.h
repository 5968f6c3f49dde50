#pragma once

#include <string>

#include "books/statement/statement.h"
#include "tools/import/import_plan.h"

// What an import decided, one line a statement transaction with its reason,
// and the counts: the import's standard output, in a dry run as in a real
// one.
namespace meridux::importer {

// "match    06-19  K&L WINES                     15.97  = entry 9, same amount,
// 1 day apart": the word, the bank's day, the name as the entry holds it, the
// amount without sign, and why. The entry numbers are those of the register
// after the import.
std::string decisionLines(const ImportPlan& plan, const statement::Statement& s);

// "new 12, skipped 3, matched 4, unsure 1, reported 0"; the statement's lines
// of amount zero count as skipped.
std::string countsLine(const ImportPlan& plan, const statement::Statement& s);

}  // namespace meridux::importer
