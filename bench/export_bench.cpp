// meridux-export on a full register (900 entries): the journal and the CSV
// from memory, the whole program from the file, and, in the same run, ledger
// and hledger reading the journal it wrote ("bal"). The ledger benchmark also
// reports how many exports take as long as one "ledger bal".
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "datafile/data_file.h"
#include "tools/export/csv.h"
#include "tools/export/export_program.h"
#include "tools/export/journal.h"
#include "tools/export/testing/full_register.h"
#include "tools/export/testing/tools.h"

namespace {

using namespace meridux;
using namespace meridux::exporter;

struct ScratchDirectory {
  ScratchDirectory() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "meridux-export-bench-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~ScratchDirectory() { std::filesystem::remove_all(path); }
  std::string path;
};

const Register& fullRegister() {
  static const Register reg = [] {
    Register r;
    exporter::testing::fillFullRegister(r);
    return r;
  }();
  return reg;
}

JournalSource source() {
  JournalSource s;
  s.fileName = "MAINACCT.HOM";
  s.fileDate = "01-15-1990";
  s.accountNames = defaultAccountNames();
  s.year = 1990;
  return s;
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

void BM_ExportJournal900(benchmark::State& state) {
  const JournalSource s = source();
  for (auto _ : state) {
    benchmark::DoNotOptimize(writeJournal(fullRegister(), s));
  }
  state.SetItemsProcessed(state.iterations() * RegisterCapacity);
}
BENCHMARK(BM_ExportJournal900);

void BM_ExportCsv900(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(writeCsv(fullRegister(), 1990));
  }
  state.SetItemsProcessed(state.iterations() * RegisterCapacity);
}
BENCHMARK(BM_ExportCsv900);

// Reading MAINACCT.HOM as the program does, then the journal on a stream.
void BM_ExportProgram900(benchmark::State& state) {
  ScratchDirectory dir;
  writeFile(dir.path + "/MAINACCT.HOM", dataFileBytes("01-15-1990", 0.0f, fullRegister()));
  for (auto _ : state) {
    std::ostringstream out;
    std::ostringstream err;
    if (runExport({"MAINACCT.HOM"}, out, err, dir.path) != kExitDone) {
      state.SkipWithError(err.str().c_str());
      break;
    }
    benchmark::DoNotOptimize(out.str());
  }
}
BENCHMARK(BM_ExportProgram900);

void toolBal(benchmark::State& state, const char* tool, bool reportRatio) {
  const std::string path = exporter::testing::findTool(tool);
  if (path.empty()) {
    state.SkipWithError((std::string(tool) + " is not installed").c_str());
    return;
  }
  ScratchDirectory dir;
  const std::string journal = dir.path + "/full.journal";
  writeFile(journal, writeJournal(fullRegister(), source()).text);

  // The export of the same register, timed here so that the ratio comes
  // from one run on one machine.
  using Clock = std::chrono::steady_clock;
  constexpr int kExports = 200;
  const JournalSource s = source();
  const auto exportStart = Clock::now();
  for (int i = 0; i < kExports; ++i) {
    benchmark::DoNotOptimize(writeJournal(fullRegister(), s));
  }
  const double exportSeconds =
      std::chrono::duration<double>(Clock::now() - exportStart).count() / kExports;

  const auto toolStart = Clock::now();
  for (auto _ : state) {
    const auto run = exporter::testing::runTool({path, "-f", journal, "bal"});
    if (run.status != 0) {
      state.SkipWithError(run.err.c_str());
      break;
    }
  }
  const double toolSeconds = std::chrono::duration<double>(Clock::now() - toolStart).count() /
                             static_cast<double>(state.iterations());
  state.counters["export_us"] = exportSeconds * 1e6;
  if (reportRatio) {
    state.counters["tool_over_export"] = toolSeconds / exportSeconds;
  }
}

void BM_LedgerBal900(benchmark::State& state) {
  toolBal(state, "ledger", true);
}
BENCHMARK(BM_LedgerBal900)->Unit(benchmark::kMillisecond);

void BM_HledgerBal900(benchmark::State& state) {
  toolBal(state, "hledger", true);
}
BENCHMARK(BM_HledgerBal900)->Unit(benchmark::kMillisecond);

}  // namespace
