#include "datafile/commands/rescue_file.h"

#include <algorithm>
#include <unordered_set>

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

std::optional<std::string> rescueUnsavedData(Session& s) {
  // ">>SAVE FILE<<" only follows the exit warning about typed or changed
  // entries: they are still unsaved, and the user never chose to lose them
  // to a closed window.
  if (!hasUnsavedData(s.state.status) && s.state.status != StatusText::SaveFile) {
    return std::nullopt;
  }
  return createRescueFile(s.disk, dataFileBytes(s.state.systemDate, s.state.balance, s.reg));
}

}  // namespace meridux
