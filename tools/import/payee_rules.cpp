/*
 * Reads a rules file for OFX or QIF statements and fills in account2 on their transactions.
 * Reading throws BadInput for settings meant for CSV, for assignments to other fields and for
 * tests of fields other than payee and memo. Applying makes no such checks, so its rules must have
 * come through readPayeeRules.
 */
#include "tools/import/payee_rules.h"

#include "books/bad_input.h"
#include "books/text_convert.h"

namespace meridux::importer {

namespace {

using statement::csv::ConditionalBlock;
using statement::csv::CsvRules;
using statement::csv::FieldAssignment;
using statement::csv::FoldedText;
using statement::csv::Matcher;
using statement::csv::RulesPlace;

[[noreturn]] void refuse(const RulesPlace& place, const std::string& reason) {
  throw BadInput(place.file + ":" + std::to_string(place.line) + ": " + reason +
                 " (the rules of an OFX or QIF statement give account2 only, from its payee "
                 "and memo)");
}

void checkAssignments(const std::vector<FieldAssignment>& assignments) {
  for (const FieldAssignment& a : assignments) {
    if (a.field != "account2") {
      refuse(a.place, "\"" + a.field + "\" is not account2");
    }
    // The value is later copied as it stands, with no field filled in, so a % anywhere in it is
    // refused.
    if (a.value.find('%') != std::string::npos) {
      refuse(a.place, "account2 " + a.value + " names a field");
    }
  }
}

void checkRules(const CsvRules& r, const std::string& path) {
  if (!r.fieldNames.empty() || r.skipLines || r.separator || !r.dateFormatText.empty() ||
      r.newestFirst || r.decimalMark != 0 || r.balanceType != "=") {
    throw BadInput(path +
                   ": a fields list, skip, separator, date-format, newest-first, decimal-mark or "
                   "balance-type is for a CSV statement; an OFX or QIF statement's rules are if "
                   "blocks that give account2");
  }
  checkAssignments(r.assignments);
  for (const ConditionalBlock& b : r.blocks) {
    checkAssignments(b.assignments);
    for (const Matcher& m : b.matchers) {
      // A matcher without a field passes. Seen::matches relies on this check, as it takes every
      // named field but payee for memo.
      if (m.field && *m.field != "payee" && *m.field != "memo") {
        refuse(b.place, "%" + *m.field + " is neither %payee nor %memo");
      }
    }
  }
}

// What the matchers of one transaction see, each folded once.
struct Seen {
  FoldedText whole;
  FoldedText payee;
  FoldedText memo;

  bool matches(const Matcher& m) const {
    if (!m.field) {
      return m.regex.matches(whole);
    }
    return m.regex.matches(*m.field == "payee" ? payee : memo);
  }
};

}  // namespace

PayeeRules readPayeeRules(Disk& disk, const std::string& path) {
  PayeeRules p{statement::csv::readCsvRules(disk, path, false)};
  checkRules(p.rules, path);
  return p;
}

void applyPayeeRules(const PayeeRules& rules, statement::Statement& s) {
  for (statement::Transaction& t : s.transactions) {
    // Payee SHELL and memo FUEL give the whole text SHELL,FUEL; the comma stays even when one is
    // empty.
    const Seen seen{FoldedText(t.payee + "," + t.memo), FoldedText(t.payee), FoldedText(t.memo)};
    const FieldAssignment* given = nullptr;
    // The last assignment outside the blocks is the default.
    for (const FieldAssignment& a : rules.rules.assignments) {
      given = &a;
    }
    for (const ConditionalBlock& b : rules.rules.blocks) {
      // A block without assignments passes the checks, and back() needs at least one. If blocks 1
      // and 3 both hold, the last assignment of block 3 wins.
      if (!b.assignments.empty() &&
          statement::csv::blockHolds(b, [&](const Matcher& m) { return seen.matches(m); })) {
        given = &b.assignments.back();
      }
    }
    // When nothing applies, account2 and its place stay as they were.
    if (given != nullptr) {
      t.account2 = std::string(trimmed(given->value, kBlanksAndTabs));
      t.account2File = given->place.file;
      t.account2Line = given->place.line;
    }
  }
}

}  // namespace meridux::importer
