#pragma once

#include <string_view>

#include "books/statement/statement.h"

namespace meridux::importer {

// An OFX or QFX bank statement (1.x SGML or 2.x XML) read with libofx, its
// messages silenced and its temporary copy of the statement in a private
// directory that never outlives the call. Every day is the bank's own (the
// first eight digits of DTPOSTED) and every amount the TRNAMT text itself;
// libofx gives the structure, the account types, the names in UTF-8 and
// entities decoded; a transaction of amount zero goes to skipped. Before
// libofx sees it, the text is scanned (scanOfx), which refuses a markup
// declaration, more transactions than a register takes and an overlong field,
// and a UTF-8 statement's malformed bytes become "?". Raises BadInput for a file that holds no bank
// statement, a credit-card or investment statement, transactions of more
// than one account, or anything libofx and the text disagree on.
statement::Statement readOfx(std::string_view bytes);

}  // namespace meridux::importer
