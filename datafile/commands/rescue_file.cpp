#include "datafile/commands/rescue_file.h"

#include <algorithm>
#include <new>
#include <unordered_set>

#include "console/printable_text.h"
#include "datafile/data_file.h"

namespace meridux {

namespace {

constexpr std::string_view kRescueStem = "RESCUE";
constexpr std::size_t kNameLength = 8;
constexpr std::size_t kLeastDigits = 2;

}  // namespace

std::string rescueFileName(int n) {
  std::string digits = std::to_string(n);
  if (digits.size() < kLeastDigits) {
    digits.insert(0, kLeastDigits - digits.size(), '0');
  }
  const std::size_t stem = kNameLength - std::min(digits.size(), kNameLength);
  return std::string(kRescueStem.substr(0, stem)) + digits + std::string(kDataFileExtension);
}

std::optional<std::string> createRescueFile(Disk& disk, std::string_view bytes) {
  // The listing skips the names in use, so that the bytes are written once;
  // the exclusive create is what keeps another program's file, made
  // meanwhile, whole.
  std::unordered_set<std::string> taken;
  for (DirectoryEntry& entry : disk.findEntries("RESC*.HOM")) {
    taken.insert(std::move(entry.name));
  }
  for (int n = 1; n <= kRescueFileCount; ++n) {
    std::string name = rescueFileName(n);
    if (taken.count(name) != 0) {
      continue;
    }
    if (disk.createNewFile(name, bytes)) {
      return name;
    }
  }
  return std::nullopt;
}

RescueReport rescueUnsavedData(Session& s, const std::vector<RescuePlace>& places) {
  RescueReport report;
  // ">>SAVE FILE<<" only follows the exit warning about typed or changed
  // entries: they are still unsaved, and the user never chose to lose them
  // to a closed window.
  if (!hasUnsavedData(s.state.status) && s.state.status != StatusText::SaveFile) {
    return report;
  }
  report.needed = true;
  std::string bytes;
  try {
    bytes = dataFileBytes(s.state.systemDate, s.state.balance, s.reg);
  } catch (const ErrorCondition& e) {
    report.failed.emplace_back("", e.code());
    return report;
  } catch (const std::bad_alloc&) {
    report.failed.emplace_back("", ErrorCode::OutOfMemory);
    return report;
  }
  for (const RescuePlace& place : places) {
    try {
      if (const std::optional<std::string> name = createRescueFile(place.disk, bytes)) {
        report.written = place.directory + "/" + *name;
        return report;
      }
      report.failed.emplace_back(place.directory, ErrorCode::TooManyFiles);
    } catch (const ErrorCondition& e) {
      report.failed.emplace_back(place.directory, e.code());
    } catch (const std::bad_alloc&) {
      report.failed.emplace_back(place.directory, ErrorCode::OutOfMemory);
    }
  }
  return report;
}

std::string rescueMessage(const RescueReport& report) {
  if (!report.needed) {
    return {};
  }
  std::string text;
  if (report.written) {
    text = "unsaved entries written to " + *report.written;
  } else {
    text = "unsaved entries could not be written";
    const char* separator = ": ";
    for (const auto& [directory, code] : report.failed) {
      text += separator;
      if (!directory.empty()) {
        text += directory + ": ";
      }
      text += errorName(code);
      separator = "; ";
    }
  }
  // A name with control characters must not reach the terminal as they are.
  return printable(text);
}

}  // namespace meridux
