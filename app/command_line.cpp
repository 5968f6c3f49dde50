/*
 * Decides from the command-line arguments whether the program goes on or ends at once with a text
 * and a status. The empty list is answered first, and the later uses of args[0] and args.back()
 * depend on that. One known option on its own selects a text for out; anything else becomes a
 * single line on err.
 */
#include "app/command_line.h"

#include <string_view>

#include "console/printable_text.h"
#include "menus/main/start_up.h"

namespace meridux {

namespace {

constexpr std::string_view kUsageLine = "usage: meridux [--help | --version]";

std::string usageText() {
  std::string text;
  text += kUsageLine;
  text +=
      "\n\n"
      "A checkbook register for the text terminal: up to 900 entries of one bank\n"
      "account, typed, sorted, listed and summed on single-key menus.\n"
      "\n"
      "It runs in the current directory: it reads MERIDUX.CFG (the heading, the\n"
      "colours and the fourteen account names) from there at start-up, and loads\n"
      "and saves its register files (NAME.HOM) there. A sample configuration is\n"
      "installed as\n"
      "  ";
  text += installedSampleConfiguration();
  text +=
      "\n"
      "\n"
      "  --help     show this text and exit\n"
      "  --version  show the version and exit\n"
      "\n"
      "Every screen and key is described in the manual: man meridux\n";
  return text;
}

bool isOption(const std::string& arg) {
  return arg == "--help" || arg == "--version";
}

// The argument a usage error names: the first that is no option, else the
// last of the options given together. Control bytes are not echoed to the terminal.
std::string unexpected(const std::vector<std::string>& args) {
  // back() needs a non-empty list, which handleArguments has made sure of. With --help --version
  // the loop finds nothing and the name stays --version; with --help foo bar it becomes foo.
  std::string name = args.back();
  for (const std::string& arg : args) {
    if (!isOption(arg)) {
      name = arg;
      break;
    }
  }
  return printable(name);
}

}  // namespace

std::optional<int> handleArguments(const std::vector<std::string>& args,
                                   std::ostream& out,
                                   std::ostream& err) {
  if (args.empty()) {
    return std::nullopt;
  }
  if (args.size() != 1 || !isOption(args[0])) {
    err << "meridux: unexpected argument '" << unexpected(args) << "'; " << kUsageLine << "\n";
    return 2;
  }
  const std::string text =
      args[0] == "--help" ? usageText() : std::string("meridux " MERIDUX_VERSION "\n");
  out << text;
  // The text may still sit in the stream's buffer, so without the flush a failed write could pass
  // the test below and end with status 0.
  out.flush();
  if (!out) {
    err << "meridux: cannot write to standard output\n";
    return 1;
  }
  return 0;
}

}  // namespace meridux
