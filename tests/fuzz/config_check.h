#pragma once

// The property the configuration fuzzer checks, shared with the unit test
// that replays its kept corpus: reading any bytes as the configuration file
// either fails with one of the conditions a read can raise, or gives items
// that, written back one to a line, read again as the same items, and whose
// numbers settle after one more writing.

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "console/error_code.h"
#include "datafile/text_items.h"
#include "menus/config_file.h"

namespace meridux::fuzz {

[[noreturn]] inline void failConfig(const char* what) {
  std::fprintf(stderr, "configuration property broken: %s\n", what);
  std::abort();
}

// A text item as a line that reads back as the same text, where there is one.
inline std::optional<std::string> textLine(const std::string& text) {
  const bool plain = text.find_first_of(std::string_view(",\r\n\0", 4)) == std::string::npos &&
                     (text.empty() || (text.front() != ' ' && text.front() != '\t' &&
                                       text.front() != '"' && text.back() != ' '));
  if (plain) {
    return text;
  }
  if (text.find('"') != std::string::npos) {
    return std::nullopt;
  }
  return "\"" + text + "\"";
}

inline std::optional<std::string> configBytes(const ConfigFile& c) {
  std::string out;
  auto text = [&](const std::string& t) {
    const std::optional<std::string> line = textLine(t);
    if (line) {
      writeTextLine(out, *line);
    }
    return line.has_value();
  };
  if (!text(c.ownerHeading)) {
    return std::nullopt;
  }
  writeNumberLine(out, c.textColour);
  writeNumberLine(out, c.backgroundColour);
  writeNumberLine(out, c.highlightColour);
  for (const std::string& name : c.accountNames) {
    if (!text(name)) {
      return std::nullopt;
    }
  }
  return out;
}

// The items, or the condition raised; any other exception ends the run.
inline std::optional<ConfigFile> parsed(std::string_view bytes) {
  try {
    return parseConfigFile(std::string(bytes));
  } catch (const ErrorCondition& e) {
    const ErrorCode code = e.code();
    if (code != ErrorCode::InputPastEndOfFile && code != ErrorCode::Overflow &&
        code != ErrorCode::OutOfMemory) {
      failConfig("a read raised a condition it has no cause for");
    }
    return std::nullopt;
  }
}

inline bool sameTexts(const ConfigFile& a, const ConfigFile& b) {
  return a.ownerHeading == b.ownerHeading && a.accountNames == b.accountNames;
}

inline void checkConfig(std::string_view bytes) {
  const std::optional<ConfigFile> first = parsed(bytes);
  if (!first) {
    return;
  }
  if (bytes.size() > kConfigFileMaxBytes) {
    failConfig("a file past the bound was read");
  }
  const std::optional<std::string> written = configBytes(*first);
  if (!written) {
    return;  // a text with a double quote that needs quotes: no line keeps it
  }
  const std::optional<ConfigFile> second = parsed(*written);
  if (!second) {
    failConfig("the items written back did not read");
  }
  if (!sameTexts(*first, *second)) {
    failConfig("a text item written back read as another text");
  }
  const std::optional<std::string> again = configBytes(*second);
  const std::optional<ConfigFile> third = again ? parsed(*again) : std::nullopt;
  if (!third || configBytes(*third) != again) {
    failConfig("writing the items again did not settle");
  }
}

}  // namespace meridux::fuzz
