#pragma once

#include <string>

namespace meridux::importer {

// A directory of the process's own for the temporary files that a library
// writes where TMPDIR points (libofx copies the whole statement there). While
// it exists TMPDIR names it; it is removed with everything in it when this
// goes out of scope, and also when a signal ends the process meanwhile
// (hang-up, interrupt, quit, terminate, a broken pipe, an alarm, and the
// crashes). Only SIGKILL leaves it behind. One at a time.
class PrivateTempDir {
 public:
  // Raises std::runtime_error when the directory cannot be made.
  PrivateTempDir();
  ~PrivateTempDir();
  PrivateTempDir(const PrivateTempDir&) = delete;
  PrivateTempDir& operator=(const PrivateTempDir&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string oldTmpdir_;
  bool hadTmpdir_ = false;
};

}  // namespace meridux::importer
