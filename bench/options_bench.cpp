// SPDX-License-Identifier: BSD-3-Clause
// The options layer against its baselines and a peer, in one run:
//
//   put vs call       the put and the call of the same strikes (masses over
//                     [lower, k] and [k, upper]), limits and mu given;
//   greeks vs price   all Greeks and parameter sensitivities of a call
//                     against its price;
//   iv vs QuantLib    the implied volatility of Black-Scholes prices against
//                     QuantLib's blackFormulaImpliedStdDev (Newton-safe from
//                     its approximate guess) at its default accuracy 1e-6 and
//                     at 1e-12, on the same prices: strikes from -3 to +3
//                     standard deviations, volatilities 5 % to 100 %,
//                     maturities one week to five years.
//
// Each counter "per_call" is the time of one call.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "lorvane_options.h"
#ifdef LORVANE_HAVE_QUANTLIB
#include <ql/pricingengines/blackformula.hpp>
#endif

namespace {

constexpr double S = 100, r = 0.03, q = 0.01, alpha = 15, beta = -5, delta = 0.5, T = 0.25;

struct Law {
    double mu, upper, lower;
};

const Law law = [] {
    const double mu = lorvane_martingale_mu(r - q, alpha, beta, delta);
    return Law{mu, lorvane_safe_upper(alpha, beta, delta, mu, T, 1e-12),
               lorvane_safe_lower(alpha, beta, delta, mu, T, 1e-12)};
}();

std::vector<double> strikes() {
    std::vector<double> ks;
    for (double K = 80; K <= 120; K += 2.5) ks.push_back(K);
    return ks;
}

void perCall(benchmark::State& state, std::size_t n) {
    state.counters["per_call"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(n),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Call(benchmark::State& state) {
    const auto ks = strikes();
    for (auto _ : state)
        for (double K : ks)
            benchmark::DoNotOptimize(lorvane_nig_call(S, K, T, r, q, alpha, beta, delta, law.mu, law.upper));
    perCall(state, ks.size());
}

void BM_Put(benchmark::State& state) {
    const auto ks = strikes();
    for (auto _ : state)
        for (double K : ks)
            benchmark::DoNotOptimize(lorvane_nig_put(S, K, T, r, q, alpha, beta, delta, law.mu, law.lower));
    perCall(state, ks.size());
}

void BM_Greeks(benchmark::State& state) {
    const auto ks = strikes();
    lorvane_greeks g;
    for (auto _ : state)
        for (double K : ks) {
            lorvane_nig_greeks(S, K, T, r, q, alpha, beta, delta, std::nan(""), law.upper,
                               LORVANE_OPTION_CALL, &g);
            benchmark::DoNotOptimize(g);
        }
    perCall(state, ks.size());
}

// Black-Scholes prices to invert: (forward, strike, maturity, price, kind).
struct Quote {
    double K, T, price;
    int kind;
};

std::vector<Quote> blackQuotes() {
    std::vector<Quote> quotes;
    for (double sigma : {0.05, 0.2, 0.5, 1.0})
        for (double t : {7.0 / 365, 0.25, 1.0, 5.0})
            for (double z = -3; z <= 3; z += 0.5) {
                const double K = S * std::exp((r - q) * t - z * sigma * std::sqrt(t));
                const int kind = z > 0 ? LORVANE_OPTION_PUT : LORVANE_OPTION_CALL;  // out of the money
                quotes.push_back({K, t, lorvane_bs_price(S, K, t, r, q, sigma, kind), kind});
            }
    return quotes;
}

void BM_ImpliedVol(benchmark::State& state) {
    const auto quotes = blackQuotes();
    for (auto _ : state)
        for (const Quote& c : quotes)
            benchmark::DoNotOptimize(lorvane_bs_implied_vol(c.price, S, c.K, c.T, r, q, c.kind));
    perCall(state, quotes.size());
}

#ifdef LORVANE_HAVE_QUANTLIB
void quantLibImpliedVol(benchmark::State& state, double accuracy) {
    const auto quotes = blackQuotes();
    for (auto _ : state)
        for (const Quote& c : quotes) {
            const double discount = std::exp(-r * c.T);
            const double forward = S * std::exp((r - q) * c.T);
            const auto type = c.kind == LORVANE_OPTION_CALL ? QuantLib::Option::Call : QuantLib::Option::Put;
            const double stdDev = QuantLib::blackFormulaImpliedStdDev(
                type, c.K, forward, c.price, discount, 0.0, QuantLib::Null<QuantLib::Real>(),
                accuracy, 100);
            benchmark::DoNotOptimize(stdDev / std::sqrt(c.T));
        }
    perCall(state, quotes.size());
}

void BM_QuantLibImpliedVolDefault(benchmark::State& state) { quantLibImpliedVol(state, 1e-6); }
void BM_QuantLibImpliedVol1e12(benchmark::State& state) { quantLibImpliedVol(state, 1e-12); }
BENCHMARK(BM_QuantLibImpliedVolDefault);
BENCHMARK(BM_QuantLibImpliedVol1e12);
#endif

BENCHMARK(BM_Call);
BENCHMARK(BM_Put);
BENCHMARK(BM_Greeks);
BENCHMARK(BM_ImpliedVol);

}  // namespace

BENCHMARK_MAIN();
