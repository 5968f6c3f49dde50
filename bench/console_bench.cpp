#include <benchmark/benchmark.h>

#include <string>

#include "console/testing/console_harness.h"

namespace {

// Fills lines 1-24 with 80-character items, as a full listing page does.
void BM_FullScreenTextWrite(benchmark::State& state) {
  meridux::testing::ConsoleHarness h;
  const std::string line(80, 'x');
  for (auto _ : state) {
    h.console.clear();
    for (int r = 0; r < 24; ++r) {
      h.console.printText(line);
      if (r < 23) {
        h.console.endLine();
      }
    }
    benchmark::DoNotOptimize(h.console.screen().cell(24, 80));
  }
  state.SetItemsProcessed(state.iterations() * 24 * 80);
}
BENCHMARK(BM_FullScreenTextWrite);

}  // namespace
