#include "tools/export/export_program.h"

#include <memory>
#include <optional>

#include "books/civil_date.h"
#include "books/entry_years.h"
#include "books/message_text.h"
#include "datafile/clearing_marks.h"
#include "datafile/data_file.h"
#include "datafile/posix_disk.h"
#include "register/entry_record.h"
#include "tools/companion/command_line.h"
#include "tools/companion/input_file.h"
#include "tools/companion/output_file.h"
#include "tools/export/amounts.h"
#include "tools/export/config_names.h"
#include "tools/export/csv.h"
#include "tools/export/journal.h"
#include "tools/export/options.h"

namespace meridux::exporter {

namespace {

using companion::Failure;

struct LoadedFile {
  std::unique_ptr<Register> reg = std::make_unique<Register>();
  DataFileHeader header;
};

LoadedFile loadRegister(const std::string& path, Disk& disk) {
  LoadedFile f;
  f.header = companion::loadRegister(disk, path, *f.reg);
  return f;
}

// The entries that the reconciliation marks beside the register call cleared
// or reconciled; none when there are no marks.
std::vector<bool> clearedEntries(const std::string& dataFile, const Register& reg, Disk& disk) {
  const std::string path = marksPathFor(dataFile);
  const std::optional<std::string> bytes = companion::readIfPresent(disk, path, kMarksFileMaxBytes);
  if (!bytes) {
    return {};
  }
  try {
    const MarksOnRegister marks = placeMarks(parseMarks(*bytes), reg);
    // Balance entries count as cleared, as the reconciliation counts them.
    std::vector<bool> cleared;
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

// The years of the entries, by the import records beside the register when
// there are any; a guess is said on standard error.
RegisterYears yearsOf(const Options& o, const LoadedFile& file, Disk& disk, ExportOutput& out) {
  const RegisterYears years = registerYears(*file.reg, file.header.fileDate, o.year,
                                            companion::readImportRecords(disk, o.dataFile));
  if (const std::string warning = years.warning(file.header.fileDate); !warning.empty()) {
    out.warnings.insert(out.warnings.begin(), warning);
  }
  return years;
}

ExportOutput exportText(const Options& o, const LoadedFile& file, Disk& disk) {
  if (o.format == Format::Csv) {
    ExportOutput out;
    const RegisterYears years = yearsOf(o, file, disk, out);
    ExportOutput csv = writeCsv(*file.reg, years.years);
    out.text = std::move(csv.text);
    out.warnings.insert(out.warnings.end(), csv.warnings.begin(), csv.warnings.end());
    return out;
  }
  JournalSource source;
  source.fileName = asciiOnly(baseName(o.dataFile));
  source.fileDate = file.header.fileDate;
  source.accountNames = readAccountNames(disk, o.configPath);
  const std::optional<int> year = registerYear(o.year, file.header.fileDate);
  if (!year) {
    throw Failure{kExitFileFailure, "the file date \"" + printable(file.header.fileDate) +
                                        "\" does not end in a year; give one with --year"};
  }
  source.year = *year;
  ExportOutput out;
  const RegisterYears years = yearsOf(o, file, disk, out);
  for (const std::optional<int>& y : years.years) {
    source.years.push_back(y.value_or(*year));
  }
  source.cleared = clearedEntries(o.dataFile, *file.reg, disk);
  ExportOutput journal = writeJournal(*file.reg, source);
  journal.warnings.insert(journal.warnings.begin(), out.warnings.begin(), out.warnings.end());
  return journal;
}

// Refused before anything is read, by any path to the file.
void refuseToWriteOverAnInput(const Options& o, const std::string& workingDirectory) {
  std::vector<companion::InputFile> inputs = {{o.dataFile, "register file"}};
  if (o.format == Format::Journal) {
    inputs.push_back({configFilePath(o.configPath), "configuration file"});
  }
  if (const auto input = companion::inputAtOutput(o.outputPath, inputs, workingDirectory)) {
    throw Failure{kExitFileFailure,
                  companion::cannotWrite(*o.outputPath, "it is the " + std::string(input->what) +
                                                            " " + printable(input->path))};
  }
}

int exportRegister(const Options& o,
                   std::ostream& out,
                   std::ostream& err,
                   const std::string& workingDirectory) {
  PosixDisk disk(workingDirectory);
  refuseToWriteOverAnInput(o, workingDirectory);
  const LoadedFile file = loadRegister(o.dataFile, disk);
  const ExportOutput result = exportText(o, file, disk);
  for (const std::string& warning : result.warnings) {
    err << kProgramName << ": warning: " << warning << "\n";
  }
  companion::writeOutput(o.outputPath, result.text, out, disk);
  return kExitDone;
}

}  // namespace

int runExport(const std::vector<std::string>& args,
              std::ostream& out,
              std::ostream& err,
              const std::string& workingDirectory) {
  return companion::runCommand(
      kProgramName, usageText(), parseOptions(args), out, err,
      [&](const Options& o) { return exportRegister(o, out, err, workingDirectory); });
}

}  // namespace meridux::exporter
