/*
 * Runs the whole command: parses the options, loads the register, names and budget, builds the
 * month table, and writes it in the chosen form. The steps throw Failure with a finished message,
 * and runReport turns that into one line on the error stream and an exit status. The report text
 * is complete before any output begins, so a failed input leaves an existing output file as it
 * was.
 */
#include "report/report_program.h"

#include <sys/stat.h>

#include <memory>

#include "console/error_code.h"
#include "datafile/data_file.h"
#include "datafile/posix_disk.h"
#include "export/cp437_utf8.h"
#include "export/journal.h"
#include "menus/config_file.h"
#include "report/options.h"
#include "report/report_input.h"

namespace meridux::report {

namespace {

// Thrown by the helpers below and caught in runReport, which puts the program name before the
// message.
struct Failure {
  std::string message;
};

// A path as it may stand in a message or a heading: no control characters,
// ASCII only.
std::string printable(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 32 || code >= 127) {
      c = '?';
    }
  }
  return out;
}

std::string baseName(std::string_view path) {
  const auto slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string readOrFail(Disk& disk,
                       const std::string& path,
                       std::string_view what,
                       std::size_t maxBytes) {
  try {
    return disk.readFile(path, maxBytes);
  } catch (const ErrorCondition& e) {
    // The path follows what directly, so a non-empty what must end in a space, as "the budget "
    // does.
    throw Failure{"cannot read " + std::string(what) + printable(path) + ": " +
                  std::string(errorName(e.code()))};
  }
}

std::array<std::string, kAccountCount> accountNames(const Options& o, Disk& disk) {
  std::array<std::string, kAccountCount> names = exporter::defaultAccountNames();
  const std::string path = o.configPath.value_or(std::string(kConfigFileName));
  std::string bytes;
  try {
    bytes = disk.readFile(path, kConfigFileMaxBytes);
  } catch (const ErrorCondition& e) {
    // Only a missing default file is forgiven, and the built-in names then stand. A file named
    // with --config must exist, and any other read error fails in both cases.
    if (o.configPath || e.code() != ErrorCode::FileNotFound) {
      throw Failure{"cannot read " + printable(path) + ": " + std::string(errorName(e.code()))};
    }
    return names;
  }
  try {
    names = parseConfigFile(std::move(bytes)).accountNames;
  } catch (const ErrorCondition& e) {
    throw Failure{"cannot read " + printable(path) + ": " + std::string(errorName(e.code()))};
  }
  for (std::string& name : names) {
    name = exporter::toUtf8(name);
  }
  return names;
}

std::string reportText(const Options& o, const ReportInput& in) {
  // Text leaves the switch and shares the final return, so the function returns a value on every
  // path.
  switch (o.form) {
    case Form::Csv:
      return csvReport(in);
    case Form::Svg:
      return svgCharts(in, true);
    case Form::Html:
      return htmlPage(in);
    case Form::Text:
      break;
  }
  return textReport(in);
}

bool sameFile(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  // Device and inode are compared, so links and different spellings of one path match. An output
  // that does not exist yet fails stat and counts as different.
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

void writeOutput(const Options& o,
                 const std::string& text,
                 std::ostream& out,
                 Disk& disk,
                 const std::string& workingDirectory) {
  if (!o.outputPath || *o.outputPath == "-") {
    out << text;
    // Buffered text may fail only when it is really written, so the stream is flushed before its
    // state is tested.
    out.flush();
    if (!out) {
      throw Failure{"cannot write to standard output"};
    }
    return;
  }
  // stat starts from the process's directory while the disk is given workingDirectory, so relative
  // names are joined to it first.
  auto resolved = [&](const std::string& path) {
    return path.empty() || path[0] == '/' ? path : workingDirectory + "/" + path;
  };
  for (const std::optional<std::string>& input :
       {std::optional<std::string>(o.registerPath), o.budgetPath, o.configPath}) {
    // Must come before replaceFile, which would put the report in place of the input.
    if (input && sameFile(resolved(*input), resolved(*o.outputPath))) {
      throw Failure{"will not write over the input file " + printable(*input)};
    }
  }
  try {
    disk.replaceFile(*o.outputPath, text);
  } catch (const ErrorCondition& e) {
    throw Failure{"cannot write " + printable(*o.outputPath) + ": " +
                  std::string(errorName(e.code()))};
  }
}

void report(const Options& o, std::ostream& out, const std::string& workingDirectory) {
  PosixDisk disk(workingDirectory);
  auto reg = std::make_unique<Register>();
  const std::string bytes = readOrFail(disk, o.registerPath, "", kDataFileMaxBytes);
  try {
    readDataFile(bytes, *reg);
  } catch (const ErrorCondition& e) {
    throw Failure{"cannot load " + printable(o.registerPath) + ": " +
                  std::string(errorName(e.code()))};
  }
  ReportInput in;
  in.registerName = printable(baseName(o.registerPath));
  // The names come before the budget because parseBudget is given them.
  in.names = accountNames(o, disk);
  if (o.budgetPath) {
    try {
      in.budget = parseBudget(readOrFail(disk, *o.budgetPath, "the budget ", kConfigFileMaxBytes),
                              in.names);
    } catch (const BudgetError& e) {
      // Gives the form "FILE:LINE: text", which points at the wrong budget line.
      throw Failure{printable(*o.budgetPath) + ":" + std::to_string(e.line) + ": " + e.what()};
    }
  }
  try {
    in.table = buildMonthTable(*reg, o.months);
  } catch (const ErrorCondition& e) {
    throw Failure{"cannot read " + printable(o.registerPath) + ": " +
                  std::string(errorName(e.code()))};
  }
  writeOutput(o, reportText(o, in), out, disk, workingDirectory);
}

}  // namespace

int runReport(const std::vector<std::string>& args,
              std::ostream& out,
              std::ostream& err,
              const std::string& workingDirectory) {
  const ParsedOptions parsed = parseOptions(args);
  const std::string prefix = std::string(kProgramName) + ": ";
  // Errors are tested before help and version, so a wrong option beside --help gives the usage
  // status. If both switches are given, help wins.
  if (!parsed.error.empty()) {
    err << prefix << parsed.error << "\n"
        << "Try '" << kProgramName << " --help' for more information.\n";
    return kExitUsage;
  }
  if (parsed.options.help) {
    out << usageText();
    return kExitDone;
  }
  if (parsed.options.version) {
    out << versionText();
    return kExitDone;
  }
  try {
    report(parsed.options, out, workingDirectory);
  } catch (const Failure& f) {
    err << prefix << f.message << "\n";
    return kExitBadInput;
  }
  return kExitDone;
}

}  // namespace meridux::report
