/*
 * Turns the command line into an Options value and supplies the help and version texts.
 * parseOptions walks the arguments once, sorting them into switches, options with a value and file
 * names; takeValue handles both spellings of a valued option, and formatNamed maps the format
 * word. The first error ends the walk and is handed back as text in the result. Only after a walk
 * without error, help or version are the two file names counted and stored.
 */
#include "import/options.h"

#include "import/date_format.h"

#ifndef MERIDUX_VERSION
#define MERIDUX_VERSION "unknown"
#endif

namespace meridux::importer {

namespace {

// "--name VALUE" or "--name=VALUE".
struct Valued {
  bool matched = false;
  std::string value;
  std::string error;
};

// Moves i only when the value is the following argument, so that the caller's loop skips it;
// without a match i stays put and the next name can be tried. The following argument is taken
// whatever it looks like: "--rules -n" gives the value "-n".
Valued takeValue(const std::vector<std::string>& args, std::size_t& i, std::string_view name) {
  Valued v;
  const std::string& arg = args[i];
  if (arg == name) {
    v.matched = true;
    if (i + 1 >= args.size()) {
      v.error = "option '" + arg + "' needs a value";
    } else {
      v.value = args[++i];
    }
  } else if (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 &&
             arg[name.size()] == '=') {
    // The "=" must stand right after the name: "--format=qif" gives "qif", "--formats" does not
    // match, and "--format=" matches with an empty value.
    v.matched = true;
    v.value = arg.substr(name.size() + 1);
  }
  return v;
}

std::optional<statement::Format> formatNamed(std::string_view name) {
  if (name == "ofx" || name == "qfx") {
    return statement::Format::Ofx;
  }
  if (name == "qif") {
    return statement::Format::Qif;
  }
  if (name == "csv") {
    return statement::Format::Csv;
  }
  return std::nullopt;
}

}  // namespace

ParsedOptions parseOptions(const std::vector<std::string>& args) {
  ParsedOptions p;
  Options& o = p.options;
  bool onlyFiles = false;
  std::vector<std::string> files;
  for (std::size_t i = 0; i < args.size() && p.error.empty(); ++i) {
    const std::string& arg = args[i];
    // The empty test must come before arg[0] is read. A lone "-" counts as a file name, and after
    // "--" so does everything, even "--help".
    if (onlyFiles || arg == "-" || arg.empty() || arg[0] != '-') {
      files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      onlyFiles = true;
    } else if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "--version") {
      o.version = true;
    } else if (arg == "--dry-run" || arg == "-n") {
      o.dryRun = true;
    } else if (Valued f = takeValue(args, i, "--format"); f.matched) {
      p.error = f.error;
      o.format = formatNamed(f.value);
      // A missing value leaves f.value empty, which names no format; the test of p.error keeps
      // takeValue's more exact message.
      if (!o.format && p.error.empty()) {
        p.error = "unknown format '" + f.value + "' (ofx, qif or csv)";
      }
    } else if (Valued r = takeValue(args, i, "--rules"); r.matched) {
      p.error = r.error;
      o.rulesPath = r.value;
    } else if (Valued d = takeValue(args, i, "--date-format"); d.matched) {
      p.error = d.error;
      o.dateFormat = d.value;
      std::string formatError;
      // Compiled here only for its error text; the pattern itself travels on as a string.
      DateFormat::compile(o.dateFormat, formatError);
      if (p.error.empty() && !formatError.empty()) {
        p.error = formatError;
      }
    } else if (Valued a = takeValue(args, i, "--debit-account"); a.matched) {
      p.error = a.error;
      o.debitAccount = a.value;
      // An empty account in Options means that none was given, so "--debit-account=" is refused.
      if (p.error.empty() && a.value.empty()) {
        p.error = "--debit-account needs an account";
      }
    } else if (Valued c = takeValue(args, i, "--config"); c.matched) {
      p.error = c.error;
      o.configPath = c.value;
    } else {
      p.error = "unknown option '" + arg + "'";
    }
  }
  // Help and version need no files, so they return before the count.
  if (!p.error.empty() || o.help || o.version) {
    return p;
  }
  if (files.size() != 2) {
    p.error = files.size() < 2 ? "give the register and the statement"
                               : "one register and one statement, not " +
                                     std::to_string(files.size()) + " files";
    return p;
  }
  o.registerPath = files[0];
  o.statementPath = files[1];
  return p;
}

std::string usageText() {
  return "Usage: meridux-import [--format ofx|qif|csv] [--rules FILE.rules]\n"
         "                      [--date-format FMT] [--debit-account CODE]\n"
         "                      [--config MERIDUX.CFG] [--dry-run] REGISTER.HOM STATEMENT\n"
         "Adds a bank statement's transactions to a Meridux register, each once.\n"
         "\n"
         "  --format FORMAT      ofx (also QFX), qif or csv; guessed from the content\n"
         "                       when not given\n"
         "  --rules FILE         the CSV rules file, in hledger's convention\n"
         "  --date-format FMT    how the QIF (or CSV) dates are written, in hledger's\n"
         "                       syntax, such as %d/%m/%Y\n"
         "  --debit-account CODE the account (A to N, or its name in MERIDUX.CFG) of\n"
         "                       money out that the rules give none\n"
         "  --config FILE        the account names; by default MERIDUX.CFG in the\n"
         "                       current directory when there is one\n"
         "  -n, --dry-run        show what would be added and matched; write nothing\n"
         "  -h, --help           show this help\n"
         "      --version        show the version\n"
         "\n"
         "The register must not be open in meridux meanwhile. Exit status: 0 done,\n"
         "1 bad input (nothing written), 2 a usage error.\n";
}

std::string versionText() {
  return std::string(kProgramName) + " " + MERIDUX_VERSION + "\n";
}

}  // namespace meridux::importer
