#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/ports.h"

namespace meridux {

// The printer as the system spooler: the bytes of one printed copy are
// collected and handed to `lp` as one job when the copy is closed.
class SpoolerPort : public PrinterPort {
 public:
  SpoolerPort() = default;
  // A copy still open is submitted; a fault can no longer be reported then.
  ~SpoolerPort() override;
  SpoolerPort(const SpoolerPort&) = delete;
  SpoolerPort& operator=(const SpoolerPort&) = delete;

  // The first write of a copy raises Device fault when no `lp` is on PATH.
  void write(std::string_view bytes) override;
  // Submits the copy and waits for `lp`; Device fault when it is refused.
  // A copy with nothing in it is not submitted.
  void closeJob() override;

 private:
  void submit(const std::string& job);

  std::string job_;
  bool open_ = false;
};

// The first executable regular file called `name` in the directories of a
// PATH value (an empty entry is the current directory).
std::optional<std::string> findOnPath(std::string_view name, std::string_view path);

}  // namespace meridux
