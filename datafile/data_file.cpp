#include "datafile/data_file.h"

#include <cmath>
#include <functional>
#include <utility>

#include "console/error_code.h"
#include "datafile/text_items.h"

namespace meridux {

namespace {

// Data files keep to eight-and-three names: eight characters before the
// extension, and none of these, so that they stay portable to such disks.
constexpr std::string_view kForbiddenInName = "\"+,:;<=>[]|.*?\\";
constexpr std::size_t kMaxNameLength = 8;

bool isControl(char c) {
  const auto code = static_cast<unsigned char>(c);
  return code < 32 || code == 127;
}

char upperLetter(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool beginsWithDrive(std::string_view name) {
  return name.size() >= 2 && upperLetter(name[0]) >= 'A' && upperLetter(name[0]) <= 'Z' &&
         name[1] == ':';
}

// Blanks at the end of a plain line are lost. Past column 39 that only
// shortens the amount text (an empty amount loses the blank of column 40);
// before it, the account and subaccount codes would go.
constexpr std::size_t kColumnsKeptWhole = 39;

bool losesCodeColumns(std::string_view text) {
  const auto last = text.find_last_not_of(' ');
  const std::size_t kept = last == std::string_view::npos ? 0 : last + 1;
  return kept < text.size() && kept < kColumnsKeptWhole;
}

// The item rules drop blanks and tabs at the start of a line and end a line's
// item at a comma; quoted, the line comes back whole.
bool needsQuotes(std::string_view text) {
  return (!text.empty() && (text[0] == ' ' || text[0] == '\t')) ||
         text.find(',') != std::string_view::npos || losesCodeColumns(text);
}

void writeHeldLine(std::string& out, std::string_view text) {
  if (!fileCanHold(text)) {
    // The entry screens refuse such records, so only a fault gets here; the
    // old file must not be replaced by one whose later lines would shift.
    raise(ErrorCode::IllegalFunctionCall);
  }
  if (needsQuotes(text)) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '"';
    quoted += text;
    quoted += '"';
    writeTextLine(out, quoted);
  } else {
    writeTextLine(out, text);
  }
}

// The count line: a whole number of entries. Above the register's capacity
// the load fails when the entry past it is reached.
float readEntryCount(ItemReader& in) {
  const float count = readNumberItem(in);
  if (!(count >= 0.0f) || count != std::trunc(count)) {
    raise(ErrorCode::SubscriptOutOfRange);
  }
  return count;
}

}  // namespace

bool fileCanHold(std::string_view record) {
  if (!record.empty() && record[0] == '"') {
    return false;
  }
  constexpr std::string_view kNeverHeld("\0\n\r\x1a", 4);
  if (record.find_first_of(kNeverHeld) != std::string_view::npos) {
    return false;
  }
  return !(needsQuotes(record) && record.find('"') != std::string_view::npos);
}

std::string diskPathFor(std::string_view chosenName) {
  if (beginsWithDrive(chosenName)) {
    // This system has no drive letters: the unit named is not one it knows.
    raise(ErrorCode::DeviceUnavailable);
  }
  const auto slash = chosenName.rfind('/');
  const std::size_t ownStart = slash == std::string_view::npos ? 0 : slash + 1;
  std::string_view own = chosenName.substr(ownStart);
  if (own.size() < kDataFileExtension.size() ||
      own.substr(own.size() - kDataFileExtension.size()) != kDataFileExtension) {
    raise(ErrorCode::BadFileName);
  }
  own.remove_suffix(kDataFileExtension.size());
  if (own.empty() || own.size() > kMaxNameLength) {
    raise(ErrorCode::BadFileName);
  }
  std::string path(chosenName.substr(0, ownStart));
  for (char c : own) {
    if (isControl(c) || kForbiddenInName.find(c) != std::string_view::npos) {
      raise(ErrorCode::BadFileName);
    }
    path += upperLetter(c);
  }
  path += kDataFileExtension;
  return path;
}

DataFileHeader readDataFile(std::string bytes,
                            Register& reg,
                            const std::function<void(int)>& progress) {
  if (bytes.size() > kDataFileMaxBytes) {
    raise(ErrorCode::OutOfMemory);
  }
  ItemReader in(std::move(bytes));
  DataFileHeader header;
  header.fileDate = readTextItem(in);
  header.balance = readNumberItem(in);
  reg.lastCheckNumber = readNumberItem(in);
  reg.lastDepositNumber = readNumberItem(in);
  const float count = readEntryCount(in);
  for (int i = 1; static_cast<float>(i) <= count; ++i) {
    if (i > RegisterCapacity) {
      raise(ErrorCode::SubscriptOutOfRange);
    }
    reg.setRecord(i, readTextItem(in));
    if (progress) {
      progress(i);
    }
  }
  reg.count = static_cast<int>(count);
  reg.nextIndex = reg.count + 1;
  return header;
}

std::string dataFileBytes(std::string_view fileDate,
                          float balance,
                          const Register& reg,
                          const std::function<void(int)>& progress) {
  std::string bytes;
  writeHeldLine(bytes, fileDate);
  writeNumberLine(bytes, balance);
  writeNumberLine(bytes, reg.lastCheckNumber);
  writeNumberLine(bytes, reg.lastDepositNumber);
  writeNumberLine(bytes, static_cast<float>(reg.count));
  for (int i = 1; i <= reg.count; ++i) {
    writeHeldLine(bytes, reg.record(i));
    if (progress) {
      progress(i);
    }
  }
  return bytes;
}

}  // namespace meridux
