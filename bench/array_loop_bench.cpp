// SPDX-License-Identifier: BSD-3-Clause
// The C loops that the ufuncs are measured against (bench/python_ufuncs.py):
// BesselK1 and NIG_Call_BS_style over 10^6 elements each, one thread, the
// results stored into an array as a ufunc stores them. The counter
// "per_element" is seconds per element.
#include <benchmark/benchmark.h>

#include <vector>

#include "array_inputs.h"
#include "lorvane.h"

namespace {

using lorvane::bench::arrayLength;

void setRate(benchmark::State& state) {
    state.counters["per_element"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(arrayLength),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_BesselK1Loop(benchmark::State& state) {
    const std::vector<double> x = lorvane::bench::besselArguments();
    std::vector<double> out(x.size());
    for (auto _ : state) {
        for (size_t i = 0; i < x.size(); ++i) out[i] = BesselK1(x[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    setRate(state);
}
BENCHMARK(BM_BesselK1Loop)->Unit(benchmark::kMillisecond);

void BM_PriceLoop(benchmark::State& state) {
    const auto p = lorvane::bench::priceArguments();
    std::vector<double> out(p.K.size());
    for (auto _ : state) {
        for (size_t i = 0; i < p.K.size(); ++i)
            out[i] = NIG_Call_BS_style(100.0, p.K[i], p.T[i], 0.03, 15.0, -5.0, 0.5,
                                       0.18734833553500491, 5.0);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    setRate(state);
}
BENCHMARK(BM_PriceLoop)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
