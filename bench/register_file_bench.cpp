// Load and save of a full register (900 entries) with the headless console:
// on a real directory (a save flushes the file and the directory to disk) and
// on an in-memory disk, which leaves the item rules, the file form and the
// progress lines on the screen.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/testing/console_harness.h"
#include "datafile/commands/register_file.h"
#include "datafile/posix_disk.h"
#include "menus/clock.h"
#include "register/entry_record.h"

namespace {

using namespace meridux;

class MemoryDisk : public Disk {
 public:
  std::string readFile(const std::string&, std::size_t) override { return bytes; }
  void replaceFile(const std::string&, std::string_view b) override { bytes.assign(b); }
  std::string currentDirectory() override { return "/"; }
  std::vector<DirectoryEntry> findEntries(std::string_view) override { return {}; }
  std::uint64_t freeBytes() override { return 0; }

  std::string bytes;
};

// A directory of its own, removed at the end.
struct ScratchDirectory {
  ScratchDirectory() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "meridux-bench-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~ScratchDirectory() { std::filesystem::remove_all(path); }
  std::string path;
};

// A full register: checks, deposits, a name with a comma (a quoted line) now
// and then, amounts of every size.
void fillRegister(Session& s) {
  s.state.systemDate = "01-15-1990";
  s.state.balance = 1234.56f;
  for (int i = 1; i <= RegisterCapacity; ++i) {
    const bool deposit = i % 10 == 0;
    const std::string name = i % 25 == 0 ? "Smith, John" : "Grocery Mart " + std::to_string(i);
    s.reg.setRecord(i,
                    buildRecord("01-" + std::to_string(10 + i % 18), std::to_string(100 + i), name,
                                deposit ? "d" : "a", "*", std::to_string(i * 7 % 5000) + ".25"));
  }
  s.reg.count = RegisterCapacity;
  s.reg.nextIndex = RegisterCapacity + 1;
  s.reg.lastCheckNumber = 1000.0f;
  s.reg.lastDepositNumber = 90.0f;
}

template <typename DiskType>
struct Bench {
  explicit Bench(DiskType& d) : disk(d) { fillRegister(s); }
  void run(void (*command)(Session&)) {
    io.keys.type("Y1");
    command(s);
  }

  testing::ConsoleHarness io;
  DiskType& disk;
  FixedClock clock{{1990, 1, 15}};
  Session s{io.console, io.printer, disk, clock};
};

void BM_Save900ToDisk(benchmark::State& state) {
  ScratchDirectory dir;
  PosixDisk disk(dir.path);
  Bench<PosixDisk> b(disk);
  for (auto _ : state) {
    b.run(saveDataFile);
  }
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations()) *
      static_cast<std::int64_t>(disk.readFile("MAINACCT.HOM", kDataFileMaxBytes).size()));
}
BENCHMARK(BM_Save900ToDisk)->Unit(benchmark::kMillisecond);

void BM_Load900FromDisk(benchmark::State& state) {
  ScratchDirectory dir;
  PosixDisk disk(dir.path);
  Bench<PosixDisk> b(disk);
  b.run(saveDataFile);
  for (auto _ : state) {
    b.run(loadDataFile);
  }
  if (b.s.reg.count != RegisterCapacity) {
    state.SkipWithError("the load did not give 900 entries");
  }
}
BENCHMARK(BM_Load900FromDisk)->Unit(benchmark::kMillisecond);

void BM_Save900InMemory(benchmark::State& state) {
  MemoryDisk disk;
  Bench<MemoryDisk> b(disk);
  for (auto _ : state) {
    b.run(saveDataFile);
  }
}
BENCHMARK(BM_Save900InMemory)->Unit(benchmark::kMillisecond);

void BM_Load900InMemory(benchmark::State& state) {
  MemoryDisk disk;
  Bench<MemoryDisk> b(disk);
  b.run(saveDataFile);
  for (auto _ : state) {
    b.run(loadDataFile);
  }
  if (b.s.reg.count != RegisterCapacity) {
    state.SkipWithError("the load did not give 900 entries");
  }
}
BENCHMARK(BM_Load900InMemory)->Unit(benchmark::kMillisecond);

}  // namespace
