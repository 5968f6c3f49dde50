#pragma once

#include <string>
#include <string_view>

namespace meridux {

// The state of the data in memory, as the main menu shows it.
enum class StatusText { FileEmpty, FileLoaded, NewData, FileSaved, ItemChanged, SaveFile };

constexpr std::string_view statusLabel(StatusText status) {
  switch (status) {
    case StatusText::FileEmpty:
      return "FILE EMPTY";
    case StatusText::FileLoaded:
      return "FILE LOADED";
    case StatusText::NewData:
      return "NEW DATA";
    case StatusText::FileSaved:
      return "FILE SAVED";
    case StatusText::ItemChanged:
      return "ITEM CHANGED";
    case StatusText::SaveFile:
      return ">>SAVE FILE<<";
  }
  return "";
}

// Whether typed or changed entries would be lost on exit.
constexpr bool hasUnsavedData(StatusText status) {
  return status == StatusText::NewData || status == StatusText::ItemChanged;
}

struct AppState {
  std::string ownerHeading;
  float textColour = 7.0f;
  float backgroundColour = 0.0f;
  float highlightColour = 15.0f;
  std::string systemDate;
  std::string fileDate;
  std::string fileName;
  float balance = 0.0f;
  StatusText status = StatusText::FileEmpty;
};

}  // namespace meridux
