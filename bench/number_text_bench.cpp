/*
 * Times the conversion of single-precision amounts to text and of text to numbers, one per
 * iteration. Three of the benchmarks cycle through eight samples with a running index taken modulo
 * the array size, so their figures average over short, long and negative amounts; the other
 * repeats one extreme value. Results go to DoNotOptimize, which keeps the compiler from dropping
 * the call.
 */
#include <benchmark/benchmark.h>

#include <array>
#include <string_view>

#include "console/number_text.h"

namespace {

// Amounts as the listings meet them: cents, thousands, negatives.
constexpr std::array<float, 8> kAmounts = {12.5f,       -75.5f,    1234.56f, 0.05f,
                                           -123456.78f, 9999999.f, 2.675f,   350.0f};

// Includes a missing leading zero, leading blanks and a whole number without a point.
constexpr std::array<std::string_view, 8> kAmountTexts = {
    "12.50", "-75.50", "1234.56", ".05", "-123456.78", "  9999999", "2.675", "350"};

void BM_FormatUsingAmount(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        meridux::formatUsing(meridux::kAmountPicture, kAmounts[i++ % kAmounts.size()]));
  }
}
BENCHMARK(BM_FormatUsingAmount);

void BM_ParseValAmount(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(meridux::parseVal(kAmountTexts[i++ % kAmountTexts.size()]));
  }
}
BENCHMARK(BM_ParseValAmount);

void BM_FormatPrint(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(meridux::formatPrint(kAmounts[i++ % kAmounts.size()]));
  }
}
BENCHMARK(BM_FormatPrint);

void BM_FormatPrintTiny(benchmark::State& state) {
  // A subnormal needs the longest exact expansion, 149 decimals.
  const float tiny = 1.0e-40f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(meridux::formatPrint(tiny));
  }
}
BENCHMARK(BM_FormatPrintTiny);

}  // namespace
