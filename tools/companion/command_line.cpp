/*
 * Turns an argument list into operands, common options and at most one usage error, then runs a
 * command's work and maps how it ended to messages and an exit status. nextOption() steps with
 * next() and hands back what it cannot settle itself, for the caller to try with takeValue() or
 * isFlag() and to refuse with failUnknown(). Once that loop has ended, takeRegisterFile() or
 * takeRegisterFiles() checks the operands, and runCommand() answers the CommonOptions gathered on
 * the way or calls the work.
 */
#include "tools/companion/command_line.h"

#include <new>

#include "console/error_code.h"

#ifndef MERIDUX_VERSION
#define MERIDUX_VERSION "unknown"
#endif

namespace meridux::companion {

bool ArgumentReader::nextOption() {
  while (next()) {
    // Operands are tested first, so once "--" has been taken even "--help" or a second "--" is
    // kept as an operand.
    if (isOperand()) {
      operands_.push_back(arg());
    } else if (!takeEndOfOptions() && !takeHelpOrVersion()) {
      return true;
    }
  }
  return false;
}

bool ArgumentReader::next() {
  if (!common_.usageError.empty() || next_ >= args_.size()) {
    return false;
  }
  // at_ stays on the argument in hand while next_ is the first one unread. takeValue() moves next_
  // alone, so arg() still names the option after its value was taken.
  at_ = next_++;
  return true;
}

bool ArgumentReader::isOperand() const {
  const std::string& a = arg();
  return endOfOptions_ || a.empty() || a[0] != '-' || a == "-";
}

bool ArgumentReader::takeEndOfOptions() {
  if (arg() != "--") {
    return false;
  }
  endOfOptions_ = true;
  return true;
}

bool ArgumentReader::takeHelpOrVersion() {
  if (isFlag("--help", "-h")) {
    common_.help = true;
    return true;
  }
  if (isFlag("--version")) {
    common_.version = true;
    return true;
  }
  return false;
}

bool ArgumentReader::isFlag(std::string_view longName, std::string_view shortName) const {
  const std::string& a = arg();
  // Without the empty check, an empty argument would match an option that has no short name.
  return a == longName || (!shortName.empty() && a == shortName);
}

std::optional<std::string> ArgumentReader::takeValue(std::string_view longName,
                                                     std::string_view shortName) {
  const std::string& a = arg();
  if (isFlag(longName, shortName)) {
    if (next_ >= args_.size()) {
      fail("option '" + a + "' needs a value");
      // An empty string rather than nullopt tells the caller that the option was recognized, so
      // its chain of tests stops here.
      return std::string();
    }
    return args_[next_++];
  }
  // For "--name", "--name=a=b" has its '=' at index 6 and gives "a=b", "--name=" gives "", and
  // "--namex=1" is no match. The size test comes first so that index 6 exists.
  if (a.size() > longName.size() && a.compare(0, longName.size(), longName) == 0 &&
      a[longName.size()] == '=') {
    return a.substr(longName.size() + 1);
  }
  return std::nullopt;
}

std::optional<std::string> ArgumentReader::takeRegisterFile() {
  // Checked before the count, so --help without a file gives no usage error.
  if (common_.answered()) {
    return std::nullopt;
  }
  if (operands_.size() == 1) {
    return operands_.front();
  }
  fail(operands_.empty() ? "no register file given"
                         : "one register file at a time, not " + std::to_string(operands_.size()));
  return std::nullopt;
}

std::vector<std::string> ArgumentReader::takeRegisterFiles() {
  if (common_.answered()) {
    return {};
  }
  if (operands_.empty()) {
    fail("no register file given");
  }
  return operands_;
}

void ArgumentReader::fail(std::string message) {
  if (common_.usageError.empty()) {
    common_.usageError = std::move(message);
  }
}

void ArgumentReader::failUnknown() {
  fail("unknown option '" + arg() + "'");
}

std::string versionText(std::string_view commandName) {
  return std::string(commandName) + " " + MERIDUX_VERSION + "\n";
}

namespace {

// The answer to the command line, and whether it ended in a Failure that was
// reported already.
int answer(const std::string& prefix,
           std::string_view commandName,
           std::string_view usage,
           const CommonOptions& options,
           std::ostream& out,
           std::ostream& err,
           const std::function<int()>& work,
           bool& reported) {
  const std::string hint = "Try '" + std::string(commandName) + " --help' for more information.\n";
  // The order decides when several are set: a usage error wins over --help, and --help over
  // --version.
  if (!options.usageError.empty()) {
    err << prefix << options.usageError << "\n" << hint;
    return kExitUsage;
  }
  if (options.help) {
    out << usage;
    return kExitDone;
  }
  if (options.version) {
    out << versionText(commandName);
    return kExitDone;
  }
  try {
    return work();
  } catch (const Failure& f) {
    reported = true;
    err << prefix << f.message << "\n";
    if (f.status == kExitUsage) {
      err << hint;
    }
    return f.status;
  } catch (const std::bad_alloc&) {
    reported = true;
    err << prefix << errorName(ErrorCode::OutOfMemory) << "\n";
    return kExitBadInput;
  }
}

}  // namespace

int runCommand(std::string_view commandName,
               std::string_view usage,
               const CommonOptions& options,
               std::ostream& out,
               std::ostream& err,
               const std::function<int()>& work) {
  const std::string prefix = std::string(commandName) + ": ";
  bool reported = false;
  const int status = answer(prefix, commandName, usage, options, out, err, work, reported);
  // What was written but never reached standard output is no success.
  out.flush();
  // A Failure or a memory shortage reported already keeps its own status and gets no second
  // message; otherwise a bad stream turns even status 0 into kExitBadInput.
  if (!out && !reported) {
    err << prefix << "cannot write to standard output\n";
    return kExitBadInput;
  }
  return status;
}

}  // namespace meridux::companion
