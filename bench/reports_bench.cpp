// The listings and the summary over a full register of 900 entries on the
// headless console, on the screen alone and with a printed copy.
#include <benchmark/benchmark.h>

#include <string>

#include "console/console.h"
#include "console/printer.h"
#include "console/testing/null_display.h"
#include "console/testing/scripted_keys.h"
#include "datafile/posix_disk.h"
#include "menus/clock.h"
#include "menus/control.h"
#include "menus/session.h"
#include "register/entry_record.h"
#include "reports/listings.h"
#include "reports/summary.h"

namespace {

using namespace meridux;

// Drops every printed byte, so that a long run does not pile them up.
class NullPrinterPort : public PrinterPort {
 public:
  void write(std::string_view bytes) override { benchmark::DoNotOptimize(bytes.data()); }
  void closeJob() override {}
};

struct Bench {
  testing::ScriptedKeys keys;
  testing::NullDisplay display;
  Console console{keys, display};
  NullPrinterPort port;
  Printer printer{port};
  PosixDisk disk{"/tmp"};
  FixedClock clock{{1990, 1, 15}};
  Session session{console, printer, disk, clock};

  // 900 entries of month 1, every tenth a deposit, all named "SHOP ...".
  Bench() {
    for (char c = 'A'; c <= 'N'; ++c) {
      session.accounts.setName(c, std::string("Account ") + c);
    }
    for (int i = 1; i <= RegisterCapacity; ++i) {
      const std::string day = std::to_string(1 + i % 28);
      const std::string account(1, i % 10 == 0 ? 'D' : static_cast<char>('A' + i % 14));
      session.reg.setRecord(i, buildRecord("01-" + std::string(day.size() < 2 ? "0" : "") + day,
                                           std::to_string(i), "Shop number " + std::to_string(i),
                                           account, "*", std::to_string(i % 500) + ".25"));
    }
    session.reg.count = RegisterCapacity;
    session.reg.nextIndex = RegisterCapacity + 1;
  }

  // One command from the menu's reset to its end.
  void run(benchmark::State& state, Command command, const std::string& script) {
    session.listing.reset();
    session.hardcopy = HardcopyMode::Off;
    keys.type(script);
    try {
      command(session);
    } catch (const ShowMainMenu&) {
    }
    if (keys.pending() != 0) {
      state.SkipWithError("keys left over");
    }
  }
};

// A "c" for each pause of a screen listing of n lines.
std::string pauses(int lines) {
  return std::string(static_cast<std::size_t>(lines / 21), 'c');
}

void runBench(benchmark::State& state, Command command, const std::string& script) {
  Bench b;
  for (auto _ : state) {
    b.run(state, command, script);
  }
  state.SetItemsProcessed(state.iterations() * RegisterCapacity);
}

const std::string kAll = pauses(RegisterCapacity);

void BM_ListByPeriodScreen(benchmark::State& state) {
  runBench(state, listByPeriod, "ynm1{Enter}" + kAll + "{Enter}");
}
void BM_ListByPeriodPrinted(benchmark::State& state) {
  runBench(state, listByPeriod, "yy{Enter}m1{Enter}{Enter}");
}
// Account code "*" is no account: H reads every entry and lists none.
void BM_ListByAccountNone(benchmark::State& state) {
  runBench(state, listByAccount, "naf*{Enter}{Enter}");
}
// Subaccount "*": every entry is listed.
void BM_ListByAccountScreen(benchmark::State& state) {
  runBench(state, listByAccount, "nsf*{Enter}" + kAll + "{Enter}");
}
void BM_ListByNameScreen(benchmark::State& state) {
  runBench(state, listByName, "nfshop{Enter}" + kAll + "{Enter}");
}
void BM_ListByNamePrinted(benchmark::State& state) {
  runBench(state, listByName, "y{Enter}fshop{Enter}{Enter}");
}
void BM_ListAllEntries(benchmark::State& state) {
  runBench(state, listAllEntries, kAll + "{Enter}");
}
void BM_FileSummaryScreen(benchmark::State& state) {
  runBench(state, showSummary, "n0{Enter}{Enter}");
}
void BM_FileSummaryPrinted(benchmark::State& state) {
  runBench(state, showSummary, "y{Enter}0{Enter}{Enter}");
}
void BM_MonthSummaryScreen(benchmark::State& state) {
  runBench(state, showSummary, "n1{Enter}{Enter}");
}

BENCHMARK(BM_ListByPeriodScreen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListByPeriodPrinted)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListByAccountNone)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListByAccountScreen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListByNameScreen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListByNamePrinted)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListAllEntries)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FileSummaryScreen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FileSummaryPrinted)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MonthSummaryScreen)->Unit(benchmark::kMicrosecond);

}  // namespace
