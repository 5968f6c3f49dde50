#include "datafile/text_items.h"

#include "console/error_code.h"
#include "console/number_text.h"

namespace meridux {

namespace {

constexpr int kCR = 13;
constexpr int kLF = 10;

void skipBlanks(ItemReader& in) {
  while (in.peek() == ' ') {
    in.get();
  }
  if (in.atEnd()) {
    raise(ErrorCode::InputPastEndOfFile);
  }
}

// Consumes what ends an item after its text: a comma, or a line end. Files
// written on this system end lines with a line feed alone, so a line feed
// ends a line as CR LF does (and a CR right after it belongs to that end).
bool consumeSeparator(ItemReader& in) {
  const int c = in.peek();
  if (c == ',') {
    in.get();
    return true;
  }
  if (c == kCR) {
    in.get();
    if (in.peek() == kLF) {
      in.get();
    }
    return true;
  }
  if (c == kLF) {
    in.get();
    if (in.peek() == kCR) {
      in.get();
    }
    return true;
  }
  return false;
}

std::string trimItem(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) {
    return {};
  }
  const auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

}  // namespace

ItemReader::ItemReader(std::string bytes) : bytes_(std::move(bytes)) {
  if (const auto eof = bytes_.find('\x1a'); eof != std::string::npos) {
    bytes_.resize(eof);
  }
}

std::string readTextItem(ItemReader& in) {
  skipBlanks(in);
  std::string item;
  if (in.peek() == '"') {
    in.get();
    while (!in.atEnd() && in.peek() != '"') {
      item.push_back(static_cast<char>(in.get()));
    }
    in.get();  // the closing quote, if any
    while (in.peek() == ' ') {
      in.get();
    }
    consumeSeparator(in);
    return item;
  }
  while (!in.atEnd()) {
    const int c = in.peek();
    if (c == ',' || c == kCR || c == kLF) {
      consumeSeparator(in);
      break;
    }
    in.get();
    if (c != 0) {
      item.push_back(static_cast<char>(c));
    }
  }
  return trimItem(item);
}

float readNumberItem(ItemReader& in) {
  skipBlanks(in);
  std::string item;
  while (!in.atEnd()) {
    const int c = in.peek();
    if (c == ' ' || c == ',' || c == kCR || c == kLF) {
      break;
    }
    item.push_back(static_cast<char>(in.get()));
  }
  while (in.peek() == ' ') {
    in.get();
  }
  consumeSeparator(in);
  return toSingle(parseVal(item));
}

void writeTextLine(std::string& out, std::string_view text) {
  out += text;
  out += "\r\n";
}

void writeNumberLine(std::string& out, float value) {
  out += formatPrint(value);
  out += "\r\n";
}

}  // namespace meridux
