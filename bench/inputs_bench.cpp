// SPDX-License-Identifier: BSD-3-Clause
// The worked-out inputs: martingale_mu and safe_upper per call, over the
// laws of the reference table's cases (tol 1e-12), each against one price
// of an at-the-money call under the same law in the same run. After the
// usual output a table gives safe_upper's time as a ratio to the price's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "lorvane.h"
#include "lorvane_inputs.h"

namespace {

struct Law {
    double alpha, beta, delta, T;
};
constexpr Law laws[] = {
    {15, -5, 0.5, 1}, {15, -5, 0.5, 0.25}, {15, -5, 0.5, 1.0 / 365}, {6, -1, 0.6, 0.25},
    {2, 0.5, 0.5, 1}, {50, 10, 2, 5},      {15, -13.5, 0.01, 1},     {300, 0, 0.3, 2},
    {2, 0.9, 0.5, 1}, {15, -5, 0.5, 1.0 / (365 * 24)},
};
constexpr double r = 0.03;

std::string describe(const Law& l) {
    char text[96];
    std::snprintf(text, sizeof text, "alpha %g beta %g delta %g T %.3g", l.alpha, l.beta, l.delta, l.T);
    return text;
}

void BM_MartingaleMu(benchmark::State& state) {
    for (auto _ : state)
        for (const Law& l : laws) benchmark::DoNotOptimize(lorvane::martingale_mu(r, l.alpha, l.beta, l.delta));
    state.counters["per_call"] = benchmark::Counter(static_cast<double>(state.iterations()) * std::size(laws),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MartingaleMu);

void BM_SafeUpper(benchmark::State& state) {
    const Law& l = laws[state.range(0)];
    const double mu = lorvane::martingale_mu(r, l.alpha, l.beta, l.delta);
    for (auto _ : state) benchmark::DoNotOptimize(lorvane::safe_upper(l.alpha, l.beta, l.delta, mu, l.T));
    state.SetLabel(describe(l));
}
BENCHMARK(BM_SafeUpper)->DenseRange(0, std::size(laws) - 1)->Unit(benchmark::kMicrosecond);

// An at-the-money call under the same law, with the worked-out inputs.
void BM_Price(benchmark::State& state) {
    const Law& l = laws[state.range(0)];
    const double mu = lorvane::martingale_mu(r, l.alpha, l.beta, l.delta);
    const double upper = lorvane::safe_upper(l.alpha, l.beta, l.delta, mu, l.T);
    for (auto _ : state)
        benchmark::DoNotOptimize(NIG_Call_BS_style(100, 100, l.T, r, l.alpha, l.beta, l.delta, mu, upper));
    state.SetLabel(describe(l));
}
BENCHMARK(BM_Price)->DenseRange(0, std::size(laws) - 1)->Unit(benchmark::kMicrosecond);

// Console output as usual, then safe_upper's CPU time per call over the
// price's, law by law (medians when repetitions are asked for).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median) continue;
            const std::string name = run.run_name.function_name + "/" + run.run_name.args;
            if (median || !medianSeen_.count(name))
                micros_[name] = run.GetAdjustedCPUTime();  // in the unit set: microseconds
            if (median) medianSeen_[name] = true;
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nCPU time per call in microseconds (ratio: safe_upper / one price)\n\n");
        std::printf("| law | safe_upper | price | ratio |\n|---|---|---|---|\n");
        for (std::size_t i = 0; i < std::size(laws); ++i) {
            const auto upper = micros_.find("BM_SafeUpper/" + std::to_string(i));
            const auto price = micros_.find("BM_Price/" + std::to_string(i));
            if (upper == micros_.end() || price == micros_.end()) continue;
            std::printf("| %s | %.2f | %.2f | %.2f |\n", describe(laws[i]).c_str(), upper->second,
                        price->second, upper->second / price->second);
        }
    }

private:
    std::map<std::string, double> micros_;
    std::map<std::string, bool> medianSeen_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
