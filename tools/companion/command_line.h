#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// What the companion commands share of the command line: reading the
// arguments, answering --help and --version, and ending with a message and
// an exit status.
namespace meridux::companion {

inline constexpr int kExitDone = 0;
inline constexpr int kExitBadInput =
    1;  // a file could not be read or written, or holds what is not wanted
inline constexpr int kExitUsage = 2;

// A failure that ends a command with one line on standard error: "NAME:
// message", and the hint to try --help after a usage error.
struct Failure {
  int status = kExitBadInput;
  std::string message;
};

// What a command line asks before any work.
struct CommonOptions {
  std::string usageError;  // empty when the command line can be used
  bool help = false;
  bool version = false;

  // Whether the command is answered without its work.
  bool answered() const { return !usageError.empty() || help || version; }
};

// A command's own options and the common ones, as its parser read them.
template <class Options>
struct ParsedCommandLine {
  Options options;
  CommonOptions common;
};

// Reads the arguments from left to right, one at a time. The options stop at
// the first usage error, which is the one reported.
class ArgumentReader {
 public:
  explicit ArgumentReader(const std::vector<std::string>& args) : args_(args) {}

  // Steps to the next option that is the command's own: false at the end
  // and once there is an error. The operands and the common options on the
  // way are taken.
  bool nextOption();
  // The operands taken, in their order.
  const std::vector<std::string>& operands() const { return operands_; }

  // Steps to the next argument whatever it is, for a command that reads the
  // operands itself: false at the end and once there is an error.
  bool next();
  const std::string& arg() const { return args_[at_]; }

  // A file name rather than an option: "-" (standard input or output), an
  // empty text, one that does not start with "-", and every argument after
  // "--" once takeEndOfOptions has taken it.
  bool isOperand() const;
  // "--": the names that follow may start with "-".
  bool takeEndOfOptions();
  // "--help", "-h" or "--version".
  bool takeHelpOrVersion();

  // Whether the argument is the option, exactly.
  bool isFlag(std::string_view longName, std::string_view shortName = {}) const;
  // The value of "--name VALUE", "--name=VALUE" or, where there is a short
  // name, "-o VALUE"; nothing when the argument is another one. A missing
  // value is the usage error "option '--name' needs a value" and reads as "".
  std::optional<std::string> takeValue(std::string_view longName, std::string_view shortName = {});

  // A usage error; only the first one counts.
  void fail(std::string message);
  // "unknown option 'ARG'".
  void failUnknown();

  // Once the options are read: the one operand of a command that takes one
  // register file. Nothing when the command line is answered already, and a
  // usage error when there is no operand or more than one.
  std::optional<std::string> takeRegisterFile();
  // The same for a command that takes one register file or more, read as
  // one book: empty when answered already, and a usage error when none.
  std::vector<std::string> takeRegisterFiles();

  // The usage error, --help and --version as read so far.
  const CommonOptions& common() const { return common_; }

 private:
  const std::vector<std::string>& args_;
  std::size_t at_ = 0;
  std::size_t next_ = 0;
  bool endOfOptions_ = false;
  std::vector<std::string> operands_;
  CommonOptions common_;
};

// "NAME VERSION" and a line end, as --version writes it.
std::string versionText(std::string_view commandName);

// A command from its options on. A usage error is reported with the hint to
// try --help (exit 2); --help writes the usage and --version the version
// (exit 0). Otherwise the work runs and gives the exit status; a Failure it
// throws is reported, and so is running out of memory (exit 1).
int runCommand(std::string_view commandName,
               std::string_view usage,
               const CommonOptions& options,
               std::ostream& out,
               std::ostream& err,
               const std::function<int()>& work);

// The same for a parser's result, the work given the command's own options.
template <class Options, class Work>
int runCommand(std::string_view commandName,
               std::string_view usage,
               const ParsedCommandLine<Options>& parsed,
               std::ostream& out,
               std::ostream& err,
               Work work) {
  return runCommand(commandName, usage, parsed.common, out, err,
                    [&] { return work(parsed.options); });
}

}  // namespace meridux::companion
