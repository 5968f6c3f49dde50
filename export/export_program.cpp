#include "export/export_program.h"

#include <memory>
#include <optional>

#include "console/error_code.h"
#include "datafile/posix_disk.h"
#include "datafile/data_file.h"
#include "export/csv.h"
#include "export/journal.h"
#include "export/options.h"
#include "menus/config_file.h"

namespace meridux::exporter {

namespace {

// A failure that ends the program with a message.
struct Failure {
  int status;
  std::string message;
};

std::string_view baseName(std::string_view path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// A path as it may stand in a message: no control characters.
std::string printable(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 32 || c == 127) {
      c = '?';
    }
  }
  return out;
}

// A file name for the journal's heading, which the tools read as UTF-8: a
// name in any other encoding must not make the journal unreadable.
std::string asciiOnly(std::string_view text) {
  std::string out = printable(text);
  for (char& c : out) {
    if (static_cast<unsigned char>(c) >= 128) {
      c = '?';
    }
  }
  return out;
}

std::string errorText(const ErrorCondition& e) {
  return std::string(errorName(e.code()));
}

std::array<std::string, kAccountCount> accountNames(const Options& o, Disk& disk) {
  std::string path = o.configPath.value_or(std::string(kConfigFileName));
  std::string bytes;
  try {
    bytes = disk.readFile(path);
  } catch (const ErrorCondition& e) {
    if (!o.configPath && e.code() == ErrorCode::FileNotFound) {
      return defaultAccountNames();
    }
    throw Failure{kExitFileFailure, "cannot read " + printable(path) + ": " + errorText(e)};
  }
  try {
    return parseConfigFile(std::move(bytes)).accountNames;
  } catch (const ErrorCondition& e) {
    throw Failure{kExitFileFailure, "cannot read " + printable(path) + ": " + errorText(e)};
  }
}

struct LoadedFile {
  std::unique_ptr<Register> reg = std::make_unique<Register>();
  DataFileHeader header;
};

LoadedFile loadRegister(const std::string& path, Disk& disk) {
  LoadedFile f;
  try {
    f.header = readDataFile(disk.readFile(path), *f.reg);
  } catch (const ErrorCondition& e) {
    throw Failure{kExitFileFailure, "cannot load " + printable(path) + ": " + errorText(e)};
  }
  return f;
}

ExportOutput exportText(const Options& o, const LoadedFile& file, Disk& disk) {
  if (o.format == Format::Csv) {
    return writeCsv(*file.reg, o.year ? o.year : yearOfFileDate(file.header.fileDate));
  }
  JournalSource source;
  source.fileName = asciiOnly(baseName(o.dataFile));
  source.fileDate = file.header.fileDate;
  source.accountNames = accountNames(o, disk);
  const std::optional<int> year = o.year ? o.year : yearOfFileDate(file.header.fileDate);
  if (!year) {
    throw Failure{kExitFileFailure, "the file date \"" + printable(file.header.fileDate) +
                                        "\" does not end in a year; give one with --year"};
  }
  source.year = *year;
  return writeJournal(*file.reg, source);
}

void writeOutput(const Options& o, const std::string& text, std::ostream& out, Disk& disk) {
  if (!o.outputPath || *o.outputPath == "-") {
    out << text;
    out.flush();
    if (!out) {
      throw Failure{kExitFileFailure, "cannot write to standard output"};
    }
    return;
  }
  try {
    disk.replaceFile(*o.outputPath, text);
  } catch (const ErrorCondition& e) {
    throw Failure{kExitFileFailure,
                  "cannot write " + printable(*o.outputPath) + ": " + errorText(e)};
  }
}

}  // namespace

int runExport(const std::vector<std::string>& args,
              std::ostream& out,
              std::ostream& err,
              const std::string& workingDirectory) {
  const ParsedOptions parsed = parseOptions(args);
  const std::string prefix = std::string(kProgramName) + ": ";
  if (!parsed.error.empty()) {
    err << prefix << parsed.error << "\n"
        << "Try '" << kProgramName << " --help' for more information.\n";
    return kExitUsage;
  }
  const Options& o = parsed.options;
  if (o.help) {
    out << usageText();
    return kExitDone;
  }
  if (o.version) {
    out << versionText();
    return kExitDone;
  }
  PosixDisk disk(workingDirectory);
  try {
    const LoadedFile file = loadRegister(o.dataFile, disk);
    const ExportOutput result = exportText(o, file, disk);
    for (const std::string& warning : result.warnings) {
      err << prefix << "warning: " << warning << "\n";
    }
    writeOutput(o, result.text, out, disk);
  } catch (const Failure& f) {
    err << prefix << f.message << "\n";
    return f.status;
  }
  return kExitDone;
}

}  // namespace meridux::exporter
