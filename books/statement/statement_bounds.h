#pragma once

#include <cstddef>
#include <string_view>

#include "register/register.h"

// What no bank's statement of one account goes past, checked by the
// readers' own scan of the text before anything costly runs on it (libofx,
// a rule's pattern), so that a hostile file is refused at once.
namespace meridux::statement {

// A register holds no more entries than this, so no statement it can take
// holds more transactions.
inline constexpr std::size_t kMaxTransactions = RegisterCapacity;

// A field's text (an OFX element's, a CSV field's), blanks included: bank
// lines are some hundred bytes at the most.
inline constexpr std::size_t kMaxFieldBytes = 4096;

// A whole CSV record, its fields joined: what a rules file's record matcher
// sees.
inline constexpr std::size_t kMaxRecordBytes = 2 * kMaxFieldBytes;

// Raises BadInput once a reader has come to transaction number `count`
// (from 1) and that is more than kMaxTransactions; line is where it starts.
void checkTransactionCount(std::size_t count, int line);

// Raises BadInput naming the field (an OFX tag, a rules field name) when its
// text is longer than kMaxFieldBytes; line is where it stands.
void checkFieldLength(std::string_view field, std::size_t bytes, int line);

}  // namespace meridux::statement
