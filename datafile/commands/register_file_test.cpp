/*
 * Drives the load and save commands through a session on a temporary directory, and checks the
 * path rules and the line forms of a data file by direct calls. A test scripts its keys first,
 * runs the command, and then looks at the screen rows, the bytes on disk and the session state it
 * left. The fixture turns an error condition into a returned code, so an empty result means the
 * command ran to its end. Two tests with fixed seeds send random entries and random files through
 * save and load, and count what the generators reached, so that a change to them can't quietly
 * empty the test.
 */
#include "datafile/commands/register_file.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "console/number_text.h"
#include "console/testing/console_harness.h"
#include "datafile/posix_disk.h"
#include "menus/clock.h"
#include "register/entry_record.h"
#include "tests/support/program_harness.h"
#include "tests/support/raised_by.h"
#include "tests/support/session_snapshot.h"

namespace meridux {
namespace {

using namespace std::string_literals;

using testing::raisedBy;

// Directories keep their case because they must match what exists on the disk, where case counts.
// The part after the last slash is the file's own name; the dot in "Dir.Old" is not taken for the
// start of an extension.
TEST(DiskPathTest, OnlyTheFilesOwnNameIsUpperCased) {
  const std::pair<const char*, const char*> cases[] = {
      {"MAINACCT.HOM", "MAINACCT.HOM"},
      {"june.HOM", "JUNE.HOM"},
      {"Ab1.HOM", "AB1.HOM"},
      {"12345678.HOM", "12345678.HOM"},
      {"a.HOM", "A.HOM"},
      {"sub/june.HOM", "sub/JUNE.HOM"},
      {"Dir.Old/june.HOM", "Dir.Old/JUNE.HOM"},
      {"/tmp/Mixed/june.HOM", "/tmp/Mixed/JUNE.HOM"},
      {"../x.HOM", "../X.HOM"},
      {"{a}.HOM", "{A}.HOM"},
  };
  for (const auto& [chosen, path] : cases) {
    EXPECT_EQ(diskPathFor(chosen), path) << chosen;
  }
}

// The name before the extension has one to eight characters: "12345678.HOM" passes in the test
// above and "123456789.HOM" fails here, with or without a directory in front. A colon is a bad
// character unless it follows a single letter at the very start. The last name needs its s suffix,
// as a plain literal would end at the byte 0.
TEST(DiskPathTest, BadFileNames) {
  const std::string bad[] = {
      ".HOM",        "123456789.HOM",  "JUNE.HOM.HOM", "a*.HOM",   "a?.HOM",
      "a\".HOM",     "a+.HOM",         "a,b.HOM",      "a;.HOM",   "a<.HOM",
      "a=.HOM",      "a>.HOM",         "a[.HOM",       "a].HOM",   "a|.HOM",
      "a\\b.HOM",    "a\x01.HOM",      "a\x7f.HOM",    "sub/.HOM", "sub/123456789.HOM",
      "ab:june.HOM", "sub/a:june.HOM", "june",         "\0a.HOM"s,
  };
  for (const std::string& name : bad) {
    EXPECT_EQ(raisedBy([&] { diskPathFor(name); }), ErrorCode::BadFileName) << name;
  }
}

TEST(DiskPathTest, ADriveLetterNamesAUnitThisSystemDoesNotKnow) {
  // "z:.HOM" has an empty name too, yet it gives the device error, so the drive letter is judged
  // before the name.
  for (const char* name : {"A:JUNE.HOM", "c:/x/june.HOM", "z:.HOM"}) {
    EXPECT_EQ(raisedBy([&] { diskPathFor(name); }), ErrorCode::DeviceUnavailable) << name;
  }
}

// Every text a load can give has a line that gives it back; only a text that
// holds an end-of-file byte, or a double quote beside something that needs
// quotes, has none.
TEST(FileCanHoldTest, WhatNoLineFormKeeps) {
  // Two needs collide here. A comma, a blank at either end or a line end forces a quoted line, but
  // a quoted line ends at the next double quote, so a text that holds one must go plain. A leading
  // quote alone can still go plain behind a tab; "\"A,B" can't, because its comma needs quotes as
  // well.
  const std::pair<std::string, bool> cases[] = {
      {"01-05  101 GROCERY MART              A* 25.00", true},
      {"", true},
      {"01-05      SMITH, JOHN               A* 1", true},             // written quoted
      {"   -5      LEADING BLANKS            A* 1", true},             // written quoted
      {"\t", true},                                                    // written quoted
      {"01-05      O\"BRIEN                  A* 1", true},             // plain: a quote inside
      {"\"1-05      NAME                     A* 1", true},             // behind a tab
      {"01-05 A\r\nB", true},                                          // written quoted
      {"01-05 A\n", true},                                             // written quoted
      {"01-05 A\0"s, true},                                            // written quoted
      {buildRecord("01-05", "", "O\"Brien", "a", "*", ""), true},      // loses column 40 only
      {"01-05      O\"BRIEN, P               A* 1", false},            // needs quotes, holds one
      {" 1-05      O\"BRIEN                  A* 1", false},            // needs quotes, holds one
      {buildRecord("01-05", "", "O\"Brien", " ", " ", ""), false},     // codes need quotes
      {buildRecord("01-05", "", "O\"Brien", "a", "*", "5  "), false},  // so does the amount
      {"\"A,B", false},
      {"01-05 A\x1a", false},
  };
  for (const auto& [record, held] : cases) {
    EXPECT_EQ(fileCanHold(record), held) << record;
  }
}

using testing::snapshotOf;

// One session on a temporary directory; commands run with scripted keys.
struct DataFiles {
  // The system date differs from the file date so that a test can see whether a save copied one to
  // the other. The balance of 50 is the " 50 " in the expected bytes of the save tests.
  DataFiles() {
    s.state.systemDate = "01-15-1990";
    s.state.fileDate = "01-01-1990";
    s.state.fileName = "OLD.HOM";
    s.state.balance = 50.0f;
    s.state.status = StatusText::NewData;
  }

  // Appends after the entries already there and keeps nextIndex one above the count, as a load
  // leaves it: three records on an empty register give count 3 and nextIndex 4.
  void add(const std::vector<std::string>& records) {
    for (const auto& r : records) {
      s.reg.count += 1;
      s.reg.setRecord(s.reg.count, r);
    }
    s.reg.nextIndex = s.reg.count + 1;
  }

  // The keys are typed before the command starts, so they must cover every question it asks. An
  // ErrorCondition comes back as its code, which is why ASSERT_FALSE on the result reads as "no
  // error".
  std::optional<ErrorCode> run(void (*command)(Session&), std::string_view keys) {
    io.keys.type(keys);
    try {
      command(s);
    } catch (const ErrorCondition& e) {
      return e.code();
    }
    return std::nullopt;
  }
  // By default Y answers "Are you sure?" and 1 picks the main account, so these runs use
  // MAINACCT.HOM.
  std::optional<ErrorCode> save(std::string_view keys = "Y1") { return run(saveDataFile, keys); }
  std::optional<ErrorCode> load(std::string_view keys = "Y1") { return run(loadDataFile, keys); }

  // The order of these members matters, since they are built from top to bottom: disk takes its
  // path from dir, and s is given io, disk and clock, so it has to come last. Destruction runs the
  // other way, and the session goes first.
  testing::ConsoleHarness io;
  testing::TempDirectory dir;
  PosixDisk disk{dir.path().string()};
  FixedClock clock{{1990, 1, 15}};
  Session s{io.console, io.printer, disk, clock};
};

// A printed number brings a blank on either side, hence the double blanks around the 2. The
// progress text is placed at row 10, column 10 for each entry, so the next one overwrites it and
// only the last number stays; nine columns plus the two blanks of the label make the eleven in
// front.
TEST(SaveScreenTest, LinesOfASave) {
  DataFiles f;
  f.add({buildRecord("01-05", " 101", "A", "a", "*", "1"),
         buildRecord("01-06", " 102", "B", "a", "*", "2")});
  ASSERT_FALSE(f.save());
  const std::vector<std::string> rows = {
      " WILL OVERWRITE FILE ON DISK",
      " <ENTER> TO ABORT",
      "",
      "1> Main account  2> Alternate account  3> Emergency save!  4> Special filename",
      "",
      "",
      "Your choice? -->1",
      "RECORDING  2  ENTRIES",
      "",
      "           Recording entry # 2",
  };
  for (std::size_t r = 0; r < rows.size(); ++r) {
    EXPECT_EQ(f.io.line(static_cast<int>(r) + 1), rows[r]) << "row " << r + 1;
  }
  // Ending the progress line moves the cursor from row 10 to the start of row 11.
  EXPECT_EQ(f.io.cursorRow(), 11);
  EXPECT_EQ(f.io.cursorColumn(), 1);
  EXPECT_EQ(f.s.state.fileName, "MAINACCT.HOM");
  EXPECT_EQ(f.s.state.fileDate, "01-15-1990");
  EXPECT_EQ(f.s.state.status, StatusText::FileSaved);
}

// A load clears the screen only before its question, so the question and its answer stay in rows 2
// and 3. A save clears once more after the answer, and its rows start with the overwrite warning.
TEST(LoadScreenTest, LinesOfALoad) {
  DataFiles f;
  // The five lines before the entries are the date, the balance, the last check number, the last
  // deposit number and the entry count.
  f.dir.write("ALTACCT.HOM", "01-02-1990\r\n 0 \r\n 0 \r\n 0 \r\n 3 \r\nA\r\nB\r\nC\r\n");
  ASSERT_FALSE(f.load("Y2"));
  const std::vector<std::string> rows = {
      "INPUT FROM DISK",
      " Are you sure? (Y/n)",
      "Yes",
      "",
      "1> Main account  2> Alternate account  3> Emergency save!  4> Special filename",
      "",
      "",
      "Your choice? -->2",
      "",
      "           Reading entry # 3",
  };
  for (std::size_t r = 0; r < rows.size(); ++r) {
    EXPECT_EQ(f.io.line(static_cast<int>(r) + 1), rows[r]) << "row " << r + 1;
  }
  EXPECT_EQ(f.s.state.fileName, "ALTACCT.HOM");
  EXPECT_EQ(f.s.reg.record(3), "C");
}

// The point where the keys run out shows how far the save got. With Y it is past the question and
// the second clear; with no key at all the heading and the question are still on the screen. The
// command is called directly because the exception itself is what is checked.
TEST(SaveScreenTest, TheSaveAsksFirst) {
  DataFiles f;
  f.io.keys.type("Y");
  // The keys run out at the file choice, after the question and the clear.
  EXPECT_THROW(saveDataFile(f.s), testing::KeysExhausted);
  EXPECT_EQ(f.io.line(1), " WILL OVERWRITE FILE ON DISK");

  DataFiles g;
  g.io.keys.type("");
  EXPECT_THROW(saveDataFile(g.s), testing::KeysExhausted);
  EXPECT_EQ(g.io.line(1), "SAVE ON DISK");
  EXPECT_EQ(g.io.line(2), " Are you sure? (Y/n)");
}

TEST(SaveTest, QuotedLinesOnlyWhereTheItemRulesNeedThem) {
  DataFiles f;
  const std::string plain = buildRecord("01-05", " 101", "O\"Brien", "a", "*", "25.00");
  const std::string comma = buildRecord("01-05", "", "Smith, John", "a", "*", "1");
  const std::string blank = buildRecord(" 1-5", "", "x", "a", "*", "1");
  const std::string noAmount = buildRecord("01-05", "", "x", "a", "*", "");
  const std::string noCodes = buildRecord("01-05", "", "x", " ", " ", "");
  f.add({plain, comma, blank, noAmount, noCodes});
  ASSERT_FALSE(f.save());
  // The quote inside O"Brien needs no quoted line, while a comma or a blank in front does. The
  // record without an amount goes plain although it ends in a blank.
  EXPECT_EQ(f.dir.read("MAINACCT.HOM"), "01-15-1990\r\n 50 \r\n 0 \r\n 0 \r\n 5 \r\n" + plain +
                                            "\r\n\"" + comma + "\"\r\n\"" + blank + "\"\r\n" +
                                            noAmount + "\r\n\"" + noCodes + "\"\r\n");
  // Without the reset the entries would still be in memory, and the checks below could pass on
  // what the save left there.
  f.s.reg.reset();
  ASSERT_FALSE(f.load());
  // The blank in column 40 is written to the file, but reading a plain line drops it, so 39 of 40
  // characters come back. The record without codes was written quoted and keeps its blanks.
  EXPECT_EQ(f.s.reg.record(4), noAmount.substr(0, 39));
  EXPECT_EQ(f.s.reg.record(5), noCodes);
}

// Each kind of text a load can give, the line it is written as, and that
// loading that line gives it back.
TEST(SaveTest, EachKindOfLoadedTextHasALineThatGivesItBack) {
  // An empty amount ends the record at the blank of column 40, and the line stays plain. An amount
  // of one blank adds a character after it, and that record is quoted, so it comes back whole.
  const std::string noAmount = buildRecord("01-05", "", "x", "a", "*", "");
  const std::string blankAmount = buildRecord("01-05", "", "x", "a", "*", " ");
  const std::string paddedAmount = buildRecord("01-05", "", "x", "a", "*", "25.00  ");
  // A tab needs quotes only at the front: "A\tB\t" goes plain and "\tA" doesn't. For a text that
  // starts with a quote the writer puts a tab before it; reading skips the tab and takes the quote
  // as text instead of as the start of a quoted item.
  const struct {
    std::string text;
    std::string line;  // without its CR LF
  } cases[] = {
      {"PLAIN", "PLAIN"},
      {"", ""},
      {"O\"BRIEN", "O\"BRIEN"},
      {"A\tB\t", "A\tB\t"},
      {"\x81\xe1\xff", "\x81\xe1\xff"},
      {"A,B", "\"A,B\""},
      {" A", "\" A\""},
      {"\tA", "\"\tA\""},
      {"A ", "\"A \""},
      {"A\r\nB", "\"A\r\nB\""},
      {"A\nB", "\"A\nB\""},
      {"A\rB", "\"A\rB\""},
      {"A\n", "\"A\n\""},
      {"A\0B"s, "\"A\0B\""s},
      {"\"A", "\t\"A"},
      {"\"A \"B", "\t\"A \"B"},
      {"\"", "\t\""},
      {blankAmount, "\"" + blankAmount + "\""},
      {paddedAmount, "\"" + paddedAmount + "\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    DataFiles f;
    // The neighbours show that the line in the middle neither runs into the next entry nor breaks
    // into two, which matters most for the texts that hold line ends.
    f.add({"BEFORE", c.text, "AFTER"});
    ASSERT_FALSE(f.save());
    EXPECT_EQ(f.dir.read("MAINACCT.HOM"),
              "01-15-1990\r\n 50 \r\n 0 \r\n 0 \r\n 3 \r\nBEFORE\r\n" + c.line + "\r\nAFTER\r\n");
    f.s.reg.reset();
    ASSERT_FALSE(f.load());
    EXPECT_EQ(f.s.reg.count, 3);
    EXPECT_EQ(f.s.reg.record(2), c.text);
    EXPECT_EQ(f.s.reg.record(3), "AFTER");
  }
  // The one loss the format has always had: an empty amount's blank.
  DataFiles f;
  f.add({noAmount});
  ASSERT_FALSE(f.save());
  EXPECT_EQ(f.dir.read("MAINACCT.HOM"),
            "01-15-1990\r\n 50 \r\n 0 \r\n 0 \r\n 1 \r\n" + noAmount + "\r\n");
}

// A text no line keeps whole is never written over the old file, and the
// save says so before it gives up.
TEST(SaveTest, ARecordNoLineCanHoldIsToldAndNothingIsWritten) {
  // The number is the entry the message should name. For 2 a good record goes in first, so the
  // search has to pass it; LAST follows in both cases, which makes the count one more than that
  // number.
  const std::pair<std::string, int> cases[] = {
      {buildRecord("01-05", "", "O\"Brien, P", "a", "*", "1"), 2},
      {"01-05 A\x1a", 1},
  };
  for (const auto& [record, entry] : cases) {
    SCOPED_TRACE(record);
    DataFiles f;
    f.dir.write("MAINACCT.HOM", "old");
    if (entry == 2) {
      f.add({"FIRST"});
    }
    f.add({record, "LAST"});
    // After Y and 1, the x is the key that the message waits for before the error is raised.
    EXPECT_EQ(f.save("Y1x"), ErrorCode::IllegalFunctionCall);
    EXPECT_EQ(f.io.keys.pending(), 0u);  // the key after the message was waited for
    EXPECT_EQ(f.io.line(8), "RECORDING " + formatPrint(static_cast<float>(entry + 1)) + " ENTRIES");
    EXPECT_EQ(f.io.line(9), "");
    // The blank between the number and "can't" comes from the printed number itself.
    EXPECT_EQ(f.io.line(10), "Entry # " + formatPrint(static_cast<float>(entry)) +
                                 "can't be saved: no line of a data file keeps it whole");
    EXPECT_EQ(f.io.line(11), "Nothing was written...<ENTER> to continue");
    // The texts are checked before the bytes are built and the disk is touched, so the old file is
    // still there, and the status and the file date, set only after a finished save, have not
    // moved.
    EXPECT_EQ(f.dir.read("MAINACCT.HOM"), "old");
    EXPECT_EQ(f.s.state.status, StatusText::NewData);
    EXPECT_EQ(f.s.state.fileDate, "01-01-1990");
  }
}

// The date is written by the same quoting rule as the entries. The register is empty here, so the
// file is its five header lines and the load reads no entry.
TEST(SaveTest, ADateTypedWithACommaComesBack) {
  DataFiles f;
  f.s.state.systemDate = "Jan 15, 1990";
  ASSERT_FALSE(f.save());
  EXPECT_EQ(f.dir.read("MAINACCT.HOM"), "\"Jan 15, 1990\"\r\n 50 \r\n 0 \r\n 0 \r\n 0 \r\n");
  // The save has already set the file date to this text; clearing it makes sure that the value
  // checked below came from the file.
  f.s.state.fileDate = "";
  ASSERT_FALSE(f.load());
  EXPECT_EQ(f.s.state.fileDate, "Jan 15, 1990");
}

// The load reads into a copy of the current register, so slots 2 and 3, above the new count of 1,
// carry over OLD2 and OLD3. Code that walks the register must therefore stop at the count.
TEST(LoadTest, SlotsAboveTheNewCountKeepWhatTheyHeld) {
  DataFiles f;
  f.add({"OLD1", "OLD2", "OLD3"});
  f.dir.write("MAINACCT.HOM", "01-02-1990\r\n-20.75 \r\n 102 \r\n 7 \r\n 1 \r\nNEW1\r\n");
  ASSERT_FALSE(f.load());
  EXPECT_EQ(f.s.reg.count, 1);
  EXPECT_EQ(f.s.reg.nextIndex, 2);
  EXPECT_EQ(f.s.reg.record(1), "NEW1");
  EXPECT_EQ(f.s.reg.record(2), "OLD2");
  EXPECT_EQ(f.s.reg.record(3), "OLD3");
  EXPECT_EQ(f.s.reg.lastCheckNumber, 102.0f);
  EXPECT_EQ(f.s.reg.lastDepositNumber, 7.0f);
  EXPECT_EQ(f.s.state.balance, -20.75f);
  EXPECT_EQ(f.s.state.fileDate, "01-02-1990");
  EXPECT_EQ(f.s.state.status, StatusText::FileLoaded);
}

TEST(LoadTest, AFailedLoadChangesNothingButTheFileName) {
  // One entry more than the 900 the register holds, with a count that agrees with the lines.
  std::string full901 = "D\r\n 0 \r\n 0 \r\n 0 \r\n 901 \r\n";
  for (int i = 0; i < 901; ++i) {
    full901 += "R\r\n";
  }
  // The files break off at different depths: before the header, in it, and among the entries,
  // where the byte 0x1A ends the file even though C follows. A count that is negative or not whole
  // gives the subscript error, and 1E50 is beyond a single-precision number, whose limit is about
  // 3.4E38.
  const std::pair<std::string, ErrorCode> cases[] = {
      {"", ErrorCode::InputPastEndOfFile},
      {"D\r\n 1 \r\n 2 \r\n 3 \r\n", ErrorCode::InputPastEndOfFile},
      {"D\r\n 1 \r\n 2 \r\n 3 \r\n 3 \r\nA\r\nB\r\n", ErrorCode::InputPastEndOfFile},
      {"D\r\n 1 \r\n 2 \r\n 3 \r\n 3 \r\nA\r\nB\x1a\r\nC\r\n", ErrorCode::InputPastEndOfFile},
      {"D\r\n 1 \r\n 2 \r\n 3 \r\n 2.5 \r\nA\r\nB\r\nC\r\n", ErrorCode::SubscriptOutOfRange},
      {"D\r\n 1 \r\n 2 \r\n 3 \r\n-1 \r\n", ErrorCode::SubscriptOutOfRange},
      {full901, ErrorCode::SubscriptOutOfRange},
      {"D\r\n 1 \r\n 2 \r\n 3 \r\n 1E50 \r\n", ErrorCode::Overflow},
      {"D\r\n 1E50 \r\n 2 \r\n 3 \r\n 0 \r\n", ErrorCode::Overflow},
  };
  for (const auto& [bytes, code] : cases) {
    SCOPED_TRACE(bytes.substr(0, 40));
    DataFiles f;
    // The old entries, numbers and the slot above the count differ from what the files hold, so a
    // load that changed the register before it failed would show.
    f.add({"OLD1", "OLD2", "OLD3"});
    f.s.reg.setRecord(4, "ABOVE THE COUNT");
    f.s.reg.lastCheckNumber = 10.0f;
    f.s.reg.lastDepositNumber = 20.0f;
    const auto before = snapshotOf(f.s);
    f.dir.write("EMERG.HOM", bytes);
    EXPECT_EQ(f.load("Y3"), code);
    // The snapshot leaves out the file name, which has changed from OLD.HOM by now: it is set when
    // the file is chosen, before anything is read.
    EXPECT_TRUE(snapshotOf(f.s) == before);
    EXPECT_EQ(f.s.state.fileName, "EMERG.HOM");
  }
}

// Far more bytes than any register file holds: whatever the lines say, the
// file is refused at the bound and nothing in memory changes.
TEST(LoadTest, AFileBeyondTheBoundIsRefused) {
  const std::string file = "D\r\n 1 \r\n 2 \r\n 3 \r\n 1 \r\nNEW\r\n";
  // Pads the file to exactly the largest size allowed. The count of 1 ends the reading after NEW,
  // so the filler behind it does no harm.
  const std::string atBound = file + std::string(kDataFileMaxBytes - file.size(), 'x');
  {
    DataFiles f;
    f.dir.write("MAINACCT.HOM", atBound);
    EXPECT_EQ(f.load(), std::nullopt);
    EXPECT_EQ(f.s.reg.record(1), "NEW");
  }
  // One byte over the bound is enough to be refused, although the same entry could be read from
  // its start.
  for (const std::string& bytes : {atBound + "x", std::string(kDataFileMaxBytes * 3, '\n')}) {
    SCOPED_TRACE(bytes.size());
    DataFiles f;
    f.add({"OLD1", "OLD2"});
    const auto before = snapshotOf(f.s);
    f.dir.write("MAINACCT.HOM", bytes);
    EXPECT_EQ(f.load(), ErrorCode::OutOfMemory);
    EXPECT_TRUE(snapshotOf(f.s) == before);
    EXPECT_EQ(f.s.state.fileName, "MAINACCT.HOM");
  }
}

// All 1000 entries are in the file, so it is the register's capacity that stops the load: entry
// 900 is read and shown, and 901 fails. The count stays 0 because the 900 entries went into the
// copy that is then dropped.
TEST(LoadTest, ACountAbove900FailsAtTheEntryPastIt) {
  std::string bytes = "D\r\n 0 \r\n 0 \r\n 0 \r\n 1000 \r\n";
  for (int i = 0; i < 1000; ++i) {
    bytes += "R\r\n";
  }
  DataFiles f;
  f.dir.write("MAINACCT.HOM", bytes);
  EXPECT_EQ(f.load(), ErrorCode::SubscriptOutOfRange);
  EXPECT_EQ(f.io.line(10), "           Reading entry # 900");
  EXPECT_EQ(f.s.reg.count, 0);
}

// The runs share one session, so each also shows that a failed command leaves it fit for the next.
// The typed name gets its extension and is stored before the path is checked, which is why even
// "a:june.HOM" ends up as the file name.
TEST(LoadTest, AMissingFileOrDirectory) {
  DataFiles f;
  EXPECT_EQ(f.load("Y1"), ErrorCode::FileNotFound);
  EXPECT_EQ(f.s.state.fileName, "MAINACCT.HOM");
  EXPECT_EQ(f.load("Y4nodir/june{Enter}"), ErrorCode::PathNotFound);
  EXPECT_EQ(f.s.state.fileName, "nodir/june.HOM");
  EXPECT_EQ(f.save("Y4nodir/june{Enter}"), ErrorCode::PathNotFound);
  EXPECT_EQ(f.load("Y4a:june{Enter}"), ErrorCode::DeviceUnavailable);
  EXPECT_EQ(f.s.state.fileName, "a:june.HOM");
  EXPECT_EQ(f.s.state.status, StatusText::NewData);
}

TEST(SaveLoadTest, ATypedPathKeepsItsDirectoriesAsTyped) {
  DataFiles f;
  // The directory has to exist first, as a save into a missing one fails with PathNotFound.
  std::filesystem::create_directory(f.dir.path() / "Books");
  f.add({"R1"});
  ASSERT_FALSE(f.save("Y4Books/june{Enter}"));
  EXPECT_EQ(f.s.state.fileName, "Books/june.HOM");
  EXPECT_EQ(f.dir.read("Books/JUNE.HOM"), "01-15-1990\r\n 50 \r\n 0 \r\n 0 \r\n 1 \r\nR1\r\n");
  f.s.reg.reset();
  ASSERT_FALSE(f.load("Y4Books/june{Enter}"));
  EXPECT_EQ(f.s.reg.record(1), "R1");
}

// A field's value as the typed fields can give it: plain (no comma, no
// blank at either end, no quote first) or quoted (anything but a quote).
std::string randomField(std::mt19937& rng, std::size_t maxLength) {
  // The plain alphabet has the double quote but no comma or blank, and the other has commas and
  // blanks but no quote, so a single value can always be held by some line. Commas and blanks are
  // repeated to be drawn more often.
  static const std::string plain = "abcxyzABCXYZ0123456789-./$#&'()!?@*{}~\"\x81\x82\xa4\xe1\xff";
  static const std::string quoted = "abcXYZ0189-./$ ,,  \x81\xe1";
  std::uniform_int_distribution<std::size_t> length(0, maxLength);
  const std::size_t n = length(rng);
  std::string value;
  if (std::bernoulli_distribution(0.3)(rng)) {
    std::uniform_int_distribution<std::size_t> pick(0, quoted.size() - 1);
    for (std::size_t i = 0; i < n; ++i) {
      value += quoted[pick(rng)];
    }
    return value;
  }
  std::uniform_int_distribution<std::size_t> pick(0, plain.size() - 1);
  // A quote drawn for the first place is thrown away, so the loop goes by the length reached and
  // not by the number of draws.
  while (value.size() < n) {
    const char c = plain[pick(rng)];
    if (!(value.empty() && c == '"')) {
      value += c;
    }
  }
  // Blanks inside a plain value are kept, but not at its ends.
  if (value.size() > 2 && std::bernoulli_distribution(0.3)(rng)) {
    // With at least three characters the middle is never an end: for a length of 3 it is index 1.
    value[value.size() / 2] = ' ';
  }
  return value;
}

// The fields are drawn independently, so one may hold a quote and another a comma. No line keeps
// such a record, and the caller has to filter with fileCanHold.
std::string randomRecord(std::mt19937& rng) {
  const std::string account = "ABCDEFGHIJKLMN$X, ";
  std::uniform_int_distribution<std::size_t> pickAccount(0, account.size() - 1);
  std::string number;
  switch (std::uniform_int_distribution<int>(0, 2)(rng)) {
    case 0:
      number = formatStr(static_cast<float>(rng() % 99999));
      break;  // a sequence number
    case 1:
      number = "";
      break;
    default:
      number = randomField(rng, 5);
      break;
  }
  std::string sub = randomField(rng, 1);
  return buildRecord(randomField(rng, 5), number, randomField(rng, 25),
                     std::string(1, account[pickAccount(rng)]), sub.empty() ? "*" : sub,
                     randomField(rng, 14));
}

// Whether a record came back whole, or without the one blank the format has
// always dropped: that of column 40 after an empty amount.
::testing::AssertionResult cameBackWhole(const std::string& original, const std::string& back) {
  // Only a record of exactly 40 characters with a blank at its end may come back shorter, and only
  // by that blank. A longer record that lost a blank from its amount still counts as a failure.
  const bool emptyAmount =
      original.size() == 40 && original.back() == ' ' && back == original.substr(0, 39);
  if (back == original || emptyAmount) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "saved [" << original << "] loaded [" << back << "]";
}

TEST(SaveLoadTest, RandomTypedRecordsOfEveryKindComeBackWhole) {
  std::mt19937 rng(20240615);
  int refused = 0;
  int withCommas = 0;
  int withLeadingBlanks = 0;
  int trimmed = 0;
  int withQuotes = 0;
  int total = 0;
  for (int round = 0; round < 40; ++round) {
    DataFiles f;
    f.s.state.systemDate = randomField(rng, 10);
    // Builds the balance from text, such as "123456E-2" for 1234.56, and rounds it to single
    // precision. The load must give back exactly that value, so the check below allows no
    // tolerance.
    f.s.state.balance = toSingle(parseVal(std::to_string(rng() % 1000000) + "E-2"));
    f.s.reg.lastCheckNumber = static_cast<float>(rng() % 99999);
    f.s.reg.lastDepositNumber = -static_cast<float>(rng() % 999);
    std::vector<std::string> records;
    // The first round fills the register to its capacity; the others take 0 to 59 entries, so
    // empty registers can come up too.
    const int wanted = round == 0 ? RegisterCapacity : static_cast<int>(rng() % 60);
    while (static_cast<int>(records.size()) < wanted) {
      std::string r = randomRecord(rng);
      // A refused record is replaced by another draw, so the round still reaches the wanted
      // number. Left in, it would make the whole save fail.
      if (!fileCanHold(r)) {
        ++refused;
        continue;
      }
      withCommas += r.find(',') != std::string::npos ? 1 : 0;
      withLeadingBlanks += r[0] == ' ' ? 1 : 0;
      withQuotes += r.find('"') != std::string::npos ? 1 : 0;
      records.push_back(std::move(r));
    }
    total += wanted;
    f.add(records);
    const auto saved = snapshotOf(f.s);
    ASSERT_FALSE(f.save());

    f.s.reg.reset();
    f.s.state.balance = 1.0f;
    ASSERT_FALSE(f.load());
    EXPECT_EQ(f.s.state.fileDate, f.s.state.systemDate);
    EXPECT_EQ(f.s.state.balance, saved.balance);
    EXPECT_EQ(f.s.reg.lastCheckNumber, saved.lastCheckNumber);
    EXPECT_EQ(f.s.reg.lastDepositNumber, saved.lastDepositNumber);
    ASSERT_EQ(f.s.reg.count, wanted);
    for (int i = 1; i <= wanted; ++i) {
      const std::string& original = records[static_cast<std::size_t>(i - 1)];
      const std::string& back = f.s.reg.record(i);
      ASSERT_TRUE(cameBackWhole(original, back)) << "entry " << i;
      // These fields are compared on their own because a record may come back without its last
      // blank, and it must still read as the same entry.
      ASSERT_EQ(recordAccount(back), recordAccount(original));
      ASSERT_EQ(recordSubaccount(back), recordSubaccount(original));
      ASSERT_EQ(recordAmount(back), recordAmount(original));
      trimmed += back.size() < original.size() ? 1 : 0;
    }
  }
  // The generator reaches every kind of line, and refuses only a few.
  EXPECT_GT(withCommas, 50);
  EXPECT_GT(withLeadingBlanks, 50);
  EXPECT_GT(withQuotes, 50);
  EXPECT_GT(trimmed, 20);  // empty amounts, the only ones that come back shorter
  EXPECT_LT(refused, total / 4);
}

// The bytes of one entry line of a hand-made file: quoted (then anything but
// a quote, line ends and bytes 0 included) or not (anything but a line end,
// so commas split it and a tab may stand before a leading quote).
std::string randomEntryLine(std::mt19937& rng) {
  // The s suffix is needed here and below, since a plain literal would be cut at its byte 0. Line
  // ends appear only in this alphabet, because outside quotes they would end the item.
  static const std::string inQuotes = "AZ09-., \t\r\n\r\n\0\x81\xff$*"s;
  static const std::string bare = "AZ09-., \t\"\"\0\x81\xff$*"s;
  const bool quoted = std::bernoulli_distribution(0.5)(rng);
  const std::string& alphabet = quoted ? inQuotes : bare;
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::string text;
  const std::size_t n = std::uniform_int_distribution<std::size_t>(0, 50)(rng);
  for (std::size_t i = 0; i < n; ++i) {
    text += alphabet[pick(rng)];
  }
  if (quoted) {
    return "\"" + text + "\"";
  }
  if (std::bernoulli_distribution(0.2)(rng)) {
    text.insert(0, "\t\"");
  }
  return text;
}

// Whatever a load gives, the program saves; the saved file loads to the same
// entries and saves again to the same bytes.
TEST(SaveLoadTest, EveryRegisterALoadGivesSavesAndComesBackWhole) {
  std::mt19937 rng(20260301);
  int loads = 0;
  int lineEnds = 0;
  int zeros = 0;
  int leadingQuotes = 0;
  int innerQuotes = 0;
  int commas = 0;
  int leadingBlanks = 0;
  for (int round = 0; round < 300; ++round) {
    // The count runs from 0 to 11, and two more lines than that are written. Commas can split a
    // bare line into several entries, while a line that opens with a quote may run on into the
    // next, so lines and entries need not match.
    const int count = static_cast<int>(rng() % 12);
    std::string bytes =
        "03-01-2026\r\n 10.5 \r\n 104 \r\n 2 \r\n " + std::to_string(count) + " \r\n";
    for (int i = 0; i < count + 2; ++i) {
      bytes += randomEntryLine(rng) + (rng() % 4 == 0 ? "\n" : "\r\n");
    }
    DataFiles f;
    f.dir.write("EMERG.HOM", bytes);
    if (f.load("Y3")) {
      continue;  // fewer items than the count: a failed load is not the point here
    }
    ++loads;
    // The entries are copied because the reset and the loads below replace what the register
    // holds.
    std::vector<std::string> loaded;
    for (int i = 1; i <= f.s.reg.count; ++i) {
      const std::string& r = f.s.reg.record(i);
      loaded.push_back(r);
      lineEnds += r.find_first_of("\r\n") != std::string::npos ? 1 : 0;
      zeros += r.find('\0') != std::string::npos ? 1 : 0;
      leadingQuotes += !r.empty() && r[0] == '"' ? 1 : 0;
      innerQuotes += r.find('"', 1) != std::string::npos ? 1 : 0;
      commas += r.find(',') != std::string::npos ? 1 : 0;
      leadingBlanks += !r.empty() && (r[0] == ' ' || r[0] == '\t') ? 1 : 0;
    }
    ASSERT_FALSE(f.save("Y1")) << bytes;
    const std::string first = f.dir.read("MAINACCT.HOM");
    f.s.reg.reset();
    ASSERT_FALSE(f.load("Y1"));
    ASSERT_EQ(f.s.reg.count, count);
    // Each entry can lose at most the one blank that cameBackWhole allows, so this sum is the
    // number of entries with an empty amount.
    std::size_t shortened = 0;
    for (int i = 1; i <= count; ++i) {
      const std::string& original = loaded[static_cast<std::size_t>(i - 1)];
      ASSERT_TRUE(cameBackWhole(original, f.s.reg.record(i))) << "entry " << i << " of\n" << bytes;
      shortened += original.size() - f.s.reg.record(i).size();
    }
    ASSERT_FALSE(f.save("Y2"));
    const std::string second = f.dir.read("ALTACCT.HOM");
    f.s.reg.reset();
    ASSERT_FALSE(f.load("Y2"));
    ASSERT_FALSE(f.save("Y2"));
    // After one trip the form has settled: loading the second file and saving it again must give
    // the same bytes.
    EXPECT_EQ(f.dir.read("ALTACCT.HOM"), second);
    // The second save is the first, less the blanks of empty amounts.
    if (shortened == 0) {
      EXPECT_EQ(second, first);
    } else {
      // If two entries lost their blank, the first file is exactly 2 bytes longer than the second;
      // any other difference means that something else changed.
      EXPECT_EQ(first.size() - second.size(), shortened);
    }
  }
  // The files reach every kind of text a load can give.
  EXPECT_GT(loads, 150);
  // These counts are taken only from files that loaded, so they show which texts really went
  // through the save, not just what was generated.
  EXPECT_GT(lineEnds, 50);
  EXPECT_GT(zeros, 50);
  EXPECT_GT(leadingQuotes, 20);
  EXPECT_GT(innerQuotes, 50);
  EXPECT_GT(commas, 50);
  EXPECT_GT(leadingBlanks, 50);
}

}  // namespace
}  // namespace meridux
