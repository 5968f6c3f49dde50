#pragma once

// The property the load fuzzer checks, shared with the unit test that replays
// the kept corpus: loading any bytes either fails and leaves the register and
// the state as they were, or gives a register that saves, to a file which
// loads and saves again to the same bytes.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/error_code.h"
#include "console/testing/console_harness.h"
#include "datafile/commands/register_file.h"
#include "datafile/disk.h"
#include "menus/clock.h"
#include "menus/session.h"
#include "tests/support/session_snapshot.h"

namespace meridux::fuzz {

// One file, in memory.
class MemoryDisk : public Disk {
 public:
  std::string readFile(const std::string&, std::size_t) override { return bytes; }
  void replaceFile(const std::string&, std::string_view b) override { bytes = std::string(b); }
  std::string currentDirectory() override { return "/"; }
  std::vector<DirectoryEntry> findEntries(std::string_view) override { return {}; }
  std::uint64_t freeBytes() override { return 0; }

  std::string bytes;
};

using testing::snapshotOf;

[[noreturn]] inline void fail(const char* what) {
  std::fprintf(stderr, "load property broken: %s\n", what);
  std::abort();
}

struct LoadRun {
  LoadRun() {
    s.state.systemDate = "01-15-1990";
    s.state.fileDate = "01-01-1990";
    s.state.fileName = "OLD.HOM";
    s.state.balance = 50.0f;
    s.state.status = StatusText::NewData;
    s.reg.setRecord(1, "OLD1");
    s.reg.setRecord(2, "OLD2");
    s.reg.setRecord(4, "ABOVE THE COUNT");
    s.reg.count = 2;
    s.reg.nextIndex = 3;
    s.reg.lastCheckNumber = 10.0f;
    s.reg.lastDepositNumber = 20.0f;
  }
  bool load() {
    io.keys.type("Y1");
    try {
      loadDataFile(s);
      return true;
    } catch (const ErrorCondition&) {
      return false;
    }
  }
  bool save() {
    io.keys.type("Y1");
    try {
      saveDataFile(s);
      return true;
    } catch (const ErrorCondition&) {
      return false;
    }
  }

  testing::ConsoleHarness io;
  MemoryDisk disk;
  FixedClock clock{{1990, 1, 15}};
  Session s{io.console, io.printer, disk, clock};
};

inline void checkLoad(std::string_view bytes) {
  LoadRun run;
  run.disk.bytes = std::string(bytes);
  const auto before = snapshotOf(run.s);
  if (!run.load()) {
    if (!(snapshotOf(run.s) == before)) {
      fail("a failed load changed memory");
    }
    if (run.s.state.fileName != "MAINACCT.HOM") {
      fail("a failed load did not keep the name tried");
    }
    return;
  }
  const Register& reg = run.s.reg;
  if (reg.count < 0 || reg.count > RegisterCapacity || reg.nextIndex != reg.count + 1 ||
      run.s.state.status != StatusText::FileLoaded) {
    fail("a load left the counts out of step");
  }
  // Whatever a load gives, the program can save, and the saved file loads and
  // saves again to the same bytes.
  if (!run.save()) {
    fail("a loaded register did not save");
  }
  if (!run.load() || !run.save()) {
    fail("a saved file did not load and save again");
  }
  const std::string second = run.disk.bytes;
  if (!run.load() || !run.save() || run.disk.bytes != second) {
    fail("saving a loaded file twice gave different bytes");
  }
}

}  // namespace meridux::fuzz
