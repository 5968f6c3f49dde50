/*
 * Refuses oversized statements by raising BadInput with the line the caller passes; a count or
 * length exactly at its limit is accepted.
 */
#include "books/statement/statement_bounds.h"

#include <string>

#include "books/bad_input.h"

namespace meridux::statement {

void checkTransactionCount(std::size_t count, int line) {
  if (count > kMaxTransactions) {
    throw BadInput("the statement holds more than " + std::to_string(kMaxTransactions) +
                       " transactions, more than a register can take",
                   line);
  }
}

// Only the length is passed, so the message can name the field and its size without repeating its
// text.
void checkFieldLength(std::string_view field, std::size_t bytes, int line) {
  if (bytes > kMaxFieldBytes) {
    throw BadInput(std::string(field) + " is " + std::to_string(bytes) +
                       " bytes long, longer than any bank's field (" +
                       std::to_string(kMaxFieldBytes) + " at most)",
                   line);
  }
}

}  // namespace meridux::statement
