/*
 * Settles which configuration file to read and takes the account names from it, falling back on
 * the default names only when no path was given and the usual file is absent.
 */
#include "tools/export/config_names.h"

#include <utility>

#include "books/message_text.h"
#include "menus/config_file.h"
#include "tools/companion/command_line.h"
#include "tools/companion/input_file.h"
#include "tools/export/journal.h"

namespace meridux::exporter {

std::string configFilePath(const std::optional<std::string>& configPath) {
  return configPath.value_or(std::string(kConfigFileName));
}

std::array<std::string, kAccountCount> readAccountNames(
    Disk& disk,
    const std::optional<std::string>& configPath) {
  const std::string path = configFilePath(configPath);
  std::optional<std::string> bytes;
  if (configPath) {
    // A path given by the caller must be readable: a missing file is a failure here, not a reason
    // for the defaults.
    bytes = companion::readOrFail(disk, path, kConfigFileMaxBytes);
  } else if (!(bytes = companion::readIfPresent(disk, path, kConfigFileMaxBytes))) {
    return defaultAccountNames();
  }
  try {
    return parseConfigFile(std::move(*bytes)).accountNames;
  } catch (const ErrorCondition& e) {
    throw companion::Failure{companion::kExitBadInput, companion::cannotRead(path, reasonText(e))};
  }
}

}  // namespace meridux::exporter
