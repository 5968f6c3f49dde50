/*
 * Reads input files through the disk and words their failures for messages.
 */
#include "books/statement/statement_file.h"

#include <cerrno>
#include <cstring>

namespace meridux::statement {

std::string readInputFile(Disk& disk, const std::string& path, std::size_t maxBytes) {
  if (path.empty()) {
    throw SystemError(ErrorCode::FileNotFound, ENOENT);
  }
  return disk.readFile(path, maxBytes);
}

std::string failureReason(const ErrorCondition& e) {
  // The stored errno gives the precise reason; the ENOENT set above for an empty path becomes "No
  // such file or directory".
  if (const auto* system = dynamic_cast<const SystemError*>(&e)) {
    return std::strerror(system->err());
  }
  return e.what();
}

}  // namespace meridux::statement
