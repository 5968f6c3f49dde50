#pragma once

#include <cstddef>
#include <string>

#include "console/error_code.h"
#include "datafile/disk.h"

// The files a statement is read from (the statement, its rules and their
// includes), read through the disk port.
namespace meridux::statement {

// The whole file of at most maxBytes; past them Out of memory. An empty name
// is no file (File not found, as the system has it), where the disk would
// read its own directory.
std::string readInputFile(Disk& disk, const std::string& path, std::size_t maxBytes);

// Why a file could not be read: the system's own words where a system call
// failed ("No such file or directory"), else the condition's name.
std::string failureReason(const ErrorCondition& e);

}  // namespace meridux::statement
