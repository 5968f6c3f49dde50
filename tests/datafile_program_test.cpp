// Load, save and the directory listing through the main menu, headless: the
// bytes on disk, the menu's status block afterwards and the error trap.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "datafile/commands/register_file.h"
#include "datafile/register_lock.h"
#include "register/entry_record.h"
#include "tests/support/program_harness.h"

namespace meridux::testing {
namespace {

// This prompt doubles as the sign that the main menu is back: it is compared with the whole of row
// 19, so a key echoed after it or a message in its place fails the check.
const std::string kMenuChoice = "Your choice? -->";

// The worked example record and a second one.
const std::string kGrocery = "01-05  101 GROCERY MART              A* 25.00";
const std::string kPaycheck = "01-06    7 PAYCHECK                  D* 500.00";

// GoogleTest builds a new fixture for each test, so h starts with its own session, screen and
// folder. A test that wants a second run makes another harness and copies the file across, which
// leaves the bytes on disk as the only link between the two.
class DataFileProgramTest : public ::testing::Test {
 protected:
  DataFileProgramTest() { h.prepareSession(); }

  std::string line(int row) const { return h.io.line(row); }
  std::string dump() const { return h.io.dump(); }
  bool atMainMenu() const { return line(19) == kMenuChoice; }
  std::string fileLine() const { return line(5); }
  std::string statusLine() const { return line(7); }

  ProgramHarness h;
};

TEST_F(DataFileProgramTest, TheSevenLineExampleByteForByte) {
  // The two last numbers are set apart from the entries: the grocery check is 101 but 102 is
  // stored, so the file must take the number from the register and not from its records.
  h.session.state.balance = 1234.56f;
  h.session.reg.lastCheckNumber = 102.0f;
  h.session.reg.lastDepositNumber = 7.0f;
  h.addEntries({kGrocery, kPaycheck});
  // The keys are the menu item, the confirmation and the file choice: c saves and b loads; then 1
  // stands for MAINACCT.HOM, 2 for ALTACCT.HOM, 3 for EMERG.HOM and 4 asks for a name.
  ASSERT_TRUE(h.runMenu("cY1"));
  // A true result from runMenu does not prove that the menu is back, since it is also true when
  // the keys run out at an inner prompt, as in the missing file test. Row 19 settles it.
  ASSERT_TRUE(atMainMenu()) << dump();
  // The order is date, balance, last check number, last deposit number, entry count, then one line
  // for each entry. A number has a blank on both sides, an entry is written as it stands, and
  // every line ends in CR LF.
  EXPECT_EQ(h.dir.read("MAINACCT.HOM"),
            "01-15-1990\r\n"
            " 1234.56 \r\n"
            " 102 \r\n"
            " 7 \r\n"
            " 2 \r\n"
            "01-05  101 GROCERY MART              A* 25.00\r\n"
            "01-06    7 PAYCHECK                  D* 500.00\r\n");
  EXPECT_EQ(h.dir.names(), std::vector<std::string>{"MAINACCT.HOM"});
  EXPECT_EQ(line(3), "System Date: 01-15-1990         File Date: 01-15-1990");
  EXPECT_EQ(fileLine(), " Current file in memory is [MAINACCT.HOM]    2  items in this file");
  EXPECT_EQ(statusLine(), "Status of current data in memory:  FILE SAVED");

  // Loaded into another run, it is the same register.
  ProgramHarness other;
  other.prepareSession();
  other.dir.write("MAINACCT.HOM", h.dir.read("MAINACCT.HOM"));
  ASSERT_TRUE(other.runMenu("bY1"));
  ASSERT_EQ(other.io.line(19), kMenuChoice) << other.io.dump();
  EXPECT_EQ(other.io.line(3), "System Date: 01-15-1990         File Date: 01-15-1990");
  EXPECT_EQ(other.io.line(5), " Current file in memory is [MAINACCT.HOM]    2  items in this file");
  EXPECT_EQ(other.io.line(7), "Status of current data in memory:  FILE LOADED");
  EXPECT_EQ(other.io.line(9), "Checkbook balance $  1,234.56   (Updates with E> SUMMARY function)");
  EXPECT_EQ(other.session.reg.record(1), kGrocery);
  EXPECT_EQ(other.session.reg.record(2), kPaycheck);
  // The next free index is one past the count: two entries give 3, and the empty register further
  // down gives 1.
  EXPECT_EQ(other.session.reg.nextIndex, 3);
  EXPECT_EQ(other.session.reg.lastCheckNumber, 102.0f);
  EXPECT_EQ(other.session.reg.lastDepositNumber, 7.0f);
}

TEST_F(DataFileProgramTest, ANegativeBalanceAndTheEmptyRegister) {
  // A minus sign takes the place of the leading blank, so the line is "-20.75 " where a positive
  // balance would begin with a space.
  h.session.state.balance = -20.75f;
  ASSERT_TRUE(h.runMenu("cY2"));
  EXPECT_EQ(h.dir.read("ALTACCT.HOM"), "01-15-1990\r\n-20.75 \r\n 0 \r\n 0 \r\n 0 \r\n");

  // The save's own screen, before the menu is drawn over it.
  ProgramHarness watch;
  watch.prepareSession();
  // The save is called directly here, so the script has no c: that key belongs to the menu, and
  // the save itself reads the confirmation first.
  watch.io.keys.type("Y2");
  saveDataFile(watch.session);
  EXPECT_EQ(watch.io.line(8), "RECORDING  0  ENTRIES");
  EXPECT_EQ(watch.io.dump().find("Recording entry #"), std::string::npos);

  ProgramHarness other;
  other.prepareSession();
  // The old entry must be gone after the load; without it a load that left the register alone
  // would also show a count of 0.
  other.addEntries({"OLD"});
  other.dir.write("ALTACCT.HOM", h.dir.read("ALTACCT.HOM"));
  ASSERT_TRUE(other.runMenu("bY2"));
  EXPECT_EQ(other.session.reg.count, 0);
  EXPECT_EQ(other.session.reg.nextIndex, 1);
  EXPECT_EQ(other.session.state.balance, -20.75f);
  EXPECT_EQ(other.io.line(5), " Current file in memory is [ALTACCT.HOM]    0  items in this file");
  EXPECT_EQ(other.io.line(7), "Status of current data in memory:  FILE LOADED");
}

// The register loaded again is still held in the program's name, so that a
// companion tool is told at once who holds it.
TEST_F(DataFileProgramTest, ARegisterLoadedAgainIsStillHeldInTheProgramsName) {
  ASSERT_TRUE(h.runMenu("cY1"));
  ASSERT_TRUE(h.runMenu("bY1"));
  ASSERT_TRUE(h.runMenu("bY1"));
  try {
    // With a wait of zero milliseconds the request is answered at once by RegisterBusy instead of
    // holding up the test.
    takeRegisterLock((h.dir.path() / "MAINACCT.HOM").string(),
                     {LockMode::Exclusive, "meridux-import", std::chrono::milliseconds(0), {}});
    ADD_FAILURE() << "the loaded register was not held";
  } catch (const RegisterBusy& busy) {
    // The holder must be the program and not the "meridux-import" of this request. The harness
    // runs the program inside the test, so the process number is the test's own.
    EXPECT_EQ(busy.holder.program, "meridux");
    EXPECT_EQ(busy.holder.pid, ::getpid());
  }
}

TEST_F(DataFileProgramTest, ATypedNameIsShownAsTypedAndSavedInCapitals) {
  h.addEntries({kGrocery});
  // The extension is added to the typed name. The menu keeps the typed letters, june.HOM, while
  // the file on disk is JUNE.HOM, which is why "June" finds it again below.
  ASSERT_TRUE(h.runMenu("cY4june{Enter}"));
  ASSERT_TRUE(atMainMenu()) << dump();
  EXPECT_EQ(h.dir.names(), std::vector<std::string>{"JUNE.HOM"});
  EXPECT_EQ(fileLine(), " Current file in memory is [june.HOM]    1  items in this file");
  EXPECT_EQ(statusLine(), "Status of current data in memory:  FILE SAVED");

  ProgramHarness other;
  other.prepareSession();
  other.dir.write("JUNE.HOM", h.dir.read("JUNE.HOM"));
  ASSERT_TRUE(other.runMenu("bY4June{Enter}"));
  EXPECT_EQ(other.session.reg.record(1), kGrocery);
  EXPECT_EQ(other.io.line(5), " Current file in memory is [June.HOM]    1  items in this file");
}

TEST_F(DataFileProgramTest, BadNamesWriteNothingAndSayNothing) {
  h.addEntries({kGrocery});
  h.session.state.status = StatusText::NewData;
  // In turn: an extension typed by hand, which gets a second one; no name at all; eleven
  // characters where eight are the limit; a wildcard; and a drive prefix.
  const std::pair<const char*, const char*> cases[] = {
      {"cY4JUNE.HOM{Enter}", "JUNE.HOM.HOM"},       {"cY4{Enter}", ".HOM"},
      {"cY4toolongname{Enter}", "toolongname.HOM"}, {"cY4a*{Enter}", "a*.HOM"},
      {"cY4A:JUNE{Enter}", "A:JUNE.HOM"},
  };
  for (const auto& [keys, shown] : cases) {
    SCOPED_TRACE(keys);
    ASSERT_TRUE(h.runMenu(keys));
    ASSERT_TRUE(atMainMenu()) << dump();
    EXPECT_EQ(line(20), "");  // no message
    // The name in memory changes to the refused one although nothing was written; the status stays
    // NEW DATA, so the entries still count as unsaved.
    EXPECT_EQ(fileLine(),
              std::string(" Current file in memory is [") + shown + "]    1  items in this file");
    EXPECT_EQ(statusLine(), "Status of current data in memory:  NEW DATA");
    EXPECT_TRUE(h.dir.names().empty());
  }
}

TEST_F(DataFileProgramTest, EnterAtTheSavesFileChoiceAbandonsIt) {
  h.session.state.fileName = "OLD.HOM";
  h.session.state.status = StatusText::NewData;
  h.addEntries({kGrocery});
  // Enter here goes straight back to the menu and leaves name and status alone, unlike the load's
  // file choice in the next test, where the same key is answered as a wrong one.
  ASSERT_TRUE(h.runMenu("cY{Enter}"));
  ASSERT_TRUE(atMainMenu()) << dump();
  EXPECT_TRUE(h.dir.names().empty());
  EXPECT_EQ(fileLine(), " Current file in memory is [OLD.HOM]    1  items in this file");
  EXPECT_EQ(statusLine(), "Status of current data in memory:  NEW DATA");
}

TEST_F(DataFileProgramTest, EnterAtTheLoadsFileChoiceIsAWrongKey) {
  ASSERT_TRUE(h.runMenu("bY{Enter}"));
  EXPECT_EQ(line(8), "Your choice? -->WHAT!!?   Try a key corresponding to a menu item!");
  EXPECT_EQ(h.io.cursorRow(), 8);
  // The message ends in column 65, 16 characters of prompt and 49 of text, and the cursor waits in
  // column 68 after two more columns.
  EXPECT_EQ(h.io.cursorColumn(), 68);
}

TEST_F(DataFileProgramTest, AMissingFileIsToldAndTheOldRegisterStays) {
  h.session.state.fileName = "OLD.HOM";
  h.session.state.status = StatusText::NewData;
  h.addEntries({kGrocery});
  // The script ends at the error prompt, so the screen can be checked while the program waits
  // there. The second run adds the Enter that leads back to the menu.
  ASSERT_TRUE(h.runMenu("bY1"));
  EXPECT_EQ(line(8), "Your choice? -->1");
  EXPECT_EQ(line(9), "Data file not found...<ENTER> to continue");
  EXPECT_EQ(line(10), "?");
  EXPECT_EQ(h.io.cursorRow(), 10);
  EXPECT_EQ(h.io.cursorColumn(), 3);

  ProgramHarness again;
  again.prepareSession();
  again.session.state.status = StatusText::NewData;
  again.addEntries({kGrocery});
  ASSERT_TRUE(again.runMenu("bY1{Enter}"));
  ASSERT_EQ(again.io.line(19), kMenuChoice) << again.io.dump();
  // The file name is already the one that was not found, while the entry and its NEW DATA status
  // are still those from before the load.
  EXPECT_EQ(again.io.line(5), " Current file in memory is [MAINACCT.HOM]    1  items in this file");
  EXPECT_EQ(again.io.line(7), "Status of current data in memory:  NEW DATA");
  EXPECT_EQ(again.session.reg.record(1), kGrocery);
}

TEST_F(DataFileProgramTest, OnlyCountEntriesAreReadAndTheLastLineNeedsNoLineEnd) {
  const std::string head = "01-02-1990\r\n 0 \r\n 0 \r\n 0 \r\n 2 \r\n";
  const std::string files[] = {
      head + kGrocery + "\r\n" + kPaycheck + "\r\n",
      head + kGrocery + "\r\n" + kPaycheck,                                 // no line end
      head + kGrocery + "\r\n" + kPaycheck + "\r\nEXTRA 1\r\nEXTRA 2\r\n",  // more lines
  };
  for (const std::string& bytes : files) {
    ProgramHarness run;
    run.prepareSession();
    // A marker in the slot just past the count of 2. If the load read on into the third file's
    // extra lines, EXTRA 1 would replace it.
    run.session.reg.setRecord(3, "SLOT THREE");
    run.dir.write("EMERG.HOM", bytes);
    ASSERT_TRUE(run.runMenu("bY3"));
    ASSERT_EQ(run.io.line(19), kMenuChoice) << run.io.dump();
    EXPECT_EQ(run.session.reg.count, 2);
    EXPECT_EQ(run.session.reg.record(2), kPaycheck);
    EXPECT_EQ(run.session.reg.record(3), "SLOT THREE");
    EXPECT_EQ(run.io.line(7), "Status of current data in memory:  FILE LOADED");
  }
}

TEST_F(DataFileProgramTest, AnEmptyAmountComesBackOneCharacterShorter) {
  const std::string record = buildRecord("01-05", " 101", "Grocery Mart", "a", "*", "");
  // In a record the amount starts at character 41, as 25.00 does in the grocery entry, so an empty
  // amount leaves 40 characters. The save writes all 40 and the load gives back the first 39.
  ASSERT_EQ(record.size(), 40u);
  h.addEntries({record});
  ASSERT_TRUE(h.runMenu("cY1"));
  EXPECT_EQ(h.dir.read("MAINACCT.HOM"),
            "01-15-1990\r\n 0 \r\n 0 \r\n 0 \r\n 1 \r\n" + record + "\r\n");
  // Emptied first, so that the record checked next can come only from the file.
  h.session.reg.reset();
  ASSERT_TRUE(h.runMenu("bY1"));
  EXPECT_EQ(h.session.reg.record(1), record.substr(0, 39));
}

// A quoted item may run over two lines; the entry it gives holds CR LF, and
// the register still saves, loads back the same and saves to the same bytes.
TEST_F(DataFileProgramTest, AnEntryHoldingALineEndSavesAndComesBackWhole) {
  const std::string spanning = "03-01       NOTE\r\nSECOND LINE    A* 5";
  // The count of 3 is of entries and not of lines: the quoted one takes two lines, so four lines
  // follow the header.
  const std::string loaded = "03-01-2026\r\n 530 \r\n 101 \r\n 7 \r\n 3 \r\n" + kGrocery +
                             "\r\n\"" + spanning + "\"\r\n" + kPaycheck + "\r\n";
  h.dir.write("MAINACCT.HOM", loaded);
  ASSERT_TRUE(h.runMenu("bY1"));
  ASSERT_EQ(h.session.reg.count, 3) << dump();
  ASSERT_EQ(h.session.reg.record(2), spanning);

  ASSERT_TRUE(h.runMenu("cY2"));
  ASSERT_TRUE(atMainMenu()) << dump();
  EXPECT_EQ(statusLine(), "Status of current data in memory:  FILE SAVED");
  const std::string saved = h.dir.read("ALTACCT.HOM");
  // The date is the first ten characters and becomes the day of the save; the rest, with the
  // quotes around the spanning entry, must match byte for byte.
  EXPECT_EQ(saved, "01-15-1990" + loaded.substr(10));

  h.session.reg.reset();
  ASSERT_TRUE(h.runMenu("bY2"));
  ASSERT_EQ(statusLine(), "Status of current data in memory:  FILE LOADED") << dump();
  ASSERT_EQ(h.session.reg.count, 3);
  EXPECT_EQ(h.session.reg.record(1), kGrocery);
  EXPECT_EQ(h.session.reg.record(2), spanning);
  EXPECT_EQ(h.session.reg.record(3), kPaycheck);
  // A second save, from the register just loaded, shows that repeated loading and saving does not
  // alter the bytes.
  ASSERT_TRUE(h.runMenu("cY3"));
  EXPECT_EQ(statusLine(), "Status of current data in memory:  FILE SAVED");
  EXPECT_EQ(h.dir.read("EMERG.HOM"), saved);
}

TEST_F(DataFileProgramTest, TheListingThroughTheMenu) {
  h.dir.write("MAINACCT.HOM", "");
  h.dir.write("ALTACCT.HOM", "");
  h.dir.write("JUNE.HOM", "");
  std::filesystem::create_directory(h.dir.path() / "X.HOM");
  ASSERT_TRUE(h.runMenu("l"));
  EXPECT_EQ(line(1), "Directory listing of data files available for this program:");
  EXPECT_EQ(line(2), std::filesystem::canonical(h.dir.path()).string());
  // A cell is 18 characters: the name filled to 8, the extension with its dot, then 6 that are
  // blank or hold <DIR>. The four cells take 72 columns and so share one row.
  for (const char* cell :
       {"MAINACCT.HOM      ", "ALTACCT .HOM      ", "JUNE    .HOM      ", "X       .HOM<DIR> "}) {
    // The full row is searched because the cells end in blanks that belong to the comparison.
    EXPECT_NE(h.io.fullLine(3).find(cell), std::string::npos) << cell;
  }
  EXPECT_EQ(line(4), "");
  // The number of free bytes depends on the disk, so only the last 11 characters are compared.
  EXPECT_EQ(line(5).substr(line(5).size() - 11), " Bytes free");

  ProgramHarness keyed;
  keyed.prepareSession();
  keyed.dir.write("A.HOM", "");
  ASSERT_TRUE(keyed.runMenu("l{Esc}"));
  EXPECT_EQ(keyed.io.line(19), kMenuChoice) << keyed.io.dump();
}

TEST_F(DataFileProgramTest, AListingWithNoDataFileEndsInTheTrap) {
  ASSERT_TRUE(h.runMenu("l"));
  // The folder is printed before the search fails, so the error text comes below it, on row 4, and
  // not on a cleared screen.
  EXPECT_EQ(line(2), std::filesystem::canonical(h.dir.path()).string());
  EXPECT_EQ(line(3), "");
  EXPECT_EQ(line(4), "Data file not found...<ENTER> to continue");
  EXPECT_EQ(line(5), "?");
}

// Files written with line feeds alone load as their CR LF twins do.
std::string withLineEnds(const std::string& crlf, int style) {
  std::string out;
  int n = 0;
  for (std::size_t i = 0; i < crlf.size(); ++i) {
    if (crlf.compare(i, 2, "\r\n") == 0) {
      // Steps from the CR to the LF, and the loop's own step then passes the LF. From here i + 1
      // equals the size exactly when this line end closes the file.
      ++i;
      const bool last = i + 1 == crlf.size();
      if (style == 2 && last) {
        break;  // neither at the end
      }
      out += style == 0 || (style == 1 && n % 2 == 0) ? "\n" : "\r\n";
      ++n;
    } else {
      out += crlf[i];
    }
  }
  return out;
}

TEST(LineEndTest, ARegisterFileWithLineFeedsLoadsAsItsTwin) {
  const std::string crlf = "01-02-1990\r\n 1234.56 \r\n 102 \r\n 7 \r\n 2 \r\n" + kGrocery +
                           "\r\n" + "\"" + buildRecord(" 1-5", "", "Smith, John", "a", "*", "1") +
                           "\"\r\n";
  // The harness is returned by pointer so that its screen and register outlive the call. EXPECT is
  // used because ASSERT returns without a value and cannot stand in a function that gives one
  // back.
  auto loaded = [](const std::string& bytes) {
    auto run = std::make_unique<ProgramHarness>();
    run->prepareSession();
    run->dir.write("MAINACCT.HOM", bytes);
    EXPECT_TRUE(run->runMenu("bY1"));
    return run;
  };
  const auto twin = loaded(crlf);
  // The twin must have loaded properly first; otherwise two runs that failed alike would compare
  // as equal.
  ASSERT_EQ(twin->session.reg.count, 2) << twin->io.dump();
  for (int style : {0, 1, 2}) {
    SCOPED_TRACE(style);
    const std::string bytes = withLineEnds(crlf, style);
    if (style == 0) {
      ASSERT_EQ(bytes.find('\r'), std::string::npos);
    } else if (style == 1) {
      ASSERT_NE(bytes.find("\r\n"), std::string::npos);
      // The file has seven line ends, numbered 0 to 6; style 1 gives LF to the even ones, so the
      // seventh, after the closing quote, is LF alone.
      ASSERT_NE(bytes.find("\"\n"), std::string::npos);  // the last line ends in LF alone
    } else {
      ASSERT_NE(bytes.back(), '\n');
    }
    const auto run = loaded(bytes);
    EXPECT_EQ(run->io.dump(), twin->io.dump());
    for (int i = 1; i <= 2; ++i) {
      EXPECT_EQ(run->session.reg.record(i), twin->session.reg.record(i));
    }
    EXPECT_EQ(run->session.reg.count, 2);
    EXPECT_EQ(run->session.state.fileDate, "01-02-1990");
    // The expected value is a float literal because 1234.56 has no exact binary form; the double
    // of the same digits would not compare equal.
    EXPECT_EQ(run->session.state.balance, 1234.56f);
    EXPECT_EQ(run->session.reg.lastCheckNumber, 102.0f);
    EXPECT_EQ(run->session.reg.lastDepositNumber, 7.0f);
  }
}

TEST(LineEndTest, AConfigurationFileWithLineFeedsStartsAsItsTwin) {
  // The file is a heading, three colour numbers and fourteen account names, A to N, one to a line.
  std::string crlf = "My Checkbook\r\n 14 \r\n 1 \r\n 15 \r\n";
  for (char c = 'A'; c <= 'N'; ++c) {
    crlf += std::string("Account ") + c + "\r\n";
  }
  auto started = [](const std::string& bytes) {
    auto run = std::make_unique<ProgramHarness>();
    // The file must be in the folder before the start, which is when the configuration is taken
    // up.
    run->dir.write("MERIDUX.CFG", bytes);
    EXPECT_TRUE(run->start("{Enter}"));  // the clock's date; then the menu waits
    return run;
  };
  const auto twin = started(crlf);
  ASSERT_EQ(twin->io.line(19), kMenuChoice) << twin->io.dump();
  EXPECT_EQ(twin->session.state.ownerHeading, "My Checkbook");
  for (int style : {0, 1, 2}) {
    SCOPED_TRACE(style);
    const auto run = started(withLineEnds(crlf, style));
    EXPECT_EQ(run->io.dump(), twin->io.dump());
    EXPECT_EQ(run->session.state.ownerHeading, "My Checkbook");
    EXPECT_EQ(run->session.state.textColour, 14.0f);
    EXPECT_EQ(run->session.state.backgroundColour, 1.0f);
    EXPECT_EQ(run->session.state.highlightColour, 15.0f);
    for (char c = 'A'; c <= 'N'; ++c) {
      EXPECT_EQ(run->session.accounts.name(c), std::string("Account ") + c);
    }
    EXPECT_EQ(run->io.foregroundAt(1, 4), twin->io.foregroundAt(1, 4));
    // The twin's colours alone would not show that the file was used, so the background is also
    // held against the 1 written in it.
    EXPECT_EQ(run->io.backgroundAt(1, 4), 1);
  }
}

}  // namespace
}  // namespace meridux::testing
