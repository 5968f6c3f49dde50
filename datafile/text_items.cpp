#include "datafile/text_items.h"

#include <algorithm>
#include <string_view>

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

// Leading blanks and tabs and trailing blanks are not part of an item.
std::string_view trimItem(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) {
    return {};
  }
  const auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// Where an unquoted item's text ends: at a comma or a line end.
std::size_t plainItemLength(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] != ',' && text[i] != kCR && text[i] != kLF) {
    ++i;
  }
  return i;
}

}  // namespace

ItemReader::ItemReader(std::string bytes) : bytes_(std::move(bytes)) {
  if (const auto eof = bytes_.find('\x1a'); eof != std::string::npos) {
    bytes_.resize(eof);
  }
}

std::string readTextItem(ItemReader& in) {
  skipBlanks(in);
  const std::string_view rest = in.rest();
  if (rest.front() == '"') {
    const std::size_t close = rest.find('"', 1);
    const std::size_t length = close == std::string_view::npos ? rest.size() - 1 : close - 1;
    std::string item(rest.substr(1, length));
    in.skip(std::min(rest.size(), length + 2));  // the text and both quotes, if closed
    while (in.peek() == ' ') {
      in.get();
    }
    consumeSeparator(in);
    return item;
  }
  const std::string_view text = rest.substr(0, plainItemLength(rest));
  in.skip(text.size());
  consumeSeparator(in);
  if (text.find('\0') == std::string_view::npos) {
    return std::string(trimItem(text));
  }
  // Bytes of value 0 are dropped before the blanks around the text count.
  std::string kept;
  for (const char c : text) {
    if (c != '\0') {
      kept.push_back(c);
    }
  }
  return std::string(trimItem(kept));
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
