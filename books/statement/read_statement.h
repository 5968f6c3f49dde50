#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "books/statement/statement.h"
#include "datafile/disk.h"

namespace meridux::importer {

struct ReadOptions {
  std::optional<statement::Format> format;  // guessed from the content when absent
  std::string rulesPath;                    // CSV only
  std::string dateFormat;                   // QIF (and CSV rules without one)
};

// OFX when the text holds an OFX header or an <OFX> (or <OFC>) tag in any
// case, QIF when its first line that is not blank begins with "!", CSV
// otherwise.
statement::Format guessFormat(std::string_view bytes);

// The format a command line names: ofx (or qfx), qif or csv.
std::optional<statement::Format> statementFormatNamed(std::string_view name);

// A statement beyond this is no bank's statement of one account.
inline constexpr std::size_t kStatementMaxBytes = std::size_t{64} << 20;

// The statement file (kStatementMaxBytes at most) from the disk, read by its
// format's reader; a CSV statement's rules come from the disk too. Raises
// BadInput for a file that cannot be read or imported.
statement::Statement readStatement(Disk& disk, const std::string& path, const ReadOptions& options);

}  // namespace meridux::importer
