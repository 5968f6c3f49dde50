/*
 * Runs the import from command line to exit status. run checks the register's name, reads
 * configuration, register, side file and statement, lets planImport decide in memory what becomes
 * of the transactions, and then has save write the files unless it is a dry run. Reading and
 * planning come before the first write, so a bad input leaves the files alone. The helpers turn
 * file and parse errors into a Failure, which runImport prints before it returns the status.
 */
#include "import/import_program.h"

#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "console/error_code.h"
#include "datafile/data_file.h"
#include "datafile/posix_disk.h"
#include "export/cp437_utf8.h"
#include "export/journal.h"
#include "import/entry_builder.h"
#include "import/import_plan.h"
#include "import/imported_file.h"
#include "import/options.h"
#include "import/read_statement.h"
#include "import/statement_error.h"
#include "import/text_convert.h"
#include "menus/config_file.h"

namespace meridux::importer {

namespace {

// A failure that ends the program with a message and nothing written.
struct Failure {
  int status;
  std::string message;
};

std::string errorText(const ErrorCondition& e) {
  return std::string(errorName(e.code()));
}

// For the statement and rules files, whose reader is not given the Disk and its working directory:
// bank.csv in /tmp/w becomes /tmp/w/bank.csv.
std::string inDirectory(const std::string& workingDirectory, const std::string& path) {
  if (path.empty() || path.front() == '/' || workingDirectory == ".") {
    return path;
  }
  return workingDirectory + "/" + path;
}

// The program finds a register only under the name it would give it: the
// file's own name upper-cased, of up to eight characters, then .HOM.
void checkRegisterName(const std::string& path) {
  // Stays empty when diskPathFor refuses the path, so the comparison below fails and gives the
  // same message.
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

std::array<std::string, kAccountCount> accountNames(const Options& o, Disk& disk) {
  const std::string path = o.configPath.value_or(std::string(kConfigFileName));
  std::string bytes;
  try {
    bytes = disk.readFile(path, kConfigFileMaxBytes);
  } catch (const ErrorCondition& e) {
    // A missing file is accepted only under the default name; one given with --config must be
    // there.
    if (!o.configPath && e.code() == ErrorCode::FileNotFound) {
      return exporter::defaultAccountNames();
    }
    throw Failure{kExitBadInput, "cannot read " + printable(path) + ": " + errorText(e)};
  }
  try {
    return parseConfigFile(std::move(bytes)).accountNames;
  } catch (const ErrorCondition& e) {
    throw Failure{kExitBadInput, "cannot read " + printable(path) + ": " + errorText(e)};
  }
}

std::optional<char> debitAccount(const Options& o,
                                 const std::array<std::string, kAccountCount>& names) {
  // Not giving the option is no error: planImport then gets no debit account.
  if (o.debitAccount.empty()) {
    return std::nullopt;
  }
  // Looked up with the configured names, so these must be read first.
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
  // The bytes as read, which save writes to the backup file unchanged.
  std::string bytes;
  std::string fileDate;
  bool exists = false;
};

OldRegister readRegister(const std::string& path, Disk& disk) {
  OldRegister old;
  try {
    old.bytes = disk.readFile(path, kConfigFileMaxBytes);
  } catch (const ErrorCondition& e) {
    // No file yet: exists stays false and the plan is made against the empty register, so save
    // creates the file instead of replacing it.
    if (e.code() == ErrorCode::FileNotFound) {
      return old;
    }
    throw Failure{kExitBadInput, "cannot read " + printable(path) + ": " + errorText(e)};
  }
  old.exists = true;
  try {
    // Kept because a register that grows is written back under its old file date.
    old.fileDate = readDataFile(old.bytes, *old.reg).fileDate;
  } catch (const ErrorCondition& e) {
    throw Failure{kExitBadInput, "cannot load " + printable(path) + ": " + errorText(e)};
  }
  return old;
}

struct SideFile {
  // Kept beside the parsed records so that save appends to the file's own text instead of writing
  // the old records anew.
  std::string bytes;
  std::vector<ImportedRecord> records;
};

SideFile readImported(const std::string& path, Disk& disk) {
  SideFile side;
  try {
    side.bytes = disk.readFile(path, kConfigFileMaxBytes);
  } catch (const ErrorCondition& e) {
    // A first import finds no side file; both members stay empty, and save then starts the file
    // with the heading.
    if (e.code() == ErrorCode::FileNotFound) {
      return side;
    }
    throw Failure{kExitBadInput, "cannot read " + printable(path) + ": " + errorText(e)};
  }
  try {
    side.records = parseImportedFile(side.bytes);
  } catch (const std::runtime_error& e) {
    throw Failure{kExitBadInput, "cannot read " + printable(path) + ": " + e.what()};
  }
  return side;
}

std::string transactionText(const statement::Transaction& t) {
  std::string text = t.date + " " + t.amount;
  if (!t.payee.empty()) {
    text += " " + printable(t.payee);
  }
  return text;
}

void printOutcomes(const ImportPlan& plan, const statement::Statement& s, std::ostream& out) {
  for (const TransactionOutcome& o : plan.outcomes) {
    // The outcome holds an index, so s must be the statement the plan was made from.
    const statement::Transaction& t = s.transactions[o.transaction];
    switch (o.outcome) {
      case Outcome::Added:
        out << "added:    " << exporter::toUtf8(o.record) << "\n";
        break;
      case Outcome::Matched:
        out << "matched:  " << transactionText(t) << " = " << exporter::toUtf8(o.record) << "\n";
        break;
      case Outcome::ImportedBefore:
        out << "matched:  " << transactionText(t) << " (imported before)\n";
        break;
      case Outcome::Reported:
        out << "reported: " << transactionText(t) << ": check " << printable(t.checkNumber)
            << " is in the register with another amount, not added: " << exporter::toUtf8(o.record)
            << "\n";
        break;
    }
  }
}

void write(Disk& disk, const std::string& path, std::string_view bytes) {
  try {
    disk.replaceFile(path, bytes);
  } catch (const ErrorCondition& e) {
    throw Failure{kExitBadInput, "cannot write " + printable(path) + ": " + errorText(e)};
  }
}

// The register first, then the side file: a side file that recorded
// transactions the register lacks would keep them out for good, while a
// register whose side file is behind only lets the next import match them
// again by date and amount.
void save(const Options& o,
          const OldRegister& old,
          const SideFile& side,
          const ImportPlan& plan,
          Disk& disk) {
  // When nothing is added, the register and its backup are left untouched, though the side file
  // may still grow.
  if (plan.added > 0) {
    // A new register is dated by its latest added transaction, which must be set whenever added is
    // above 0.
    const std::string fileDate = old.exists ? old.fileDate : fileDateText(*plan.latestAdded);
    const std::string bytes = dataFileBytes(fileDate, plan.balance, *plan.result);
    if (old.exists) {
      // The backup comes first: if writing it fails, the register has not been touched. It holds
      // the state before this import.
      write(disk, backupFilePath(o.registerPath), old.bytes);
      write(disk, o.registerPath, bytes);
    } else {
      bool created = false;
      try {
        // Unlike write, this must not replace: a false result means a file took the name since
        // readRegister found none, and the import stops.
        created = disk.createNewFile(o.registerPath, bytes);
      } catch (const ErrorCondition& e) {
        throw Failure{kExitBadInput,
                      "cannot write " + printable(o.registerPath) + ": " + errorText(e)};
      }
      if (!created) {
        throw Failure{kExitBadInput,
                      printable(o.registerPath) + " appeared meanwhile; nothing written"};
      }
    }
  }
  if (!plan.newlyImported.empty()) {
    const std::string heading = side.bytes.empty() ? importedFileHeading() : std::string();
    std::string bytes = side.bytes;
    // Without a final line end the first new record would run on from the last old one.
    if (!bytes.empty() && bytes.back() != '\n') {
      bytes += '\n';
    }
    write(disk, importedFilePath(o.registerPath),
          heading + bytes + importedLines(plan.newlyImported));
  }
}

int run(const Options& o, std::ostream& out, const std::string& workingDirectory) {
  // Comes first, so that a name the program could not load is refused before any file is opened.
  checkRegisterName(o.registerPath);
  PosixDisk disk(workingDirectory);
  ImportSettings settings;
  settings.accountNames = accountNames(o, disk);
  settings.debitAccount = debitAccount(o, settings.accountNames);
  const OldRegister old = readRegister(o.registerPath, disk);
  const SideFile side = readImported(importedFilePath(o.registerPath), disk);

  ReadOptions read;
  read.format = o.format;
  read.dateFormat = o.dateFormat;
  read.rulesPath = o.rulesPath.empty() ? "" : inDirectory(workingDirectory, o.rulesPath);
  statement::Statement s;
  ImportPlan plan;
  const std::string statementName = printable(o.statementPath);
  // Handlers are tried in order, so the general runtime_error stands last; placed earlier it would
  // catch errors derived from it and lose their detail.
  try {
    s = readStatement(inDirectory(workingDirectory, o.statementPath), read);
    plan = planImport(*old.reg, s, side.records, settings);
  } catch (const statement::StatementError& e) {
    const std::string line = e.line() > 0 ? " line " + std::to_string(e.line()) : "";
    throw Failure{kExitBadInput, statementName + line + ": " + e.what()};
  } catch (const ErrorCondition& e) {
    throw Failure{kExitBadInput, printable(o.registerPath) + ": " + errorText(e)};
  } catch (const std::runtime_error& e) {
    throw Failure{kExitBadInput, statementName + ": " + e.what()};
  }
  // Written out only once the files are: a failed save shows only its reason.
  std::ostringstream lines;
  printOutcomes(plan, s, lines);
  // A dry run has by now read and planned everything, so its lines and counts come from the same
  // plan that save would write.
  if (!o.dryRun) {
    save(o, old, side, plan, disk);
  }
  out << lines.str() << "added " << plan.added << ", matched " << plan.matched << ", reported "
      << plan.reported << (o.dryRun ? " (dry run: nothing written)" : "") << "\n";
  out.flush();
  return kExitDone;
}

}  // namespace

int runImport(const std::vector<std::string>& args,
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
  try {
    return run(o, out, workingDirectory);
  } catch (const Failure& f) {
    err << prefix << f.message << "\n";
    // Some usage errors show only after parsing, such as a bad register name, and get the same
    // hint as those of parseOptions.
    if (f.status == kExitUsage) {
      err << "Try '" << kProgramName << " --help' for more information.\n";
    }
    return f.status;
  }
}

}  // namespace meridux::importer
