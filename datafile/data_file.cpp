#include "datafile/data_file.h"

#include <cmath>
#include <functional>
#include <optional>
#include <utility>

#include "console/error_code.h"
#include "console/printable_text.h"
#include "datafile/text_items.h"

namespace meridux {

namespace {

// Data files keep to eight-and-three names: eight characters before the
// extension, and none of these, so that they stay portable to such disks.
constexpr std::string_view kForbiddenInName = "\"+,:;<=>[]|.*?\\";
constexpr std::size_t kMaxNameLength = 8;

char upperLetter(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool beginsWithDrive(std::string_view name) {
  return name.size() >= 2 && upperLetter(name[0]) >= 'A' && upperLetter(name[0]) <= 'Z' &&
         name[1] == ':';
}

// An empty amount leaves a record of 40 characters ending in the blank of
// column 40, which a plain line has always dropped; no reader sees it.
constexpr std::size_t kEmptyAmountLength = 40;

// What the item rules give back for one line, when it ends where the line
// does; nothing when part of it would be read as the next item.
std::optional<std::string> readBack(const std::string& line) {
  ItemReader in(line);
  std::string item = readTextItem(in);
  if (!in.atEnd()) {
    return std::nullopt;
  }
  return item;
}

bool givesBack(const std::string& line, std::string_view text) {
  return readBack(line) == text;
}

bool givesBackAllButColumn40(const std::string& line, std::string_view text) {
  return text.size() == kEmptyAmountLength && text.back() == ' ' &&
         readBack(line) == text.substr(0, kEmptyAmountLength - 1);
}

// Whether the item rules read the text back whole from the line as it
// stands, seen without reading it: nothing in it ends an item or is dropped
// (a comma, a line end, a byte 0 or 26), and nothing at either end is taken
// off or opens a quoted item. Nearly every record is such a text.
bool holdsAsItStands(std::string_view text) {
  if (text.empty()) {
    return true;
  }
  const char first = text.front();
  if (first == ' ' || first == '\t' || first == '"' || text.back() == ' ') {
    return false;
  }
  for (const char c : text) {
    if (c == ',' || c == '\r' || c == '\n' || c == '\0' || c == '\x1a') {
      return false;
    }
  }
  return true;
}

// The line a text is written as: the first form the item rules read back
// whole. As it stands; between double quotes, which keep blanks at either
// end, commas, line ends and bytes 0; or behind a tab, which they drop, so
// that a leading double quote does not open a quoted item. A text with an
// end-of-file byte, or with a double quote and something that needs quotes,
// has no such line. Its callers try holdsAsItStands first, which spares
// nearly every record a line built and read back.
std::optional<std::string> heldLine(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  if (givesBack(line, text) || givesBackAllButColumn40(line, text)) {
    return line;
  }
  line = '"' + std::string(text) + "\"\r\n";
  if (givesBack(line, text)) {
    return line;
  }
  line = '\t' + std::string(text) + "\r\n";
  if (givesBack(line, text)) {
    return line;
  }
  return std::nullopt;
}

void writeHeldLine(std::string& out, std::string_view text) {
  if (holdsAsItStands(text)) {
    out += text;
    out += "\r\n";
    return;
  }
  const std::optional<std::string> line = heldLine(text);
  if (!line) {
    // The save screen tells the user before it gets here; the old file must
    // not be replaced by one whose later lines would shift.
    raise(ErrorCode::IllegalFunctionCall);
  }
  out += *line;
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
  return holdsAsItStands(record) || heldLine(record).has_value();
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
    if (isControlByte(c) || kForbiddenInName.find(c) != std::string_view::npos) {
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

std::string dataFileBytes(std::string_view fileDate, float balance, const Register& reg) {
  std::string bytes;
  writeHeldLine(bytes, fileDate);
  writeNumberLine(bytes, balance);
  writeNumberLine(bytes, reg.lastCheckNumber);
  writeNumberLine(bytes, reg.lastDepositNumber);
  writeNumberLine(bytes, static_cast<float>(reg.count));
  for (int i = 1; i <= reg.count; ++i) {
    writeHeldLine(bytes, reg.record(i));
  }
  return bytes;
}

std::string sideFilePath(std::string_view registerPath, std::string_view extension) {
  std::string stem(registerPath);
  const auto slash = stem.rfind('/');
  const auto dot = stem.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    stem.erase(dot);
  }
  return stem + std::string(extension);
}

}  // namespace meridux
