#include "tools/import/import_program.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>

#include "books/bad_input.h"
#include "books/message_text.h"
#include "books/statement/read_statement.h"
#include "console/error_code.h"
#include "datafile/data_file.h"
#include "datafile/posix_disk.h"
#include "menus/config_file.h"
#include "tools/companion/command_line.h"
#include "tools/companion/held_register.h"
#include "tools/companion/input_file.h"
#include "tools/companion/output_file.h"
#include "tools/export/config_names.h"
#include "tools/import/decision_lines.h"
#include "tools/import/entry_builder.h"
#include "tools/import/import_plan.h"
#include "tools/import/imported_file.h"
#include "tools/import/options.h"
#include "tools/import/payee_memory.h"
#include "tools/import/payee_rules.h"

namespace meridux::importer {

namespace {

using companion::Failure;
using companion::inDirectory;

// The program finds a register only under the name it would give it: the
// file's own name upper-cased, of up to eight characters, then .HOM.
void checkRegisterName(const std::string& path) {
  std::string wanted;
  try {
    wanted = diskPathFor(path);
  } catch (const ErrorCondition&) {
  }
  if (wanted != path) {
    throw Failure{kExitUsage, "the register " + printable(path) +
                                  " is not a name meridux can load: up to eight capital "
                                  "letters or digits, then .HOM"};
  }
}

std::optional<char> debitAccount(const Options& o,
                                 const std::array<std::string, kAccountCount>& names) {
  if (o.debitAccount.empty()) {
    return std::nullopt;
  }
  const auto code = accountCodeFor(o.debitAccount, names);
  if (!code) {
    throw Failure{kExitUsage, "--debit-account " + printable(o.debitAccount) +
                                  " names none of the accounts A to N"};
  }
  if (*code == 'D') {
    throw Failure{kExitUsage, "--debit-account cannot be D: the deposits take money in"};
  }
  return code;
}

// The register as it is on the disk; an empty one when there is none yet.
struct OldRegister {
  std::unique_ptr<Register> reg = std::make_unique<Register>();
  std::string bytes;
  std::string fileDate;
  bool exists = false;
};

OldRegister readRegister(const std::string& path, Disk& disk) {
  OldRegister old;
  std::optional<std::string> bytes = companion::readIfPresent(disk, path, kDataFileMaxBytes);
  if (!bytes) {
    return old;
  }
  old.exists = true;
  old.bytes = std::move(*bytes);
  old.fileDate = companion::loadRegister(old.bytes, path, *old.reg).fileDate;
  return old;
}

struct SideFile {
  std::string bytes;
  std::vector<ImportedRecord> records;
};

SideFile readImported(const std::string& path, Disk& disk) {
  SideFile side;
  std::optional<std::string> bytes = companion::readIfPresent(disk, path, kImportedFileMaxBytes);
  if (!bytes) {
    return side;
  }
  side.bytes = std::move(*bytes);
  try {
    side.records = parseImportedFile(side.bytes);
  } catch (const std::runtime_error& e) {
    throw Failure{kExitBadInput, companion::cannotRead(path, e.what())};
  }
  return side;
}

// The new register, its backup (the old register) and the side file are all
// written before any is put in place, and then the backup, the register and
// the side file in that order: a failure on the way leaves all three as they
// were. Should the process end between two of them all the same, a side file
// that recorded transactions the register lacks would keep them out for
// good, while a register whose side file is behind only lets the next import
// match them again by date and amount. The outcome lines are written once
// every file is ready, so that output that cannot be written writes nothing.
void save(const Options& o,
          const OldRegister& old,
          const SideFile& side,
          const ImportPlan& plan,
          Disk& disk,
          const std::function<void()>& ready) {
  std::vector<FileWrite> files;
  std::string registerBytes;
  if (plan.addsEntries()) {
    const std::string fileDate = old.exists ? old.fileDate : fileDateText(*plan.latestAdded);
    registerBytes = dataFileBytes(fileDate, plan.balance, *plan.result);
    if (old.exists) {
      files.push_back({backupFilePath(o.registerPath), old.bytes});
    }
    files.push_back({o.registerPath, registerBytes, !old.exists});
  }
  std::string sideBytes;
  if (!plan.newlyImported.empty()) {
    const std::string heading = side.bytes.empty() ? importedFileHeading() : std::string();
    sideBytes = side.bytes;
    if (!sideBytes.empty() && sideBytes.back() != '\n') {
      sideBytes += '\n';
    }
    sideBytes = heading + sideBytes + importedLines(plan.newlyImported);
    files.push_back({importedFilePath(o.registerPath), sideBytes});
  }
  bool placed = false;
  try {
    placed = disk.replaceFiles(files, ready);
  } catch (const FileSetError& e) {
    throw Failure{kExitBadInput, companion::cannotWrite(files[e.file()].path, reasonText(e))};
  } catch (const ErrorCondition& e) {
    throw Failure{kExitBadInput, companion::cannotWrite(o.registerPath, reasonText(e))};
  }
  if (!placed) {
    throw Failure{kExitBadInput,
                  printable(o.registerPath) + " appeared meanwhile; nothing written"};
  }
}

// The memory of the payees of the statement's money out, from the register
// and the other registers of its folder.
PayeeMemory memoryFor(const statement::Statement& s,
                      const ImportSettings& settings,
                      const Options& o,
                      const OldRegister& old,
                      const std::string& workingDirectory) {
  std::set<std::string> wanted;
  for (const statement::Transaction& t : s.transactions) {
    if (transactionDirection(t) == Direction::Out && !decidedBeforeMemory(t, settings)) {
      wanted.insert(payeeKey(upperCase(entryName(nameOf(t)))));
    }
  }
  const auto slash = o.registerPath.rfind('/');
  const std::string folder =
      slash == std::string::npos ? "." : o.registerPath.substr(0, std::max<std::size_t>(slash, 1));
  const std::string name =
      slash == std::string::npos ? o.registerPath : o.registerPath.substr(slash + 1);
  if (wanted.empty()) {
    return PayeeMemory(std::move(wanted));
  }
  PosixDisk folderDisk(inDirectory(workingDirectory, folder));
  return readPayeeMemory(folderDisk, name, *old.reg, old.exists ? old.fileDate : "",
                         std::move(wanted));
}

int run(const Options& o, std::ostream& out, Disk& disk, const std::string& workingDirectory) {
  checkRegisterName(o.registerPath);
  // Held from before the register is read until its files are in place: no
  // other import, and no save of the program, comes between.
  std::unique_ptr<RegisterLock> lock;
  if (!o.dryRun) {
    lock = companion::holdRegister(disk, o.registerPath, kProgramName);
  }
  ImportSettings settings;
  settings.accountNames = exporter::readAccountNames(disk, o.configPath);
  settings.debitAccount = debitAccount(o, settings.accountNames);
  for (const auto& [line, entry] : o.settlements) {
    settings.settlements.push_back(Settlement{line, entry});
  }
  const OldRegister old = readRegister(o.registerPath, disk);
  settings.newRegister = !old.exists;
  const SideFile side = readImported(importedFilePath(o.registerPath), disk);

  ReadOptions read;
  read.format = o.format;
  read.dateFormat = o.dateFormat;
  read.rulesPath = o.rulesPath.empty() ? "" : inDirectory(workingDirectory, o.rulesPath);
  statement::Statement s;
  ImportPlan plan;
  const std::string statementName = printable(o.statementPath);
  try {
    // The paths inDirectory gives are the process's own.
    PosixDisk processDirectory;
    s = readStatement(processDirectory, inDirectory(workingDirectory, o.statementPath), read);
    if (s.format != statement::Format::Csv && !read.rulesPath.empty()) {
      applyPayeeRules(readPayeeRules(processDirectory, read.rulesPath), s);
    }
    settings.rulesPath = read.rulesPath;
    std::optional<PayeeMemory> memory;
    if (!o.noMemory) {
      memory = memoryFor(s, settings, o, old, workingDirectory);
      settings.memory = &*memory;
    }
    plan = planImport(*old.reg, s, side.records, settings);
  } catch (const BadInput& e) {
    throw Failure{kExitBadInput, e.messageFor(statementName)};
  } catch (const ErrorCondition& e) {
    throw Failure{kExitBadInput, printable(o.registerPath) + ": " + reasonText(e)};
  } catch (const std::runtime_error& e) {
    throw Failure{kExitBadInput, statementName + ": " + e.what()};
  }
  // Written out only once the files are ready: a failed save shows only its reason.
  const std::string lines = decisionLines(plan, s);
  const auto writeOutcomes = [&] {
    out << lines << countsLine(plan, s) << (o.dryRun ? " (dry run: nothing written)" : "") << "\n";
    companion::flushOutput(out);
  };
  if (o.dryRun) {
    writeOutcomes();
  } else {
    save(o, old, side, plan, disk, writeOutcomes);
  }
  return kExitDone;
}

}  // namespace

int runImport(const std::vector<std::string>& args,
              std::ostream& out,
              std::ostream& err,
              const std::string& workingDirectory) {
  PosixDisk disk(workingDirectory);
  return runImport(args, out, err, disk, workingDirectory);
}

int runImport(const std::vector<std::string>& args,
              std::ostream& out,
              std::ostream& err,
              Disk& disk,
              const std::string& workingDirectory) {
  return companion::runCommand(
      kProgramName, usageText(), parseOptions(args), out, err,
      [&](const Options& o) { return run(o, out, disk, workingDirectory); });
}

}  // namespace meridux::importer
