/*
 * Moves chosen money-out entries of a register file to another account, and optionally another
 * subaccount. run resolves the target account, loads the register and its marks, lets found pick
 * the entries, and applies the changes to a copy. The register, its backup and, where needed, its
 * marks are then replaced as one set. Problems met on the way are thrown as Failure with an exit
 * status and a message, before any file is replaced. A dry run takes the same path but only prints
 * the change lines.
 */
#include "tools/assign/assign_program.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "books/bad_input.h"
#include "books/cp437_utf8.h"
#include "books/message_text.h"
#include "books/statement/csv_regex.h"
#include "books/text_convert.h"
#include "datafile/clearing_marks.h"
#include "datafile/data_file.h"
#include "datafile/posix_disk.h"
#include "register/entry_record.h"
#include "tools/assign/options.h"
#include "tools/companion/held_register.h"
#include "tools/companion/input_file.h"
#include "tools/companion/output_file.h"
#include "tools/export/config_names.h"
#include "tools/import/entry_builder.h"
#include "tools/import/imported_file.h"
#include "tools/import/payee_memory.h"

namespace meridux::assign {

namespace {

using companion::Failure;
using companion::kExitBadInput;
using companion::kExitDone;
using companion::kExitUsage;

constexpr std::size_t kAccountColumn = 37;     // column 38, counted from 0
constexpr std::size_t kSubaccountColumn = 38;  // column 39

using importer::isMoneyOut;
using importer::nameColumn;

// Without a subaccount, each entry keeps the one it has: with account B alone, F* becomes B*.
struct Target {
  char account = 0;
  std::optional<char> subaccount;
};

Target targetOf(const Options& o, const std::array<std::string, kAccountCount>& names) {
  const auto code = importer::accountCodeFor(o.account, names);
  if (!code) {
    throw Failure{kExitUsage,
                  "--account " + printable(o.account) + " names none of the accounts A to N"};
  }
  if (*code == 'D') {
    throw Failure{kExitUsage, "--account cannot be D: the deposits take money in"};
  }
  Target t{*code, std::nullopt};
  if (o.subaccount) {
    t.subaccount = upperCase(*o.subaccount)[0];
  }
  return t;
}

// The entries every way of finding them given holds for, 1 to count.
std::vector<int> found(const Options& o, const Register& reg) {
  // A pattern that does not compile is reported as a usage error before any entry is looked at. An
  // empty option leaves the pattern unset, and the loop below then skips that test.
  std::optional<statement::csv::RulesRegex> pattern;
  if (!o.namePattern.empty()) {
    try {
      pattern.emplace(o.namePattern);
    } catch (const BadInput& e) {
      throw Failure{kExitUsage, "--name " + printable(o.namePattern) + ": " + e.what()};
    }
  }
  // The payee asked for is reduced to a key by payeeKey, as each entry's name column is in the
  // loop, so the two are compared as keys and not as typed text.
  const std::string payee =
      o.payee.empty() ? std::string() : importer::payeeKey(upperCase(importer::entryName(o.payee)));
  // An empty key means "no payee filter" further down, so a payee that reduces to nothing has to
  // be refused here; otherwise it would select entries of every payee.
  if (!o.payee.empty() && payee.empty()) {
    throw Failure{kExitUsage,
                  "--payee " + printable(o.payee) + " is no payee: only numbers and punctuation"};
  }
  // Entries named by position are checked before the scan because the loop passes over unsuitable
  // ones silently. Here a position beyond the count, or an entry that is not money out, stops the
  // whole run.
  for (const int n : o.positions) {
    if (n > reg.count) {
      throw Failure{kExitBadInput, "there is no entry " + std::to_string(n) +
                                       ": the register has " + std::to_string(reg.count)};
    }
    if (!isMoneyOut(recordAccount(reg.record(n)))) {
      throw Failure{kExitBadInput, "entry " + std::to_string(n) + " is in account " +
                                       std::string(1, recordAccount(reg.record(n))) +
                                       ", not money out: its account stays"};
    }
  }
  std::vector<int> out;
  for (int n = 1; n <= reg.count; ++n) {
    const EntryRecord& r = reg.record(n);
    if (!isMoneyOut(recordAccount(r))) {
      continue;
    }
    if (!o.positions.empty() &&
        std::find(o.positions.begin(), o.positions.end(), n) == o.positions.end()) {
      continue;
    }
    if (!payee.empty() && importer::payeeKey(nameColumn(r)) != payee) {
      continue;
    }
    // The name is converted to UTF-8 for matching, while the payee test above works on the column
    // as stored.
    if (pattern && !pattern->matches(toUtf8(nameColumn(r)))) {
      continue;
    }
    if (o.dates) {
      const int day = monthDayKey(r);
      // A range whose start is later than its end runs over the new year. From 12-15 to 01-10, an
      // entry of 12-20 passes the first half of the test and one of 01-05 the second, while 06-14
      // passes neither.
      const bool within = o.dates->from <= o.dates->to ? day >= o.dates->from && day <= o.dates->to
                                                       : day >= o.dates->from || day <= o.dates->to;
      // The key for an unreadable date is ruled out by name, since its value might otherwise fall
      // within a range, above all one that wraps.
      if (day == kNotMonthDay || !within) {
        continue;
      }
    }
    out.push_back(n);
  }
  return out;
}

std::string whatWasAsked(const Options& o) {
  std::vector<std::string> parts;
  if (!o.payee.empty()) {
    parts.push_back("--payee " + printable(o.payee));
  }
  if (!o.namePattern.empty()) {
    parts.push_back("--name " + printable(o.namePattern));
  }
  if (o.dates) {
    parts.push_back("--dates");
  }
  if (!o.positions.empty()) {
    parts.push_back("the entries named by @");
  }
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // Commas separate the parts except before the last, which gets "and": three parts read "a, b
    // and c", two read "a and b".
    text += (i > 0 ? (i + 1 == parts.size() ? " and " : ", ") : "") + parts[i];
  }
  return text;
}

// "entry 12  06-14  SHELL OIL 57442            41.50  F* -> B*".
std::string changeLine(int n, const EntryRecord& before, const EntryRecord& after) {
  std::string name = toUtf8(nameColumn(before));
  // The size is compared first because the subtraction is unsigned: a name of 30 bytes would
  // otherwise ask for an enormous padding. Longer names are kept whole, not cut.
  name.append(name.size() < 25 ? 25 - name.size() : 0, ' ');
  std::string amount(
      trimmed(std::string_view(before).substr(std::min<std::size_t>(40, before.size()))));
  amount.insert(0, amount.size() < 9 ? 9 - amount.size() : 0, ' ');
  std::string number = std::to_string(n);
  number.append(number.size() < 3 ? 3 - number.size() : 0, ' ');
  return "entry " + number + "  " + before.substr(0, 5) + "  " + name + " " + amount + "  " +
         before.substr(kAccountColumn, 2) + " -> " + after.substr(kAccountColumn, 2);
}

// The register, its backup and its marks, put in place together or not at
// all; the lines that say what changed are written once every file is ready,
// so that output that cannot be written writes nothing.
void writeRegisterFiles(Disk& disk,
                        const std::string& registerPath,
                        const std::string& oldBytes,
                        const std::string& newBytes,
                        const std::string& marksPath,
                        const std::optional<std::string>& marksBytes,
                        const std::function<void()>& ready) {
  // The backup receives the bytes exactly as they were read, not a register written out again. The
  // order of this list matters below, where the index in a FileSetError picks the path to report.
  std::vector<FileWrite> files = {{importer::backupFilePath(registerPath), oldBytes},
                                  {registerPath, newBytes}};
  if (marksBytes) {
    files.push_back({marksPath, *marksBytes});
  }
  try {
    disk.replaceFiles(files, ready);
  } catch (const FileSetError& e) {
    throw Failure{kExitBadInput, companion::cannotWrite(files[e.file()].path, reasonText(e))};
  } catch (const ErrorCondition& e) {
    throw Failure{kExitBadInput, companion::cannotWrite(registerPath, reasonText(e))};
  }
}

int run(const Options& o, std::ostream& out, const std::string& workingDirectory) {
  PosixDisk disk(workingDirectory);
  // Held from before the register is read until its files are in place.
  std::unique_ptr<RegisterLock> lock;
  // A dry run replaces no file, so it does not take the lock.
  if (!o.dryRun) {
    lock = companion::holdRegister(disk, o.registerPath, kProgramName);
  }
  const Target target = targetOf(o, exporter::readAccountNames(disk, o.configPath));
  const std::string oldBytes = companion::readOrFail(disk, o.registerPath, kDataFileMaxBytes);
  auto reg = std::make_unique<Register>();
  const DataFileHeader header = companion::loadRegister(oldBytes, o.registerPath, *reg);

  const std::string marksPath = marksPathFor(o.registerPath);
  companion::RegisterMarks read = companion::readRegisterMarks(disk, o.registerPath, *reg);
  const std::optional<std::string> marksBefore = std::move(read.bytes);
  MarksOnRegister marks = std::move(read.marks);

  const std::vector<int> entries = found(o, *reg);
  if (entries.empty()) {
    throw Failure{kExitBadInput, whatWasAsked(o) + " finds no entry of money out in " +
                                     printable(o.registerPath) + "; nothing written"};
  }
  // Changes go into a copy, so reg still holds the old records for the comparison and for the
  // "before" side of each change line.
  auto changed = std::make_unique<Register>(*reg);
  std::string lines;
  int count = 0;
  for (const int n : entries) {
    EntryRecord r = reg->record(n);
    r[kAccountColumn] = target.account;
    if (target.subaccount) {
      r[kSubaccountColumn] = *target.subaccount;
    }
    // An entry already in the target is neither listed nor counted: of five found with two already
    // there, the last line says 3 entries changed.
    if (r == reg->record(n)) {
      continue;
    }
    // One record that cannot be stored abandons the run, including the changes already made to the
    // copy, as nothing has been written yet.
    if (!fileCanHold(r)) {
      throw Failure{kExitBadInput, "entry " + std::to_string(n) +
                                       " would be a record the register file cannot hold"};
    }
    lines += changeLine(n, reg->record(n), r) + "\n";
    changed->setRecord(n, std::move(r));
    ++count;
  }
  const std::string into = std::string(1, target.account) +
                           (target.subaccount ? std::string(1, *target.subaccount) : "");
  if (count == 0) {
    out << "nothing to change: the " << entries.size()
        << (entries.size() == 1 ? " entry found is" : " entries found are") << " in " << into
        << " already\n";
    return kExitDone;
  }
  lines += "changed " + std::to_string(count) + (count == 1 ? " entry" : " entries") + " to " +
           into + (o.dryRun ? " (dry run: nothing written)" : "") + "\n";
  // Flushing inside the callback brings an output error to light while the files can still be left
  // alone. A dry run calls this directly.
  const auto writeLines = [&] {
    out << lines;
    companion::flushOutput(out);
  };
  if (o.dryRun) {
    writeLines();
  } else {
    const std::string newBytes = dataFileBytes(header.fileDate, header.balance, *changed);
    // The marks stay with their entries: the file names each by its new text.
    std::optional<std::string> marksBytes;
    if (marksBefore) {
      // Entries are changed in place and never reordered, so marks read against the old register
      // still fit the copy. If the text comes out the same, as when no marked entry changed, the
      // marks file is left out of the set.
      marksBytes = marksFileBytes(marks, *changed);
      if (*marksBytes == *marksBefore) {
        marksBytes.reset();
      }
    }
    writeRegisterFiles(disk, o.registerPath, oldBytes, newBytes, marksPath, marksBytes, writeLines);
  }
  return kExitDone;
}

}  // namespace

int runAssign(const std::vector<std::string>& args,
              std::ostream& out,
              std::ostream& err,
              const std::string& workingDirectory) {
  return companion::runCommand(kProgramName, usageText(), parseOptions(args), out, err,
                               [&](const Options& o) { return run(o, out, workingDirectory); });
}

}  // namespace meridux::assign
