#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/printer.h"
#include "console/testing/captured_printer.h"
#include "console/testing/null_display.h"
#include "console/testing/scripted_keys.h"
#include "datafile/posix_disk.h"
#include "menus/clock.h"
#include "menus/session.h"
#include "register/commands/sort_by_date.h"
#include "register/entry_record.h"

namespace {

using meridux::RegisterCapacity;

// The sort command on the headless console: every pass writes its counter at
// row 10 through the console, as on the terminal, but nothing is drawn.
struct HeadlessSession {
  meridux::testing::ScriptedKeys keys;
  meridux::testing::NullDisplay display;
  meridux::Console console{keys, display};
  meridux::testing::CapturedPrinter port;
  meridux::Printer printer{port};
  meridux::PosixDisk disk{"/nonexistent-meridux-bench"};
  meridux::FixedClock clock{{1990, 1, 15}};
  meridux::Session session{console, printer, disk, clock};
};

// A full register, two or three entries a day. Reversed, the dates run from
// 12-30 back to 01-01: the earliest entries stand last and each pass moves
// them forward by one place only, so the sort takes about 900 passes.
void fill(meridux::Register& reg, bool reversed) {
  for (int i = 1; i <= RegisterCapacity; ++i) {
    const int position = reversed ? RegisterCapacity - i : i - 1;
    const int dayOfYear = position * 360 / RegisterCapacity;  // 0 .. 359
    const int month = dayOfYear / 30 + 1;
    const int day = dayOfYear % 30 + 1;
    const std::string date = (month < 10 ? "0" : "") + std::to_string(month) + "-" +
                             (day < 10 ? "0" : "") + std::to_string(day);
    reg.setRecord(i,
                  meridux::buildRecord(date, std::to_string(i), "PAYEE NAME", "A", "*", "123.45"));
  }
  reg.count = RegisterCapacity;
  reg.nextIndex = RegisterCapacity + 1;
}

void sortOnce(benchmark::State& state, bool reversed) {
  HeadlessSession h;
  for (auto _ : state) {
    state.PauseTiming();
    fill(h.session.reg, reversed);
    h.keys.type("{Enter}");
    const int showsBefore = h.display.shows();
    state.ResumeTiming();

    meridux::sortByDate(h.session);

    state.PauseTiming();
    state.counters["drawings"] = h.display.shows() - showsBefore;
    state.ResumeTiming();
  }
}

void BM_SortByDateReversed900(benchmark::State& state) {
  sortOnce(state, true);
}
BENCHMARK(BM_SortByDateReversed900)->Unit(benchmark::kMillisecond);

void BM_SortByDateSorted900(benchmark::State& state) {
  sortOnce(state, false);
}
BENCHMARK(BM_SortByDateSorted900)->Unit(benchmark::kMicrosecond);

// The floor beside the sort: the same bubble sort of the same records (every
// pass over every pair, until a pass exchanges none), both keys worked out at
// each comparison, in a plain vector with no console, no pass counter and no
// bounds checks.
template <typename Key>
void plainBubbleSort(std::vector<std::string>& records, Key key) {
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (std::size_t i = 0; i + 1 < records.size(); ++i) {
      if (key(records[i]) > key(records[i + 1])) {
        std::swap(records[i], records[i + 1]);
        swapped = true;
      }
    }
  }
}

template <typename Key>
void floorSort(benchmark::State& state, Key key) {
  HeadlessSession h;
  fill(h.session.reg, true);
  std::vector<std::string> reversed;
  for (int i = 1; i <= h.session.reg.count; ++i) {
    reversed.push_back(h.session.reg.record(i));
  }
  std::vector<std::string> records;
  for (auto _ : state) {
    state.PauseTiming();
    records = reversed;
    state.ResumeTiming();
    plainBubbleSort(records, key);
    benchmark::DoNotOptimize(records.data());
  }
}

// The least key these records need: every date here is MM-DD.
int digitsKey(const std::string& record) {
  const int month = (record[0] - '0') * 10 + (record[1] - '0');
  const int day = (record[3] - '0') * 10 + (record[4] - '0');
  return (month - 1) * 31 + day;
}

void BM_SortFloorPlainKeys900(benchmark::State& state) {
  floorSort(state, digitsKey);
}
BENCHMARK(BM_SortFloorPlainKeys900)->Unit(benchmark::kMillisecond);

// The floor again with the program's own key, whose rule covers every date.
void BM_SortFloorDateSortKey900(benchmark::State& state) {
  floorSort(state, [](const std::string& r) { return meridux::dateSortKey(r); });
}
BENCHMARK(BM_SortFloorDateSortKey900)->Unit(benchmark::kMillisecond);

}  // namespace
