#include "datafile/commands/register_file.h"

#include <chrono>
#include <memory>
#include <utility>

#include "console/error_code.h"
#include "menus/key_chooser.h"

namespace meridux {

namespace {

constexpr std::string_view kFixedNames[] = {kMainAccountFile, kAlternateAccountFile,
                                            kEmergencyFile};

constexpr std::string_view kEnterKey = "\r";

void showProgress(Console& con, std::string_view label, int i) {
  con.locate(10, 10);
  con.printText(label);
  con.printNumber(static_cast<float>(i));
  con.endLine();
  con.present();
}

// The heading of a load or a save, and the question before either.
void askAboutDisk(Session& s, std::string_view heading) {
  Console& con = s.console;
  con.clear();
  con.printText(heading);
  con.printText("DISK");
  con.endLine();
  KeyChooser(s).confirmAreYouSure();
}

// A text that no line of the file keeps whole would fail the save part-way:
// the user is told which one before the error condition abandons the save,
// and nothing has been written.
void refuseTextsNoLineHolds(Session& s) {
  Console& con = s.console;
  int unheld = -1;
  if (!fileCanHold(s.state.systemDate)) {
    unheld = 0;
  }
  for (int i = 1; unheld < 0 && i <= s.reg.count; ++i) {
    if (!fileCanHold(s.reg.record(i))) {
      unheld = i;
    }
  }
  if (unheld < 0) {
    return;
  }
  con.printText("");
  con.endLine();
  if (unheld == 0) {
    con.printText("The system date ");
  } else {
    con.printText("Entry # ");
    con.printNumber(static_cast<float>(unheld));
  }
  con.printText("can't be saved: no line of a data file keeps it whole");
  con.endLine();
  con.printText("Nothing was written...<ENTER> to continue");
  con.endLine();
  KeyChooser(s).waitAnyKey();
  raise(ErrorCode::IllegalFunctionCall);
}

// The program never refuses a load or a save for a lock: the companion tools
// are the ones that refuse. A lock it cannot get after the wait, or at all,
// is gone without.
std::unique_ptr<RegisterLock> programLock(Session& s, const std::string& path, LockMode mode) {
  try {
    return s.disk.lockRegister(path, {mode, "meridux", kRegisterLockWait, {}});
  } catch (const RegisterBusy&) {
  } catch (const ErrorCondition&) {
  }
  return nullptr;
}

// Whether the lock held is the one of the register at path.
bool holdsLockOf(const Session& s, const std::string& path) {
  return s.registerLock && s.registerLock->name() == s.disk.registerLockName(path);
}

// The register's lock made exclusive for the save, and shared again after;
// a register that is not the loaded one is locked for the save alone.
class SaveLock {
 public:
  SaveLock(Session& s, const std::string& path) : s_(s) {
    if (holdsLockOf(s, path)) {
      upgraded_ = s.registerLock->tryExclusive();
    } else {
      own_ = programLock(s, path, LockMode::Exclusive);
    }
  }
  SaveLock(const SaveLock&) = delete;
  SaveLock& operator=(const SaveLock&) = delete;
  ~SaveLock() {
    if (upgraded_ && s_.registerLock) {
      s_.registerLock->makeShared();
    }
  }

 private:
  Session& s_;
  std::unique_ptr<RegisterLock> own_;
  bool upgraded_ = false;
};

}  // namespace

std::optional<std::string> chooseDataFile(Session& s, bool allowAbandon) {
  Console& con = s.console;
  con.printText("");
  con.endLine();
  con.printText("1> Main account  2> Alternate account  3> Emergency save!  4> Special filename");
  con.endLine();
  con.printText("");
  con.endLine();
  const std::string validKeys =
      allowAbandon ? std::string("1234") + std::string(kEnterKey) : std::string("1234");
  const int choice = KeyChooser(s).choose(validKeys, ChooserPrompt::With);
  if (choice == 5) {
    return std::nullopt;
  }
  std::string name;
  if (choice <= 3) {
    name = kFixedNames[choice - 1];
  } else {
    con.printText("");
    con.endLine();
    name = con.inputText("Special filename (8 char max) -->");
    name += kDataFileExtension;
  }
  s.state.fileName = name;
  return name;
}

void loadDataFile(Session& s) {
  Console& con = s.console;
  askAboutDisk(s, "INPUT FROM ");
  const std::string name = *chooseDataFile(s, false);

  // Read into a copy, so that a file that fails part-way changes nothing.
  // Slots above the new count keep what they held, as a load leaves them.
  // Locked before it is read, so that no tool's write comes in between; a
  // load that fails keeps the lock of the register still loaded.
  const std::string path = diskPathFor(name);
  // The register loaded again keeps the lock it has: a second lock of the
  // same process would take the holder's name off the lock file as the
  // first goes.
  const bool again = holdsLockOf(s, path);
  std::unique_ptr<RegisterLock> lock = again ? nullptr : programLock(s, path, LockMode::Shared);
  Register staged = s.reg;
  DataFileHeader header =
      readDataFile(s.disk.readFile(path, kDataFileMaxBytes), staged,
                   [&con](int i) { showProgress(con, "  Reading entry #", i); });
  s.reg = std::move(staged);
  if (!again) {
    s.registerLock = std::move(lock);
  }
  s.state.fileDate = std::move(header.fileDate);
  s.state.balance = header.balance;
  s.state.status = StatusText::FileLoaded;
}

void saveDataFile(Session& s) {
  Console& con = s.console;
  askAboutDisk(s, "SAVE ON ");
  con.clear();
  con.printText(" WILL OVERWRITE FILE ON DISK");
  con.endLine();
  con.printText(" <ENTER> TO ABORT");
  con.endLine();
  const std::optional<std::string> name = chooseDataFile(s, true);
  if (!name) {
    return;
  }
  const Register& reg = s.reg;
  con.printText("");
  con.endLine();
  con.printText("RECORDING ");
  con.printNumber(static_cast<float>(reg.count));
  con.printText(" ENTRIES");
  con.endLine();
  // A drawing of its own: with no entry to record, nothing else would send
  // it before the main menu is drawn over it.
  con.present();

  const std::string path = diskPathFor(*name);
  refuseTextsNoLineHolds(s);
  const std::string bytes = dataFileBytes(s.state.systemDate, s.state.balance, reg);
  const SaveLock saving(s, path);
  s.disk.replaceFileWhile(path, bytes, [&con, &reg] {
    for (int i = 1; i <= reg.count; ++i) {
      showProgress(con, "  Recording entry #", i);
    }
  });
  // Only a save that is complete on the disk counts as saved.
  s.state.fileDate = s.state.systemDate;
  s.state.status = StatusText::FileSaved;
}

}  // namespace meridux
