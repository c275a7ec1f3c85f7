// SPDX-License-Identifier: BSD-3-Clause
// The call price on three sets of options, against the same price with each
// mass walking the rule on its own (the baseline), and against GSL's
// adaptive quadrature; pdfNIG against the textbook formula on Boost's K1.
//
//   ordinary  alpha from 6 to 25, maturities a quarter to two years, strikes
//             80 % to 120 %, upper 5 or 8;
//   heavy     alpha - |beta + 1| from 0.9 to 1.5, maturities a quarter to two
//             years, upper 20;
//   short     half a day to a month, ordinary and heavy laws, strikes 90 %
//             to 110 % (many of these cut the interval at the law's peak).
//
// All in one process on the same inputs, every function called through a
// pointer; ns per price is the median of the repetitions. Per set the work
// is counted once: Bessel and kernel evaluations per price, for the single
// walk and for the baseline. After the runs a Markdown table goes to stdout.
//
//   build/release/bin/nig_price_sets_bench --benchmark_repetitions=5
//       --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <gsl/gsl_errno.h>
#include <gsl/gsl_integration.h>

#include <boost/math/special_functions/bessel.hpp>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "lorvane.h"
#include "nig/nig_masses.h"
#include "nig/nig_peak.h"
#include "pricing/nig_call.h"
#include "qags_price.h"

namespace {

struct Option {
    double S, K, T, r, alpha, beta, delta, mu, upper;
};

struct Law {
    double alpha, beta, delta;
};

// Chooses the location so the discounted price is a martingale: mu = r - delta(sqrt(alpha² -
// beta²) - sqrt(alpha² - (beta+1)²)), which needs alpha > |beta + 1|. For {15, -5, 0.5}: sqrt(200)
// = 14.142 and sqrt(209) = 14.457, so mu = 0.03 + 0.5 * 0.315 ≈ 0.187.
double martingaleMu(double r, const Law& l) {
    return r - l.delta * (std::sqrt(l.alpha * l.alpha - l.beta * l.beta) -
                          std::sqrt(l.alpha * l.alpha - (l.beta + 1) * (l.beta + 1)));
}

// Builds the product of laws, maturities and strikes, with laws outermost and strikes innermost,
// at spot 100 and rate 0.03; the size is laws × maturities × strikes.
std::vector<Option> optionSet(const std::vector<Law>& laws, const std::vector<double>& maturities,
                              const std::vector<double>& strikes, double upper) {
    std::vector<Option> out;
    for (const Law& l : laws)
        for (const double T : maturities)
            for (const double K : strikes)
                out.push_back(
                    {100, K, T, 0.03, l.alpha, l.beta, l.delta, martingaleMu(0.03, l), upper});
    return out;
}

const std::vector<Law> ordinaryLaws = {{15, -5, 0.5}, {8, -3, 0.25}, {6, -1, 0.6}, {25, -2, 1.2}};
const std::vector<Law> heavyLaws = {
    {2.5, -0.5, 0.4}, {3, -1, 0.05}, {3, 0.5, 0.3}, {2.5, -0.2, 0.8}};

struct OptionSet {
    const char* name;
    std::vector<Option> options;
};

// Built once, on the first call, as a function-local static, so the pointers that main hands to
// RegisterBenchmark stay valid for the whole run. The sizes are ordinary 80 + 16 = 96, heavy 80,
// and short 80 + 48 = 128.
const std::vector<OptionSet>& sets() {
    static const std::vector<OptionSet> all = [] {
        std::vector<OptionSet> s;
        auto ordinary = optionSet(ordinaryLaws, {0.25, 0.5, 1, 2}, {80, 90, 100, 110, 120}, 5);
        // Eight extra options with the wider upper end 8, at two maturities and two strikes per
        // law.
        const auto ordinaryWide = optionSet(ordinaryLaws, {0.5, 2}, {90, 110}, 8);
        ordinary.insert(ordinary.end(), ordinaryWide.begin(), ordinaryWide.end());
        s.push_back({"ordinary", ordinary});
        s.push_back(
            {"heavy", optionSet(heavyLaws, {0.25, 0.5, 1, 2}, {80, 90, 100, 110, 120}, 20)});
        auto shortDated = optionSet(ordinaryLaws, {0.5 / 365, 1 / 365.0, 1 / 52.0, 1 / 12.0},
                                    {90, 95, 100, 105, 110}, 5);
        const auto shortHeavy =
            optionSet(heavyLaws, {0.5 / 365, 1 / 365.0, 1 / 52.0, 1 / 12.0}, {90, 100, 110}, 10);
        shortDated.insert(shortDated.end(), shortHeavy.begin(), shortHeavy.end());
        s.push_back({"short", shortDated});
        return s;
    }();
    return all;
}

using CallFn = double(LORVANE_CALL*)(double, double, double, double, double, double, double, double,
                                     double);

// The baseline with the exported function's calling convention.
double LORVANE_CALL twoWalks(double S, double K, double T, double r, double a, double b, double d,
                             double m, double u) {
    // Gives the baseline the CallFn type, so it goes through the same indirect call as the
    // exported price.
    return lorvane::detail::nigCallPriceTwoWalks(S, K, T, r, a, b, d, m, u);
}

void benchCall(benchmark::State& state, CallFn fn, const OptionSet* set) {
    // Reading a volatile pointer on every call keeps the compiler from inlining or devirtualising
    // the callee.
    CallFn volatile call = fn;
    for (auto _ : state)
        for (const Option& o : set->options)
            benchmark::DoNotOptimize(
                call(o.S, o.K, o.T, o.r, o.alpha, o.beta, o.delta, o.mu, o.upper));
    // The count is iterations times options; kIsRate | kInvert turns it into seconds per price.
    state.counters["per_price"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * set->options.size(),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void benchQags(benchmark::State& state, const OptionSet* set) {
    // With the handler off, a qags call that misses 1e-12 returns a status instead of aborting.
    // The status is not checked, and its result is still timed.
    gsl_set_error_handler_off();
    // Allocated outside the timed loop, so the allocation is not timed; qagsPrice needs at least
    // qagsLimit subintervals.
    gsl_integration_workspace* w = gsl_integration_workspace_alloc(lorvane::bench::qagsLimit);
    for (auto _ : state)
        for (const Option& o : set->options)
            benchmark::DoNotOptimize(lorvane::bench::qagsPrice(o.S, o.K, o.T, o.r, o.alpha, o.beta,
                                                               o.delta, o.mu, o.upper, w));
    gsl_integration_workspace_free(w);
    state.counters["per_price"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * set->options.size(),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Work per price, counted through the masses' walks.
struct CountWork {
    // Held as pointers so that every by-value copy of CountWork passed into the walks bumps the
    // same counters; this is why the const members can increment.
    long* bessel;
    long* kernel;
    void besselEvaluation() const noexcept { ++*bessel; }
    void kernelEvaluation() const noexcept { ++*kernel; }
};

struct Work {
    double besselSingle, kernelSingle, besselTwo, kernelTwo;
};

// Index 0 counts one walk over both tilts at once, and index 1 counts one walk per tilt. The
// totals are averaged over the set's options, and all sets here are non-empty.
Work countWork(const OptionSet& set) {
    using namespace lorvane::detail;
    long bessel[2] = {0, 0}, kernel[2] = {0, 0};
    for (const Option& o : set.options) {
        // Scales delta and mu by the maturity and takes the log-moneyness as the lower end, the
        // same inputs the price uses.
        const double lo = std::log(o.K / o.S), dT = o.T * o.delta, mT = o.T * o.mu;
        const NigMassPieces pieces = nigCallPieces(o.alpha, o.beta, dT, mT, lo, o.upper);
        // The tilt beta + 1 comes first, for the stock-measure mass P1, and beta second, for P2.
        const double both[2] = {o.beta + 1.0, o.beta};
        double masses[2];
        nigMassesOverPieces(o.alpha, both, dT, pieces, masses, CountWork{&bessel[0], &kernel[0]});
        for (const double b : both) {
            const double one[1] = {b};
            double mass[1];
            nigMassesOverPieces(o.alpha, one, dT, pieces, mass, CountWork{&bessel[1], &kernel[1]});
        }
    }
    const double n = static_cast<double>(set.options.size());
    return {bessel[0] / n, kernel[0] / n, bessel[1] / n, kernel[1] / n};
}

// pdfNIG against the textbook formula with one exponential and Boost's K1.
using BoostPolicy = boost::math::policies::policy<boost::math::policies::promote_double<false>>;

// The density alpha·delta/π · exp(delta·gamma + beta·(x - mu)) · K1(alpha·q)/q, with q = sqrt((x -
// mu)² + delta²). The exponential and K1 are evaluated separately and then multiplied.
double LORVANE_CALL plainDensityBoost(double x, double alpha, double beta, double delta,
                                      double mu) {
    const double d = x - mu;
    const double q = std::sqrt(d * d + delta * delta);
    const double gamma = std::sqrt(alpha * alpha - beta * beta);
    return alpha * delta / M_PI * std::exp(delta * gamma + beta * d) *
           boost::math::cyl_bessel_k(1, alpha * q, BoostPolicy()) / q;
}

struct DensityPoint {
    double x, alpha, beta, delta, mu;
};

// The ordinary laws are taken at maturities 0.25 and 1, with delta scaled by T, on 64 points from
// -1 to 2 (step 3/63 ≈ 0.048). The heavy laws use 64 points from -3 to 7, giving 512 + 256 = 768
// points in all.
const std::vector<DensityPoint>& densityPoints() {
    static const std::vector<DensityPoint> all = [] {
        std::vector<DensityPoint> p;
        for (const Law& l : ordinaryLaws)
            for (const double T : {0.25, 1.0})
                for (int i = 0; i < 64; ++i)
                    p.push_back({-1.0 + 3.0 * i / 63.0, l.alpha, l.beta, l.delta * T, 0.01});
        for (const Law& l : heavyLaws)
            for (int i = 0; i < 64; ++i)
                p.push_back({-3.0 + 10.0 * i / 63.0, l.alpha, l.beta, l.delta, 0.02});
        return p;
    }();
    return all;
}

using DensityFn = double(LORVANE_CALL*)(double, double, double, double, double);

// Same volatile-pointer call as benchCall; the sum keeps each result live.
void benchDensity(benchmark::State& state, DensityFn fn) {
    DensityFn volatile f = fn;
    const auto& points = densityPoints();
    for (auto _ : state) {
        double acc = 0;
        for (const DensityPoint& p : points) acc += f(p.x, p.alpha, p.beta, p.delta, p.mu);
        benchmark::DoNotOptimize(acc);
    }
    state.counters["per_call"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * points.size(),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Collects ns per price (per call) of each run, median where aggregated.
class SummaryReporter : public benchmark::ConsoleReporter {
   public:
    // Nanoseconds per item, keyed by the benchmark name without the "_median" suffix.
    std::map<std::string, double> perItem;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            // Keeps plain iteration runs and median aggregates; with
            // --benchmark_report_aggregates_only only the medians arrive.
            if (run.run_type != Run::RT_Iteration && run.aggregate_name != "median") continue;
            std::string name = run.benchmark_name();
            // When "_median" is absent, find returns npos, and substr(0, npos) keeps the whole
            // name.
            name = name.substr(0, name.find("_median"));
            for (const char* counter : {"per_price", "per_call"}) {
                const auto it = run.counters.find(counter);
                // The counter is in seconds per item because of kInvert; multiplying by 1e9 gives
                // nanoseconds.
                if (it != run.counters.end()) perItem[name] = it->second.value * 1e9;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

// Benchmarks must be registered before Initialize parses the flags. Each set gets the single walk,
// the two-walk baseline and qags, followed by the two density functions.
int main(int argc, char** argv) {
    for (const OptionSet& s : sets()) {
        const std::string name = s.name;
        benchmark::RegisterBenchmark(("single_walk/" + name).c_str(), benchCall, &NIG_Call_BS_style,
                                     &s);
        benchmark::RegisterBenchmark(("two_walks/" + name).c_str(), benchCall, &twoWalks, &s);
        benchmark::RegisterBenchmark(("gsl_qags/" + name).c_str(), benchQags, &s);
    }
    benchmark::RegisterBenchmark("pdfNIG", benchDensity, &pdfNIG);
    benchmark::RegisterBenchmark("plain_formula_boost_k1", benchDensity, &plainDensityBoost);
    benchmark::Initialize(&argc, argv);
    // Stops with status 2 before any run if a flag is unrecognised.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf(
        "\n| set | options | single walk | two walks (baseline) | single / baseline | GSL qags "
        "1e-12 "
        "| qags / single | Bessel evals single / baseline | kernel evals single / baseline |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|\n");
    for (const OptionSet& s : sets()) {
        const std::string name = s.name;
        // operator[] yields 0 for a name that never ran, for example one excluded by
        // --benchmark_filter; the ratios then come out as 0, inf or NaN.
        const double single = reporter.perItem["single_walk/" + name];
        const double two = reporter.perItem["two_walks/" + name];
        const double qags = reporter.perItem["gsl_qags/" + name];
        // The work is counted after all timing, so the counting walks do not disturb the
        // measurements.
        const Work w = countWork(s);
        std::printf(
            "| %s | %zu | %.0f ns | %.0f ns | %.3f | %.0f ns | %.2f | %.0f / %.0f | %.0f / %.0f "
            "|\n",
            s.name, s.options.size(), single, two, single / two, qags, qags / single,
            w.besselSingle, w.besselTwo, w.kernelSingle, w.kernelTwo);
    }
    const double pdf = reporter.perItem["pdfNIG"],
                 plain = reporter.perItem["plain_formula_boost_k1"];
    std::printf("\n| density | ns per call | ratio |\n|---|---|---|\n");
    // The plain formula is the reference, so its ratio is printed as 1.
    std::printf("| pdfNIG | %.1f | %.3f |\n| plain formula, Boost K1 | %.1f | 1 |\n", pdf,
                pdf / plain, plain);
    benchmark::Shutdown();
    return 0;
}
