#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "datafile/disk.h"
#include "menus/account_names.h"
#include "menus/app_state.h"

namespace meridux {

inline constexpr std::string_view kConfigFileName = "MERIDUX.CFG";
// Eighteen items of a line each make a few kilobytes; past this bound the
// file is refused (Out of memory) before it is read further.
inline constexpr std::size_t kConfigFileMaxBytes = std::size_t{1} << 20;

// The 18 items of the configuration file, as read.
struct ConfigFile {
  std::string ownerHeading;
  float textColour = 0.0f;
  float backgroundColour = 0.0f;
  float highlightColour = 0.0f;
  std::array<std::string, kAccountCount> accountNames{};
};

// Reads the items in their order by the text-file item rules. Raises Input
// past end of file when fewer than 18 are there; whatever follows them is
// not read. Bytes beyond kConfigFileMaxBytes raise Out of memory.
ConfigFile parseConfigFile(std::string bytes);
// The configuration file of the current directory; raises File not found
// when there is none.
ConfigFile readConfigFile(Disk& disk);

// Puts the items into their places.
void applyConfigFile(const ConfigFile& config, AppState& state, AccountNames& accounts);

}  // namespace meridux
