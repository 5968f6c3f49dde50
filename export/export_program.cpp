/*
 * Runs the export from command line to exit status. runExport parses the arguments, checks the
 * output path, loads the register, builds the whole text in memory and only then writes it, so a
 * failure while reading leaves the output file as it was. The helpers turn disk and parse errors
 * into a Failure carrying message and status, which runExport catches and prints.
 */
#include "export/export_program.h"

#include <sys/stat.h>

#include <memory>
#include <new>
#include <optional>

#include "console/error_code.h"
#include "datafile/clearing_marks.h"
#include "datafile/data_file.h"
#include "datafile/posix_disk.h"
#include "export/amounts.h"
#include "export/csv.h"
#include "export/journal.h"
#include "export/options.h"
#include "menus/config_file.h"
#include "register/entry_record.h"

namespace meridux::exporter {

namespace {

// A failure that ends the program with a message.
struct Failure {
  // Becomes the exit status of the program.
  int status;
  std::string message;
};

// A path without a slash is all name; data/BOOK.HOM gives BOOK.HOM.
std::string_view baseName(std::string_view path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// A path as it may stand in a message: no control characters.
std::string printable(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Without the cast, bytes from 128 up would be negative where char is signed and be replaced
    // too. 127 is the delete character.
    if (static_cast<unsigned char>(c) < 32 || c == 127) {
      c = '?';
    }
  }
  return out;
}

// A file name for the journal's heading, which the tools read as UTF-8: a
// name in any other encoding must not make the journal unreadable.
std::string asciiOnly(std::string_view text) {
  // Bytes are replaced one by one, so an é in UTF-8 becomes two question marks.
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

// Only the default file may be missing, and then the built-in names serve; a file named by the
// user must exist. A file that is there but cannot be read or parsed ends the export in both
// cases.
std::array<std::string, kAccountCount> accountNames(const Options& o, Disk& disk) {
  std::string path = o.configPath.value_or(std::string(kConfigFileName));
  std::string bytes;
  try {
    bytes = disk.readFile(path, kConfigFileMaxBytes);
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
    f.header = readDataFile(disk.readFile(path, kDataFileMaxBytes), *f.reg);
  } catch (const ErrorCondition& e) {
    throw Failure{kExitFileFailure, "cannot load " + printable(path) + ": " + errorText(e)};
  }
  return f;
}

// The entries that the reconciliation marks beside the register call cleared
// or reconciled; none when there are no marks.
std::vector<bool> clearedEntries(const std::string& dataFile, const Register& reg, Disk& disk) {
  const std::string path = marksPathFor(dataFile);
  std::string bytes;
  try {
    bytes = disk.readFile(path, kMarksFileMaxBytes);
  } catch (const ErrorCondition& e) {
    if (e.code() == ErrorCode::FileNotFound) {
      return {};
    }
    throw Failure{kExitFileFailure, "cannot read " + printable(path) + ": " + errorText(e)};
  }
  try {
    const MarksOnRegister marks = placeMarks(parseMarks(bytes), reg);
    // Balance entries count as cleared, as the reconciliation counts them.
    std::vector<bool> cleared;
    // The register counts entries from 1 and the vectors from 0, so entry i has its mark and its
    // flag at i - 1.
    for (int i = 1; i <= reg.count; ++i) {
      cleared.push_back(marks.entries[static_cast<std::size_t>(i - 1)] != Mark::None ||
                        recordAccount(reg.record(i)) == kBalanceEntryCode);
    }
    return cleared;
  } catch (const MarksFileError& e) {
    throw Failure{kExitFileFailure,
                  printable(path) + ":" + std::to_string(e.line) + ": " + e.reason};
  }
}

ExportOutput exportText(const Options& o, const LoadedFile& file, Disk& disk) {
  // CSV returns before the configuration and the marks are read, so trouble with them cannot stop
  // it.
  if (o.format == Format::Csv) {
    return writeCsv(*file.reg);
  }
  JournalSource source;
  source.fileName = asciiOnly(baseName(o.dataFile));
  source.fileDate = file.header.fileDate;
  source.accountNames = accountNames(o, disk);
  // A year from the options wins over the file date; without either the journal cannot be dated,
  // so the export stops.
  const std::optional<int> year = o.year ? o.year : yearOfFileDate(file.header.fileDate);
  if (!year) {
    throw Failure{kExitFileFailure, "the file date \"" + printable(file.header.fileDate) +
                                        "\" does not end in a year; give one with --year"};
  }
  source.year = *year;
  source.cleared = clearedEntries(o.dataFile, *file.reg, disk);
  return writeJournal(*file.reg, source);
}

bool toStandardOutput(const Options& o) {
  return !o.outputPath || *o.outputPath == "-";
}

// stat takes relative paths from the directory of the process, so they are joined to the working
// directory first: a.csv in /tmp/w gives /tmp/w/a.csv.
std::string resolved(const std::string& path, const std::string& workingDirectory) {
  return !path.empty() && path[0] == '/' ? path : workingDirectory + "/" + path;
}

// Whether two paths lead to one file (the same device and inode), through
// links, dots or a directory and back.
bool sameFile(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  // A path that cannot be looked up matches nothing, so an output that does not exist yet is
  // accepted. Links are followed by stat.
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// The output replaces its file whole: over a file the export reads, it would
// put the export in place of the user's register or configuration.
void refuseToWriteOverAnInput(const Options& o, const std::string& workingDirectory) {
  if (toStandardOutput(o)) {
    return;
  }
  const std::string output = resolved(*o.outputPath, workingDirectory);
  const std::string cannot = "cannot write " + printable(*o.outputPath) + ": ";
  if (sameFile(output, resolved(o.dataFile, workingDirectory))) {
    throw Failure{kExitFileFailure, cannot + "it is the register file " + printable(o.dataFile)};
  }
  // Only the journal reads the configuration. Without --config the default name is compared, the
  // one accountNames would open.
  if (o.format == Format::Journal) {
    const std::string config = o.configPath.value_or(std::string(kConfigFileName));
    if (sameFile(output, resolved(config, workingDirectory))) {
      throw Failure{kExitFileFailure, cannot + "it is the configuration file " + printable(config)};
    }
  }
}

void writeOutput(const Options& o, const std::string& text, std::ostream& out, Disk& disk) {
  if (toStandardOutput(o)) {
    out << text;
    // Flushed before the check, since an error such as a full disk may show only when buffered
    // text goes out.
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
  // Help and version are answered before any file is touched.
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
    refuseToWriteOverAnInput(o, workingDirectory);
    const LoadedFile file = loadRegister(o.dataFile, disk);
    const ExportOutput result = exportText(o, file, disk);
    // Warnings go out before the output is written, so they are seen even when that fails; the
    // error stream keeps them out of the export text.
    for (const std::string& warning : result.warnings) {
      err << prefix << "warning: " << warning << "\n";
    }
    writeOutput(o, result.text, out, disk);
  } catch (const Failure& f) {
    err << prefix << f.message << "\n";
    return f.status;
  } catch (const std::bad_alloc&) {
    // Caught here so that a register too large for the memory ends with a message and a status of
    // its own.
    err << prefix << errorName(ErrorCode::OutOfMemory) << "\n";
    return kExitFileFailure;
  }
  return kExitDone;
}

}  // namespace meridux::exporter
