#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The OFX text itself, before and beside libofx: libofx gives dates as
// instants and amounts as binary doubles, and drops what follows a bare "&".
namespace meridux::importer {

// The statement with every "&" that does not begin &amp; &lt; &gt; &quot;
// &apos; or a numeric character reference written as &amp;, so that a name
// such as AT&T comes through whole. Adds no line.
std::string escapeBareAmpersands(std::string_view ofx);

// Whether the statement says it is UTF-8: a 1.x header's ENCODING:UTF-8, or
// a 2.x XML declaration with that encoding or none.
bool declaresUtf8(std::string_view ofx);

// A 2.x statement that declares ISO-8859-1 or Windows-1252 converted to
// UTF-8, its declaration saying so, for libofx takes every 2.x file for
// UTF-8. Any other text as it is. Adds no line.
std::string withDeclaredEncodingAsUtf8(std::string_view ofx);

// One STMTTRN aggregate's elements as written (trimmed; empty when absent).
struct RawTransaction {
  std::string datePosted;  // DTPOSTED: YYYYMMDD, maybe a time and a zone after it
  std::string amount;      // TRNAMT
  std::string fitId;       // FITID
  int line = 0;            // the line of <STMTTRN>
  int statement = 0;       // which STMTRS (or CCSTMTRS, INVSTMTRS) it stands in, from 1
  bool hasName = false;    // a NAME of its own, outside a PAYEE aggregate
  // The PAYEE aggregate: where it begins (its "<") and ends (past the ">"
  // of </PAYEE>; 0 without one), its NAME and whether that had an end tag.
  std::size_t payeeBegin = 0;
  std::size_t payeeEnd = 0;
  std::string payeeName;
  bool payeeNameClosed = false;
};

struct RawBalance {
  std::string amount;  // BALAMT
  std::string asOf;    // DTASOF
  int statement = 0;
};

struct RawStatement {
  std::vector<RawTransaction> transactions;  // in the file's order
  std::vector<RawBalance> ledgerBalances;    // LEDGERBAL aggregates
};

// The statement with the PAYEE aggregate of each transaction that has no
// NAME of its own written as a NAME element of the aggregate's NAME (with
// an end tag where that had one), which libofx reads; libofx drops the
// aggregate. A transaction with a NAME of its own loses the aggregate.
// raw is scanOfx(ofx). Keeps every line where it was.
std::string withPayeeNames(std::string_view ofx, const RawStatement& raw);

// Reads the tags of a 1.x (SGML) or 2.x (XML) statement, comments and
// processing instructions skipped, tag names in any case. Raises BadInput
// with its line for what no bank statement holds and what would cost the
// parser after it dearly: a markup declaration (<!DOCTYPE, <!ENTITY, a
// marked section), more than kMaxTransactions transactions, or a tag or a
// text between tags longer than kMaxFieldBytes.
RawStatement scanOfx(std::string_view ofx);

}  // namespace meridux::importer
