/*
 * Turns one or more register files into a single journal or CSV text and writes it to a file or to
 * standard output. The command runner parses the options and hands them to exportRegister, which
 * first refuses an output that is one of the inputs, then loads the registers, builds the whole
 * text in memory, prints the warnings and writes the text last. A failure before that last step
 * therefore leaves an older output file as it was. Registers are handled in the order given,
 * because in a journal the balance and last date of one are passed on to the next.
 */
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
#include "tools/export/book.h"
#include "tools/export/config_names.h"
#include "tools/export/csv.h"
#include "tools/export/journal.h"
#include "tools/export/options.h"

namespace meridux::exporter {

namespace {

using companion::Failure;

// Warnings of a book of several registers name the register.
void addWarnings(ExportOutput& out,
                 const std::vector<std::string>& warnings,
                 const std::string& prefix) {
  for (const std::string& w : warnings) {
    out.warnings.push_back(prefix + w);
  }
}

// Builds the text register by register. The joined entries are used by position: joined[k] belongs
// to book[k], and the three vectors filled from it run in step, one element per entry.
ExportOutput exportText(const Options& o, const std::vector<BookRegister>& book, Disk& disk) {
  const std::vector<std::vector<BookEntry>> joined = joinBook(book);
  ExportOutput out;
  std::array<std::string, kAccountCount> names;
  if (o.format == Format::Journal) {
    names = readAccountNames(disk, o.configPath);
  }
  // Carried from one journal to the next, so the loop must follow the order of the book. A CSV
  // export leaves both untouched.
  Decimal balance;
  std::optional<CivilDate> lastDate;
  for (std::size_t k = 0; k < book.size(); ++k) {
    const BookRegister& r = book[k];
    const std::string prefix = book.size() > 1 ? printable(r.path) + ": " : std::string();
    std::vector<std::optional<int>> years;
    std::vector<std::string> leftOut;
    std::vector<bool> cleared;
    for (const BookEntry& e : joined[k]) {
      years.push_back(e.year);
      leftOut.push_back(e.leftOut);
      cleared.push_back(e.cleared);
    }
    if (const std::string warning = r.years.warning(r.header.fileDate); !warning.empty()) {
      out.warnings.push_back(prefix + warning);
    }
    if (o.format == Format::Csv) {
      // The last argument is true for the first register alone, since the CSV texts are joined
      // directly into one file.
      ExportOutput csv = writeCsv(*r.reg, years, leftOut, k == 0);
      out.text += csv.text;
      addWarnings(out, csv.warnings, prefix);
      continue;
    }
    JournalSource source;
    source.fileName = asciiOnly(baseName(r.path));
    source.fileDate = r.header.fileDate;
    source.accountNames = names;
    const std::optional<int> year = registerYear(o.year, r.header.fileDate);
    // A journal cannot be dated without a year, so the export stops here. The CSV branch has
    // already continued, which is why it gets by without one.
    if (!year) {
      throw Failure{kExitFileFailure, prefix + "the file date \"" + printable(r.header.fileDate) +
                                          "\" does not end in a year; give one with --year"};
    }
    source.year = *year;
    // An entry without a year of its own falls back on the year of the register, which keeps
    // source.years as long as the list of entries.
    for (const std::optional<int>& y : years) {
      source.years.push_back(y.value_or(*year));
    }
    // A register exported alone keeps the defaults of these three fields, as there is no other
    // register to continue from.
    if (book.size() > 1) {
      source.leftOut = leftOut;
      source.openingBalance = balance;
      source.assertNotBefore = lastDate;
    }
    // Marks are handed over when the register has some of its own, or in a book of several, where
    // joinBook supplies them for the joined entries.
    if (!r.cleared.empty() || book.size() > 1) {
      source.cleared = cleared;
    }
    ExportOutput journal = writeJournal(*r.reg, source);
    balance = journal.balance;
    lastDate = journal.lastDate;
    out.text += (k > 0 ? "\n" : "") + journal.text;
    addWarnings(out, journal.warnings, prefix);
  }
  return out;
}

// Refused before anything is read, by any path to the file.
void refuseToWriteOverAnInput(const Options& o, const std::string& workingDirectory) {
  std::vector<companion::InputFile> inputs;
  for (const std::string& file : o.dataFiles) {
    inputs.push_back({file, "register file"});
  }
  // A CSV export does not read the configuration file, so only a journal export has to protect it.
  if (o.format == Format::Journal) {
    inputs.push_back({configFilePath(o.configPath), "configuration file"});
  }
  // The throw dereferences o.outputPath and so relies on a match being reported only when an
  // output path was given.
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
  std::vector<BookRegister> book;
  for (const std::string& file : o.dataFiles) {
    // A CSV of one register has no use for its marks.
    book.push_back(readBookRegister(disk, file, o.year,
                                    o.format == Format::Journal || o.dataFiles.size() > 1));
  }
  const ExportOutput result = exportText(o, book, disk);
  // Warnings go out before the output is written, so they are seen even when the write then fails.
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
