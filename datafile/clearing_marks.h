#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "datafile/data_file.h"
#include "register/register.h"

// The reconciliation marks kept beside a register: which entries the bank has
// cleared, and which are reconciled against a finished statement. The
// register itself holds no mark, so a mark names its entry by the record's
// whole text; the n-th mark of a text belongs to the n-th entry of that text,
// and a sort that moves entries keeps their marks.
namespace meridux {

// A marks line is a record and two characters more, so a marks file is
// bounded as a register file is.
inline constexpr std::size_t kMarksFileMaxBytes = kDataFileMaxBytes;

enum class Mark : char { None = ' ', Cleared = 'c', Reconciled = 'R' };

struct MarkLine {
  Mark mark = Mark::Cleared;
  std::string record;
};

// A finished statement: its date, its ending balance and the entries it
// reconciled, each with its position then and its whole text. In the file it
// is a line "R #statement MM-DD BALANCE" and a line "R #reconciled N RECORD"
// for each entry, after the marks: an older reader takes them for marks of
// changed entries, and the export for marks of no entry.
struct StatementRecord {
  std::string date;     // MM-DD
  std::string balance;  // as written, "200.29"
  std::vector<std::pair<int, std::string>> entries;
};

// Marks that stand for no entry of the register any more: the entry was
// changed (or the register replaced) after it was marked.
struct MarksOnRegister {
  std::vector<Mark> entries;                // one per entry, 1 to count at 0 to count-1
  std::vector<MarkLine> orphaned;           // in the file's order
  std::vector<StatementRecord> statements;  // the finished ones, oldest first
};

// A line that is neither "c RECORD" nor "R RECORD".
struct MarksFileError {
  int line = 0;
  std::string reason;
};

// The lines of a marks file, ended in LF or CR LF; throws MarksFileError.
std::vector<MarkLine> parseMarks(std::string_view bytes);

MarksOnRegister placeMarks(const std::vector<MarkLine>& lines, const Register& reg);

// The file for the marks of the entries in register order, then the orphaned
// marks that are kept. Lines end in LF.
std::string marksFileBytes(const MarksOnRegister& marks, const Register& reg);

// Whether a record can stand on one line of the marks file.
bool markable(std::string_view record);

// "REGISTER.CLR" beside "REGISTER.HOM" (any case of the extension).
std::string marksPathFor(const std::string& registerPath);

}  // namespace meridux
