#include "console/field_convert.h"

#include <cmath>

#include "console/number_text.h"

namespace meridux {

namespace {

std::size_t skipBlanks(std::string_view line, std::size_t pos) {
  while (pos < line.size() && line[pos] == ' ') {
    ++pos;
  }
  return pos;
}

bool onlyBlanksFrom(std::string_view line, std::size_t pos) {
  return skipBlanks(line, pos) == line.size();
}

}  // namespace

std::optional<std::string> convertTextField(std::string_view line) {
  const std::size_t pos = skipBlanks(line, 0);
  if (pos < line.size() && line[pos] == '"') {
    const std::size_t start = pos + 1;
    const std::size_t close = line.find('"', start);
    if (close == std::string_view::npos) {
      // An unclosed quote runs to the end of the line, trailing blanks included.
      return std::string(line.substr(start));
    }
    if (!onlyBlanksFrom(line, close + 1)) {
      return std::nullopt;
    }
    return std::string(line.substr(start, close - start));
  }
  if (line.find(',', pos) != std::string_view::npos) {
    // A comma would separate a second value, and a field holds exactly one.
    return std::nullopt;
  }
  std::string_view value = line.substr(pos);
  const std::size_t last = value.find_last_not_of(' ');
  value = value.substr(0, last == std::string_view::npos ? 0 : last + 1);
  return std::string(value);
}

NumberFieldResult convertNumberField(std::string_view line) {
  constexpr NumberFieldResult kRejected{NumberFieldOutcome::Rejected, 0.0f};
  constexpr NumberFieldResult kOverflow{NumberFieldOutcome::Overflow, 0.0f};
  const auto parsed = tryParseNumberPrefix(line);
  if (!parsed) {
    return kOverflow;
  }
  if (!parsed->hasDigits) {
    // Only an empty or blank line stands for 0; "$12" or "abc" is no number.
    return onlyBlanksFrom(line, 0) ? NumberFieldResult{NumberFieldOutcome::Accepted, 0.0f}
                                   : kRejected;
  }
  std::size_t pos = parsed->end;
  if (pos < line.size()) {
    const char mark = line[pos];
    if (mark == '!' || mark == '#') {
      ++pos;
    } else if (mark == '%' || mark == '&') {
      // The marks of whole-number variables: accepted after a whole number,
      // a fraction cannot be one and is answered with "Redo from start".
      if (parsed->value != std::trunc(parsed->value)) {
        return kRejected;
      }
      ++pos;
    }
  }
  if (!onlyBlanksFrom(line, pos)) {
    return kRejected;
  }
  const auto single = tryToSingle(parsed->value);
  return single ? NumberFieldResult{NumberFieldOutcome::Accepted, *single} : kOverflow;
}

}  // namespace meridux
