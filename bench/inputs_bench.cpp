// The worked-out inputs: martingale_mu and safe_upper per call, over the
// laws of the reference table's cases (tol 1e-12), against one price.
#include <benchmark/benchmark.h>

#include "lorvane.h"
#include "lorvane_inputs.h"

namespace {

struct Law {
    double alpha, beta, delta, T;
};
constexpr Law laws[] = {
    {15, -5, 0.5, 1}, {15, -5, 0.5, 0.25}, {15, -5, 0.5, 1.0 / 365}, {6, -1, 0.6, 0.25},
    {2, 0.5, 0.5, 1}, {50, 10, 2, 5},      {15, -13.5, 0.01, 1},
};

void BM_MartingaleMu(benchmark::State& state) {
    for (auto _ : state)
        for (const Law& l : laws)
            benchmark::DoNotOptimize(lorvane::martingale_mu(0.03, l.alpha, l.beta, l.delta));
    state.counters["per_call"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * std::size(laws),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MartingaleMu);

void BM_SafeUpper(benchmark::State& state) {
    const Law& l = laws[state.range(0)];
    const double mu = lorvane::martingale_mu(0.03, l.alpha, l.beta, l.delta);
    for (auto _ : state) benchmark::DoNotOptimize(lorvane::safe_upper(l.alpha, l.beta, l.delta, mu, l.T));
    state.SetLabel("alpha " + std::to_string(l.alpha) + " beta " + std::to_string(l.beta) +
                   " delta T " + std::to_string(l.delta * l.T));
}
BENCHMARK(BM_SafeUpper)->DenseRange(0, std::size(laws) - 1)->Unit(benchmark::kMicrosecond);

void BM_PriceAtTheMoney(benchmark::State& state) {
    const double mu = lorvane::martingale_mu(0.03, 15, -5, 0.5);
    const double upper = lorvane::safe_upper(15, -5, 0.5, mu, 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(NIG_Call_BS_style(100, 100, 1, 0.03, 15, -5, 0.5, mu, upper));
}
BENCHMARK(BM_PriceAtTheMoney)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
