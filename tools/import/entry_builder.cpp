/*
 * Builds the text of a register entry's columns from one statement transaction. The name and item
 * number pass through one conversion to code page 437, after which a byte is a character and
 * widths can be checked by size; the amount is checked apart and refused rather than cut. Account
 * texts are compared in the same code page, and the refusals name their transaction through the
 * shared description.
 */
#include "tools/import/entry_builder.h"

#include "books/amount_text.h"
#include "books/bad_input.h"
#include "books/text_convert.h"

namespace meridux::importer {

namespace {

constexpr std::size_t kNameWidth = 25;
constexpr std::size_t kItemWidth = 5;
// recordAmount reads columns 41-48.
constexpr std::size_t kAmountWidth = 8;

// Code page 437 for a column: no double quote, which a quoted line of the
// data file cannot hold.
std::string columnText(std::string_view utf8) {
  std::string text = utf8ToCp437(trimmed(utf8, kBlanksAndTabs));
  for (char& c : text) {
    if (c == '"') {
      c = '\'';
    }
  }
  return text;
}

}  // namespace

std::string entryName(std::string_view payeeUtf8) {
  std::string name = columnText(payeeUtf8);
  // Cut only after the conversion, so that 25 bytes are 25 characters and no letter is split.
  if (name.size() > kNameWidth) {
    name.resize(kNameWidth);
  }
  return name;
}

std::string_view nameOf(const statement::Transaction& t) {
  return trimmed(t.payee, kBlanksAndTabs).empty() ? std::string_view(t.type)
                                                  : std::string_view(t.payee);
}

std::optional<std::string> itemFromCheckNumber(std::string_view checkNumber) {
  std::string item = columnText(checkNumber);
  // A longer number is refused, not cut: "123456" cut to "12345" would be another check's number.
  if (item.empty() || item.size() > kItemWidth) {
    return std::nullopt;
  }
  return item;
}

std::string entryAmountText(const statement::Transaction& t) {
  const auto text = registerAmountText(t.amount);
  if (!text) {
    throw BadInput(describe(t) + " has more than two decimal places", t.sourceLine);
  }
  // "99999.99" fills the 8 characters; "100000.00" has 9.
  if (text->size() > kAmountWidth) {
    throw BadInput(describe(t) + " is larger than the register holds (99999.99 at most)",
                   t.sourceLine);
  }
  return *text;
}

std::optional<char> accountCodeFor(std::string_view text,
                                   const std::array<std::string, kAccountCount>& names) {
  const std::string wanted = upperCase(utf8ToCp437(trimmed(text, kBlanksAndTabs)));
  // A single letter A to N is a code before the names are looked at, even when some account is
  // named "B".
  if (wanted.size() == 1 && wanted[0] >= 'A' && wanted[0] <= 'N') {
    return wanted[0];
  }
  // Without this a blank text would match the first account whose name is blank.
  if (wanted.empty()) {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (upperCase(trimmed(names[i], kBlanksAndTabs)) == wanted) {
      return static_cast<char>('A' + i);
    }
  }
  return std::nullopt;
}

std::string describe(const statement::Transaction& t) {
  std::string text =
      "the transaction of " + cutForMessage(t.date) + " for " + cutForMessage(t.amount);
  std::string detail = cutForMessage(t.payee);
  // A line number of 0 or less is left out of the message.
  if (t.sourceLine > 0) {
    detail += (detail.empty() ? "" : ", ") + std::string("line ") + std::to_string(t.sourceLine);
  }
  if (!detail.empty()) {
    text += " (" + detail + ")";
  }
  return text;
}

}  // namespace meridux::importer
