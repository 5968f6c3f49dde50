#pragma once

#include <array>
#include <optional>
#include <string>

#include "datafile/disk.h"
#include "register/entry_record.h"

namespace meridux::exporter {

// The configuration file a companion command reads the account names from:
// the one given, else MERIDUX.CFG.
std::string configFilePath(const std::optional<std::string>& configPath);

// The account names A to N (code page 437) from the configuration file; the
// default names when none was given and there is no MERIDUX.CFG. A file that
// cannot be read or is no configuration fails (tools/companion/command_line.h)
// with "cannot read PATH: reason".
std::array<std::string, kAccountCount> readAccountNames(
    Disk& disk,
    const std::optional<std::string>& configPath);

}  // namespace meridux::exporter
