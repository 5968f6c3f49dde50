#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "books/imported_file.h"
#include "datafile/clearing_marks.h"
#include "datafile/data_file.h"
#include "datafile/disk.h"
#include "register/register.h"

// Reading the files a companion command is given, each failure a Failure
// (tools/companion/command_line.h) that names the file.
namespace meridux::companion {

// A path as given on the command line, taken from the working directory:
// unchanged when it is absolute or the directory is the current one.
std::string inDirectory(const std::string& workingDirectory, const std::string& path);

// "cannot read PATH: reason", the path printable.
std::string cannotRead(std::string_view path, std::string_view reason);

// The whole file of at most maxBytes. Fails with "cannot read WHATPATH:
// reason", where what (such as "the budget ") says what the file is for.
std::string readOrFail(Disk& disk,
                       const std::string& path,
                       std::size_t maxBytes,
                       std::string_view what = {});

// As readOrFail, but nothing for a file that is not there.
std::optional<std::string> readIfPresent(Disk& disk, const std::string& path, std::size_t maxBytes);

// A register file's bytes into reg, which is to be an empty register. Fails
// with "cannot load PATH: reason".
DataFileHeader loadRegister(std::string bytes, const std::string& path, Register& reg);

// A register file from the disk into reg, as above; a file that cannot be
// read fails with "cannot load PATH: reason" too.
DataFileHeader loadRegister(Disk& disk, const std::string& path, Register& reg);
// The bytes of a register file, for loadRegister; a file that cannot be read
// fails with "cannot load PATH: reason".
std::string readRegisterFile(Disk& disk, const std::string& path);

// The reconciliation marks beside a register (REGISTER.CLR) placed on its
// entries, with the bytes as read; no bytes and no entry marked when there
// is no such file. A line that cannot be read fails with "PATH:LINE: reason".
struct RegisterMarks {
  std::optional<std::string> bytes;
  MarksOnRegister marks;
};
RegisterMarks readRegisterMarks(Disk& disk, const std::string& registerPath, const Register& reg);

// The import records beside a register (REGISTER.IMP, books/imported_file.h);
// none when there is no such file. A line that cannot be read fails with
// "cannot read PATH: line N cannot be read".
std::vector<ImportedRecord> readImportRecords(Disk& disk, std::string_view registerPath);

}  // namespace meridux::companion
