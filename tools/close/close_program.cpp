/*
 * Closes an old register into a new one: it reads the old books, has planClose decide what is
 * closed, turns the plan into the bytes of up to three new files and puts them in place together.
 * Reading, planning and laying out the register all come before the first write, so a failure
 * there leaves the directory as it was. Errors leave close() as a Failure that carries the exit
 * status and the message.
 */
#include "tools/close/close_program.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <vector>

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
  // The register is loaded first because reg is filled here and the marks are then read against
  // its entries.
  books.fileDate = companion::loadRegister(disk, o.oldPath, reg).fileDate;
  books.marks = companion::readRegisterMarks(disk, o.oldPath, reg).marks;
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

// The new files, put in place together or none of them, never over a file
// that is there; ready runs once all are written and before any is placed.
void createAllOrFail(Disk& disk,
                     const std::vector<FileWrite>& files,
                     const std::function<void()>& ready) {
  bool created = false;
  try {
    created = disk.replaceFiles(files, ready);
  } catch (const FileSetError& e) {
    // A FileSetError knows which file failed, so the message can name it; for other errors the
    // first file stands for the set, which is why files must not be empty and the register goes
    // first.
    throw Failure{kExitBadInput, companion::cannotWrite(files[e.file()].path, reasonText(e))};
  } catch (const ErrorCondition& e) {
    throw Failure{kExitBadInput, companion::cannotWrite(files.front().path, reasonText(e))};
  }
  if (!created) {
    throw Failure{kExitBadInput,
                  printable(files.front().path) + " appeared meanwhile; not written"};
  }
}

void printDecisions(const ClosePlan& plan, const Register& old, std::ostream& out) {
  for (const Decision& d : plan.decisions) {
    // Decisions hold entry numbers of the old register, so the text comes from old and not from
    // the plan's result. Both labels are nine characters wide, which keeps the records aligned.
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
  // When no entry in the new register has a mark, no marks file is written at all.
  const bool anyMark = std::any_of(plan.marks.entries.begin(), plan.marks.entries.end(),
                                   [](Mark m) { return m != Mark::None; });
  std::string registerBytes;
  // Done ahead of the dry-run return, so a dry run also reports a register that cannot be laid
  // out.
  try {
    registerBytes = dataFileBytes(fileDateText(plan.fileDate), plan.balance, *plan.result);
  } catch (const ErrorCondition& e) {
    throw Failure{kExitBadInput, companion::cannotWrite(o.newPath, reasonText(e))};
  }
  std::ostringstream lines;
  printDecisions(plan, *old, lines);
  // Each decision is for one old entry, so the closed ones are those not carried; the balance
  // forward is not counted. With 366 entries and 29 carried this prints "closed 337, carried 29".
  lines << "closed " << plan.decisions.size() - static_cast<std::size_t>(plan.carried)
        << ", carried " << plan.carried << ": balance forward " << plan.forward.toString(2)
        << " on " << fileDateText(plan.closingDay)
        << (plan.fileDate == plan.closingDay ? "" : ", file date " + fileDateText(plan.fileDate))
        << (o.dryRun ? " (dry run: nothing written)" : "") << "\n";
  // Written out once the files are ready: output that cannot be written
  // writes nothing.
  const auto writeLines = [&] {
    out << lines.str();
    companion::flushOutput(out);
  };
  // A dry run returns before refuseExisting, so it reports the plan even if the new names are
  // taken.
  if (o.dryRun) {
    writeLines();
    return kExitDone;
  }
  // All three names are checked, even when the plan has no marks or import records: a side file
  // left under the new name would otherwise be read as belonging to the new register.
  refuseExisting({o.newPath, marksPath, importsPath}, disk);
  const std::string marksBytes = anyMark ? marksFileBytes(plan.marks, *plan.result) : "";
  const std::string importsBytes =
      plan.imported.empty() ? "" : importedFileHeading() + importedLines(plan.imported);
  std::vector<FileWrite> files = {{o.newPath, registerBytes, true}};
  if (anyMark) {
    files.push_back({marksPath, marksBytes, true});
  }
  if (!plan.imported.empty()) {
    files.push_back({importsPath, importsBytes, true});
  }
  // The lines go out through the ready callback, after the files are written but before they are
  // placed, so a failing output stream still stops the close.
  createAllOrFail(disk, files, writeLines);
  return kExitDone;
}

}  // namespace

// The lambda holds references to out and workingDirectory, so it may be used only during this
// call.
int runClose(const std::vector<std::string>& args,
             std::ostream& out,
             std::ostream& err,
             const std::string& workingDirectory) {
  return companion::runCommand(kProgramName, usageText(), parseOptions(args), out, err,
                               [&](const Options& o) { return close(o, out, workingDirectory); });
}

}  // namespace meridux::closing
