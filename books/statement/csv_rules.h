#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "books/statement/csv_date.h"
#include "books/statement/csv_regex.h"
#include "books/statement/statement.h"
#include "datafile/disk.h"

namespace meridux::statement::csv {

struct RulesPlace {
  std::string file;
  int line = 0;
};

struct FieldAssignment {
  std::string field;  // a hledger field name: "account1", "amount-in", "skip"...
  std::string value;  // as written, %name and %N still in it
  RulesPlace place;
};

struct Matcher {
  bool andWithPrevious = false;      // written with a leading "&"
  std::optional<std::string> field;  // %field; the whole record when absent
  RulesRegex regex;
};

struct ConditionalBlock {
  std::vector<Matcher> matchers;
  std::vector<FieldAssignment> assignments;
  RulesPlace place;
};

// Whether a block holds, given whether each matcher matches: matchers
// joined by "&" must all match; any such group will do.
template <class Matches>
bool blockHolds(const ConditionalBlock& block, const Matches& matches) {
  const auto& ms = block.matchers;
  std::size_t k = 0;
  while (k < ms.size()) {
    bool all = true;
    std::size_t end = k;
    do {
      all = all && matches(ms[end]);
      ++end;
    } while (end < ms.size() && ms[end].andWithPrevious);
    if (all) {
      return true;
    }
    k = end;
  }
  return false;
}

struct CsvRules {
  std::optional<int> skipLines;
  std::optional<char> separator;
  std::optional<DateFormat> dateFormat;
  std::string dateFormatText;
  bool newestFirst = false;
  char decimalMark = 0;  // 0 when not declared
  std::string balanceType = "=";
  std::vector<std::string> fieldNames;       // the last fields list, lower case
  std::vector<FieldAssignment> assignments;  // top level, in order
  std::vector<ConditionalBlock> blocks;      // if blocks and the rows of if tables, in order
};

// Reads an included rules file; throws BadInput "PATH: reason" when it
// cannot.
using RulesFileReader = std::function<std::string(const std::string& path)>;

// Rules from their text; includes are read through readFile, relative to
// the directory of the including file. A file that includes itself, at
// once or through others, is refused as an include loop. Rules for CSV
// records must give a date; those the import matches against an OFX or QIF
// statement's payee and memo (withDate false) need not.
CsvRules parseCsvRules(std::string_view text,
                       const std::string& fileName,
                       const RulesFileReader& readFile,
                       bool withDate = true);

// A rules file with all its includes holds no more than this in all.
inline constexpr std::size_t kRulesMaxBytes = std::size_t{1} << 20;

// The rules of the file rulesPath on the disk, with its includes; a file
// that cannot be read, or rules past kRulesMaxBytes, throw BadInput "PATH:
// reason" (for an include, "FILE:LINE: cannot include PATH: reason").
CsvRules readCsvRules(Disk& disk, const std::string& rulesPath, bool withDate = true);

}  // namespace meridux::statement::csv
