#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "console/ports.h"

namespace meridux {

// The printer as the system spooler: the bytes of one printed copy are
// collected and handed to `lp` as one job when the copy is closed. lp runs in
// a session of its own, without the terminal, its output discarded.
class SpoolerPort : public PrinterPort {
 public:
  // How long lp has to take a job before the printer counts as not ready.
  static constexpr std::chrono::milliseconds kAcceptLimit{30'000};

  // While lp runs, a stop signal or the end of `terminal` (a hang-up; -1 for
  // none) ends the wait as it ends the wait for a key.
  explicit SpoolerPort(std::chrono::milliseconds acceptLimit = kAcceptLimit, int terminal = -1);
  // A copy still open is submitted; a fault can no longer be reported then.
  ~SpoolerPort() override;
  SpoolerPort(const SpoolerPort&) = delete;
  SpoolerPort& operator=(const SpoolerPort&) = delete;

  // The first write of a copy raises Device fault when no `lp` is on PATH.
  void write(std::string_view bytes) override;
  // Submits the copy and waits for `lp`: Device fault when it refuses the
  // job or has not taken it within the accept limit (lp and whatever it
  // started are ended then). A stop signal or the terminal's end ends lp the
  // same way and throws TerminalGone. A copy with nothing in it is not
  // submitted.
  void closeJob() override;
  // The copy is queued under this title (`lp -t`); it holds for the copy
  // under way, or the next one, until that is closed.
  void setJobTitle(std::string_view title) override;

 private:
  void submit(const std::string& job, const std::string& title);

  std::chrono::milliseconds acceptLimit_;
  int terminal_;
  std::string job_;
  std::string title_;
  bool open_ = false;
};

// The first executable regular file called `name` in the directories of a
// PATH value. Only absolute directories count: an empty or relative entry
// would find a program in the data directory.
std::optional<std::string> findOnPath(std::string_view name, std::string_view path);

}  // namespace meridux
