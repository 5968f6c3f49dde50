/*
 * Reads and parses the files of a companion command, turning the errors it catches into Failures
 * that name the path. The functions that take a Disk read the bytes under a size limit first;
 * register files, marks and import records then go on to their parsers. The marks and the import
 * records beside a register may be missing, so they are read through readIfPresent().
 */
#include "tools/companion/input_file.h"

#include <stdexcept>
#include <utility>

#include "books/message_text.h"
#include "tools/companion/command_line.h"

namespace meridux::companion {

namespace {

Failure cannotLoad(const std::string& path, const ErrorCondition& e) {
  return {kExitBadInput, "cannot load " + printable(path) + ": " + reasonText(e)};
}

}  // namespace

std::string inDirectory(const std::string& workingDirectory, const std::string& path) {
  // "/work" and "A.HOM" give "/work/A.HOM". An empty path stays empty, as joining it would name
  // the directory itself.
  if (path.empty() || path.front() == '/' || workingDirectory == ".") {
    return path;
  }
  return workingDirectory + "/" + path;
}

std::string cannotRead(std::string_view path, std::string_view reason) {
  return "cannot read " + printable(path) + ": " + std::string(reason);
}

std::string readOrFail(Disk& disk,
                       const std::string& path,
                       std::size_t maxBytes,
                       std::string_view what) {
  try {
    return disk.readFile(path, maxBytes);
  } catch (const ErrorCondition& e) {
    // what is joined straight to the path, so it brings its own space: "the budget " and "NONE"
    // read as "the budget NONE".
    throw Failure{kExitBadInput, cannotRead(std::string(what) + path, reasonText(e))};
  }
}

std::optional<std::string> readIfPresent(Disk& disk,
                                         const std::string& path,
                                         std::size_t maxBytes) {
  try {
    return disk.readFile(path, maxBytes);
  } catch (const ErrorCondition& e) {
    // Just this code counts as absent; a missing directory or a file over maxBytes still fails.
    if (e.code() == ErrorCode::FileNotFound) {
      return std::nullopt;
    }
    throw Failure{kExitBadInput, cannotRead(path, reasonText(e))};
  }
}

DataFileHeader loadRegister(std::string bytes, const std::string& path, Register& reg) {
  try {
    return readDataFile(std::move(bytes), reg);
  } catch (const ErrorCondition& e) {
    throw cannotLoad(path, e);
  }
}

DataFileHeader loadRegister(Disk& disk, const std::string& path, Register& reg) {
  return loadRegister(readRegisterFile(disk, path), path, reg);
}

std::string readRegisterFile(Disk& disk, const std::string& path) {
  try {
    return disk.readFile(path, kDataFileMaxBytes);
  } catch (const ErrorCondition& e) {
    throw cannotLoad(path, e);
  }
}

RegisterMarks readRegisterMarks(Disk& disk, const std::string& registerPath, const Register& reg) {
  const std::string path = marksPathFor(registerPath);
  RegisterMarks m;
  m.bytes = readIfPresent(disk, path, kMarksFileMaxBytes);
  try {
    // A missing file is parsed as empty text, while m.bytes stays nullopt, so the caller can tell
    // it from an empty file.
    m.marks = placeMarks(parseMarks(m.bytes.value_or(std::string())), reg);
  } catch (const MarksFileError& e) {
    throw Failure{kExitBadInput, printable(path) + ":" + std::to_string(e.line) + ": " + e.reason};
  }
  return m;
}

std::vector<ImportedRecord> readImportRecords(Disk& disk, std::string_view registerPath) {
  const std::string path = importedFilePath(registerPath);
  const std::optional<std::string> bytes = readIfPresent(disk, path, kImportedFileMaxBytes);
  if (!bytes) {
    return {};
  }
  try {
    return parseImportedFile(*bytes);
  } catch (const std::runtime_error& e) {
    throw Failure{kExitBadInput, cannotRead(path, e.what())};
  }
}

}  // namespace meridux::companion
