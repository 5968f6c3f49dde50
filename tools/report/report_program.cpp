/*
 * Runs the report from arguments to written output. runReport hands the parsed options to
 * runCommand, which calls report; that refuses an output that is also an input, reads the
 * registers, names and budget, builds the month table and writes the chosen form. Bad input is
 * thrown as a Failure carrying its exit status and message. The order matters, since the budget
 * needs the names and the table needs the joined book.
 */
#include "tools/report/report_program.h"

#include <memory>

#include "books/cp437_utf8.h"
#include "books/message_text.h"
#include "console/error_code.h"
#include "datafile/data_file.h"
#include "datafile/posix_disk.h"
#include "menus/config_file.h"
#include "tools/companion/command_line.h"
#include "tools/companion/input_file.h"
#include "tools/companion/output_file.h"
#include "tools/export/book.h"
#include "tools/export/config_names.h"
#include "tools/report/options.h"
#include "tools/report/report_input.h"

namespace meridux::report {

namespace {

using companion::Failure;

// The names as the report forms write them, in UTF-8.
std::array<std::string, kAccountCount> accountNames(const Options& o, Disk& disk) {
  std::array<std::string, kAccountCount> names = exporter::readAccountNames(disk, o.configPath);
  for (std::string& name : names) {
    name = toUtf8(name);
  }
  return names;
}

std::string reportText(const Options& o, const ReportInput& in) {
  // There is no default, so a compiler that checks enum switches can point out a new Form. Text
  // leaves the switch so that the function ends in a return.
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

// Refused before anything is read, by any path to the file.
void refuseToWriteOverAnInput(const Options& o, const std::string& workingDirectory) {
  std::vector<companion::InputFile> inputs;
  for (const std::string& path : o.registerPaths) {
    inputs.push_back({path, "input file"});
  }
  if (o.budgetPath) {
    inputs.push_back({*o.budgetPath, "input file"});
  }
  // The configuration is listed even without --config, because the default file is then the one
  // read.
  inputs.push_back({exporter::configFilePath(o.configPath), "input file"});
  // The message names the input as it was given, not the output path, which may be a link to it.
  if (const auto input = companion::inputAtOutput(o.outputPath, inputs, workingDirectory)) {
    throw Failure{kExitBadInput, "will not write over the " + std::string(input->what) + " " +
                                     printable(input->path)};
  }
}

// The registers as one book, and what standard error says of their years.
std::vector<exporter::BookRegister> readBook(const Options& o, Disk& disk, std::ostream& err) {
  std::vector<exporter::BookRegister> book;
  for (const std::string& path : o.registerPaths) {
    book.push_back(exporter::readBookRegister(disk, path,
                                              companion::readOrFail(disk, path, kDataFileMaxBytes),
                                              std::nullopt, o.registerPaths.size() > 1));
  }
  // Warnings wait until every register is read, so if one cannot be read, standard error does not
  // first fill with warnings about the others.
  for (const exporter::BookRegister& r : book) {
    if (const std::string warning = r.years.warning(r.header.fileDate); !warning.empty()) {
      err << kProgramName
          << ": warning: " << (book.size() > 1 ? printable(r.path) + ": " : std::string())
          << warning << "\n";
    }
  }
  return book;
}

std::vector<BookPart> bookParts(const std::vector<exporter::BookRegister>& book) {
  const std::vector<std::vector<exporter::BookEntry>> joined = exporter::joinBook(book);
  std::vector<BookPart> parts;
  // joined[k] holds the entries of book[k]; the two are matched by position alone.
  for (std::size_t k = 0; k < book.size(); ++k) {
    // The part holds a plain pointer to a register the book owns, so the book must outlive the
    // parts. In report it is a local that lasts to the end.
    BookPart part{book[k].reg.get(), {}, {}};
    for (const exporter::BookEntry& e : joined[k]) {
      // One element goes to each list per entry, so years and counted stay the same length and
      // share an index.
      part.years.push_back(e.year);
      part.counted.push_back(e.counted);
    }
    parts.push_back(std::move(part));
  }
  return parts;
}

int report(const Options& o,
           std::ostream& out,
           std::ostream& err,
           const std::string& workingDirectory) {
  refuseToWriteOverAnInput(o, workingDirectory);
  PosixDisk disk(workingDirectory);
  const std::vector<exporter::BookRegister> book = readBook(o, disk, err);
  ReportInput in;
  for (const std::string& path : o.registerPaths) {
    // Two registers give a heading such as "A.HOM, B.HOM": base names only, without directories.
    in.registerName += (in.registerName.empty() ? "" : ", ") + asciiOnly(baseName(path));
  }
  // Filled in before the budget is parsed, because a budget line may give an account by name
  // instead of by code.
  in.names = accountNames(o, disk);
  if (o.budgetPath) {
    try {
      in.budget = parseBudget(
          companion::readOrFail(disk, *o.budgetPath, kConfigFileMaxBytes, "the budget "), in.names);
    } catch (const BudgetError& e) {
      // The error knows only its line, so the path is put in front here, as in "BUDGET.TXT:3:
      // ...".
      throw Failure{kExitBadInput,
                    printable(*o.budgetPath) + ":" + std::to_string(e.line) + ": " + e.what()};
    }
  }
  try {
    in.table = buildMonthTable(bookParts(book), o.months);
  } catch (const ErrorCondition& e) {
    throw Failure{kExitBadInput, companion::cannotRead(o.registerPath, reasonText(e))};
  }
  // The whole report is made in memory before writeOutput is called, so a failure up to this point
  // leaves an existing output file as it was.
  companion::writeOutput(o.outputPath, reportText(o, in), out, disk);
  return kExitDone;
}

}  // namespace

int runReport(const std::vector<std::string>& args,
              std::ostream& out,
              std::ostream& err,
              const std::string& workingDirectory) {
  return companion::runCommand(
      kProgramName, usageText(), parseOptions(args), out, err,
      [&](const Options& o) { return report(o, out, err, workingDirectory); });
}

}  // namespace meridux::report
