// SPDX-License-Identifier: BSD-3-Clause
// The NIG law as a distribution, per element, against one call price:
//
//   cdf, sf   at the quantiles 1e-6 ... 1 - 1e-6 of two laws (daily
//             returns, and a year's law of the call benchmarks);
//   ppf       at the same levels;
//   ES        at 1 % and 5 %;
//   price     NIG_Call_BS_style at strikes 90, 100, 110 (T = 0.25 and 1,
//             the year's law, martingale drift, safe upper limit);
//   fit       of the 2000 returns of tests/data/nig_fit_sample.csv.
//
// bench/distribution_vs_scipy.py runs this and scipy.stats.norminvgauss on
// the same inputs and prints the ratios.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "lorvane.h"
#include "lorvane_distribution.h"
#include "lorvane_inputs.h"

namespace {

struct Law {
    double alpha, beta, delta, mu;
};

// The second law, (15, -5, 0.5) with mu 0, is the one BM_CallPrice prices under; both laws run
// through every per-point benchmark.
constexpr Law laws[] = {{60.0, -6.0, 0.012, 0.0012}, {15.0, -5.0, 0.5, 0.0}};
// Eleven levels, symmetric about 0.5, so each law contributes eleven points and both tails are
// timed equally.
constexpr double levels[] = {1e-6, 1e-4, 0.01, 0.05, 0.25, 0.5, 0.75, 0.95, 0.99, 0.9999, 1 - 1e-6};

// x is the quantile of p under law, so cdf(x) and sf(x) land near p and 1 - p.
struct Point {
    Law law;
    double x, p;
};

// Two laws by eleven levels give 22 points; each x comes from one ppf call made here, outside any
// timed loop.
std::vector<Point> points() {
    std::vector<Point> out;
    for (const Law& l : laws)
        for (const double p : levels)
            out.push_back({l, lorvane_nig_ppf(p, l.alpha, l.beta, l.delta, l.mu), p});
    return out;
}

// Summing into acc and passing it to DoNotOptimize keeps every call live. The counter is
// iterations times 22 as an inverted rate, so it reads as seconds per element: 1000 iterations in
// 0.0022 s give 22000 elements at 1e7 per second, or 1e-7 s each.
template <class Fn>
void perElement(benchmark::State& state, Fn fn) {
    const std::vector<Point> ps = points();
    for (auto _ : state) {
        double acc = 0;
        for (const Point& p : ps) acc += fn(p);
        benchmark::DoNotOptimize(acc);
    }
    state.counters["per_element"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(ps.size()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Cdf(benchmark::State& state) {
    perElement(state, [](const Point& p) {
        return lorvane_nig_cdf(p.x, p.law.alpha, p.law.beta, p.law.delta, p.law.mu);
    });
}
BENCHMARK(BM_Cdf);

void BM_Sf(benchmark::State& state) {
    perElement(state, [](const Point& p) {
        return lorvane_nig_sf(p.x, p.law.alpha, p.law.beta, p.law.delta, p.law.mu);
    });
}
BENCHMARK(BM_Sf);

// Inverts the very levels the points were built from.
void BM_Ppf(benchmark::State& state) {
    perElement(state, [](const Point& p) {
        return lorvane_nig_ppf(p.p, p.law.alpha, p.law.beta, p.law.delta, p.law.mu);
    });
}
BENCHMARK(BM_Ppf);

// Two laws by two levels make four calls per iteration, hence the factor 4.0 below.
void BM_ExpectedShortfall(benchmark::State& state) {
    for (auto _ : state)
        for (const Law& l : laws)
            for (const double p : {0.01, 0.05})
                benchmark::DoNotOptimize(
                    lorvane_nig_expected_shortfall(p, l.alpha, l.beta, l.delta, l.mu));
    state.counters["per_element"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 4.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ExpectedShortfall);

// Six options, two maturities by three strikes; mu and each upper limit are worked out before
// timing, so only the price is measured.
void BM_CallPrice(benchmark::State& state) {
    struct Option {
        double K, T, mu, upper;
    };
    std::vector<Option> options;
    const double mu = lorvane::martingale_mu(0.03, 15, -5, 0.5);
    for (const double T : {0.25, 1.0})
        for (const double K : {90.0, 100.0, 110.0})
            options.push_back({K, T, mu, lorvane::safe_upper(15, -5, 0.5, mu, T)});
    for (auto _ : state) {
        double acc = 0;
        for (const Option& o : options)
            acc += NIG_Call_BS_style(100, o.K, o.T, 0.03, 15, -5, 0.5, o.mu, o.upper);
        benchmark::DoNotOptimize(acc);
    }
    state.counters["per_element"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(options.size()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CallPrice);

// Skips blank lines, lines starting with '#' and a header line "x"; an unopenable file yields an
// empty vector, and a non-numeric line makes std::stod throw.
std::vector<double> sample() {
    std::ifstream in(LORVANE_FIT_SAMPLE);
    std::vector<double> x;
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#' && line != "x") x.push_back(std::stod(line));
    return x;
}

// The counters and label describe the last iteration's fit; any status other than
// LORVANE_NIG_FIT_OK is labelled "not converged".
void BM_Fit2000(benchmark::State& state) {
    const std::vector<double> x = sample();
    lorvane_nig_fit_result r{};
    for (auto _ : state) {
        lorvane_nig_fit(x.data(), x.size(), &r);
        benchmark::DoNotOptimize(r);
    }
    state.counters["relative_gradient"] = r.relative_gradient;
    state.counters["iterations"] = r.iterations;
    state.SetLabel(r.status == LORVANE_NIG_FIT_OK ? "maximum" : "not converged");
}
BENCHMARK(BM_Fit2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
