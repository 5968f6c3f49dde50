#include "tools/close/close_program.h"

#include <memory>
#include <sstream>

#include "books/bad_input.h"
#include "books/cp437_utf8.h"
#include "books/message_text.h"
#include "datafile/clearing_marks.h"
#include "datafile/data_file.h"
#include "datafile/posix_disk.h"
#include "tools/close/close_plan.h"
#include "tools/close/options.h"
#include "tools/companion/command_line.h"
#include "tools/companion/input_file.h"
#include "tools/companion/output_file.h"

namespace meridux::closing {

namespace {

using companion::Failure;
using companion::kExitBadInput;
using companion::kExitDone;

OldBooks readBooks(const Options& o, Disk& disk, Register& reg) {
  OldBooks books;
  books.fileDate = companion::loadRegister(disk, o.oldPath, reg).fileDate;
  const std::string marksPath = marksPathFor(o.oldPath);
  if (const auto bytes = companion::readIfPresent(disk, marksPath, kMarksFileMaxBytes)) {
    try {
      books.marks = placeMarks(parseMarks(*bytes), reg);
    } catch (const MarksFileError& e) {
      throw Failure{kExitBadInput,
                    printable(marksPath) + ":" + std::to_string(e.line) + ": " + e.reason};
    }
  }
  books.imported = companion::readImportRecords(disk, o.oldPath);
  return books;
}

// The new register and its side files are new files: none may be there.
void refuseExisting(const std::vector<std::string>& paths, Disk& disk) {
  for (const std::string& path : paths) {
    if (companion::readIfPresent(disk, path, kImportedFileMaxBytes)) {
      throw Failure{kExitBadInput, printable(path) + " is there already; nothing written"};
    }
  }
}

void createOrFail(Disk& disk, const std::string& path, std::string_view bytes) {
  bool created = false;
  try {
    created = disk.createNewFile(path, bytes);
  } catch (const ErrorCondition& e) {
    throw Failure{kExitBadInput, companion::cannotWrite(path, reasonText(e))};
  }
  if (!created) {
    throw Failure{kExitBadInput, printable(path) + " appeared meanwhile; not written"};
  }
}

void printDecisions(const ClosePlan& plan, const Register& old, std::ostream& out) {
  for (const Decision& d : plan.decisions) {
    out << (d.carried ? "carried: " : "closed:  ") << toUtf8(old.record(d.entry)) << " ("
        << d.reason << ")\n";
  }
}

int close(const Options& o, std::ostream& out, const std::string& workingDirectory) {
  PosixDisk disk(workingDirectory);
  auto old = std::make_unique<Register>();
  const OldBooks books = readBooks(o, disk, *old);
  ClosePlan plan;
  try {
    plan = planClose(*old, books, o.through);
  } catch (const BadInput& e) {
    throw Failure{kExitBadInput, e.messageFor(printable(o.oldPath))};
  }
  const std::string marksPath = marksPathFor(o.newPath);
  const std::string importsPath = importedFilePath(o.newPath);
  const bool anyMark = std::any_of(plan.marks.entries.begin(), plan.marks.entries.end(),
                                   [](Mark m) { return m != Mark::None; });
  std::string registerBytes;
  try {
    registerBytes = dataFileBytes(fileDateText(plan.fileDate), plan.balance, *plan.result);
  } catch (const ErrorCondition& e) {
    throw Failure{kExitBadInput, companion::cannotWrite(o.newPath, reasonText(e))};
  }
  std::ostringstream lines;
  printDecisions(plan, *old, lines);
  if (!o.dryRun) {
    refuseExisting({o.newPath, marksPath, importsPath}, disk);
    createOrFail(disk, o.newPath, registerBytes);
    if (anyMark) {
      createOrFail(disk, marksPath, marksFileBytes(plan.marks, *plan.result));
    }
    if (!plan.imported.empty()) {
      createOrFail(disk, importsPath, importedFileHeading() + importedLines(plan.imported));
    }
  }
  out << lines.str() << "closed " << plan.decisions.size() - static_cast<std::size_t>(plan.carried)
      << ", carried " << plan.carried << ": balance forward " << plan.forward.toString(2) << " on "
      << fileDateText(plan.closingDay)
      << (plan.fileDate == plan.closingDay ? "" : ", file date " + fileDateText(plan.fileDate))
      << (o.dryRun ? " (dry run: nothing written)" : "") << "\n";
  out.flush();
  return kExitDone;
}

}  // namespace

int runClose(const std::vector<std::string>& args,
             std::ostream& out,
             std::ostream& err,
             const std::string& workingDirectory) {
  return companion::runCommand(kProgramName, usageText(), parseOptions(args), out, err,
                               [&](const Options& o) { return close(o, out, workingDirectory); });
}

}  // namespace meridux::closing
