/*
 * Turns the bytes of the configuration file into a ConfigFile, then copies its items into the
 * session's state and the account names. Reading and applying are separate steps, so a file that
 * raises part-way changes nothing in force.
 */
#include "menus/config_file.h"

#include "console/error_code.h"
#include "datafile/text_items.h"

namespace meridux {

ConfigFile parseConfigFile(std::string bytes) {
  if (bytes.size() > kConfigFileMaxBytes) {
    raise(ErrorCode::OutOfMemory);
  }
  ItemReader in(std::move(bytes));
  ConfigFile config;
  config.ownerHeading = readTextItem(in);
  config.textColour = readNumberItem(in);
  config.backgroundColour = readNumberItem(in);
  config.highlightColour = readNumberItem(in);
  for (auto& name : config.accountNames) {
    name = readTextItem(in);
  }
  return config;
}

ConfigFile readConfigFile(Disk& disk) {
  return parseConfigFile(disk.readFile(std::string(kConfigFileName), kConfigFileMaxBytes));
}

void applyConfigFile(const ConfigFile& config, AppState& state, AccountNames& accounts) {
  state.ownerHeading = config.ownerHeading;
  state.textColour = config.textColour;
  state.backgroundColour = config.backgroundColour;
  state.highlightColour = config.highlightColour;
  // Codes follow the array order: accountNames[0] goes to 'A', accountNames[3] to 'D'.
  char code = 'A';
  for (const auto& name : config.accountNames) {
    accounts.setName(code, name);
    ++code;
  }
}

}  // namespace meridux
