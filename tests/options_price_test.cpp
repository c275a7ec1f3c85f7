// SPDX-License-Identifier: BSD-3-Clause
// Calls and puts with a dividend yield: against mpmath on a market grid
// (tests/data/options_price_reference.csv, from tools/gen/gen_options_reference.py),
// the call without dividends against the module's call bit for bit, the
// worked-out inputs, parity within the tail mass, and the domain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "lorvane.h"
#include "lorvane_options.h"
#include "nig/nig_probability.h"
#include "reference_table.h"

namespace {

using lorvane::test::readReferenceTable;
using lorvane::test::toDouble;
using lorvane::test::toLongDouble;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(OptionPrices, MatchMpmathOnAMarketGrid) {
    const auto table = readReferenceTable("options_price_reference.csv");
    ASSERT_GE(table.rows.size(), 96u);
    for (const auto& row : table.rows) {
        const bool call = row.fields[0] == "call";
        double v[10];
        for (int i = 0; i < 10; ++i) v[i] = toDouble(row.fields[1 + i]);
        const long double reference = toLongDouble(row.fields[11]);
        const double price = call ? lorvane_nig_call(v[0], v[1], v[2], v[3], v[4], v[5], v[6],
                                                     v[7], v[8], v[9])
                                  : lorvane_nig_put(v[0], v[1], v[2], v[3], v[4], v[5], v[6],
                                                    v[7], v[8], v[9]);
        EXPECT_LE(std::fabs(price - reference), 1e-10L * std::fabs(reference) + 1e-13L * v[0])
            << row.fields[0] << " K " << v[1] << " T " << v[2] << " alpha " << v[5] << ": " << price
            << " vs " << row.fields[11];
    }
}

// With q = 0 the companion's call is the module's call, bit for bit, over a
// sweep of strikes, maturities, rates, laws and limits, given or worked out.
TEST(OptionPrices, CallWithoutDividendIsTheModulesCall) {
    const double laws[][3] = {{15, -5, 0.5}, {6, -1, 0.6}, {50, 0, 2}, {2.5, -0.5, 0.4},
                              {300, 40, 0.02}, {25, -2, 1.2}};
    const double maturities[] = {1.0 / 365, 0.02, 0.25, 1, 5, 30};
    const double rates[] = {0.0, 0.03, -0.01};
    int compared = 0;
    for (const auto& law : laws)
        for (double T : maturities)
            for (double r : rates) {
                const double mu = lorvane_martingale_mu(r, law[0], law[1], law[2]);
                const double upper = lorvane_safe_upper(law[0], law[1], law[2], mu, T, 1e-12);
                for (double K = 20; K <= 500; K *= 1.17) {
                    const double module = NIG_Call_BS_style(100, K, T, r, law[0], law[1], law[2],
                                                            mu, upper);
                    if (!(std::log(K / 100) < upper)) continue;  // empty interval: see below
                    const double given =
                        lorvane_nig_call(100, K, T, r, 0.0, law[0], law[1], law[2], mu, upper);
                    const double workedOut =
                        lorvane_nig_call(100, K, T, r, 0.0, law[0], law[1], law[2], nan, nan);
                    EXPECT_EQ(std::memcmp(&given, &module, sizeof given), 0)
                        << "K " << K << " T " << T << " r " << r << ": " << given << " vs " << module;
                    EXPECT_EQ(std::memcmp(&workedOut, &module, sizeof given), 0);
                    ++compared;
                }
            }
    EXPECT_GT(compared, 1000);
}

// A strike beyond the limit leaves an empty interval: the option is worth 0
// (the law leaves at most the tail mass there), where the module's formula
// integrates the reversed interval and gives the negated masses' price.
TEST(OptionPrices, StrikeBeyondTheLimitIsWorthZero) {
    const double mu = lorvane_martingale_mu(0.03, 15, -5, 0.5);
    EXPECT_NE(NIG_Call_BS_style(100, 400, 0.25, 0.03, 15, -5, 0.5, mu, 0.5), 0.0);
    EXPECT_EQ(lorvane_nig_call(100, 400, 0.25, 0.03, 0.0, 15, -5, 0.5, mu, 0.5), 0.0);
    EXPECT_EQ(lorvane_nig_put(100, 20, 0.25, 0.03, 0.0, 15, -5, 0.5, mu, -0.5), 0.0);
    EXPECT_EQ(lorvane_nig_call(100, 1e6, 0.25, 0.03, 0.0, 15, -5, 0.5, nan, nan), 0.0);
    EXPECT_EQ(lorvane_nig_put(100, 1e-4, 0.25, 0.03, 0.0, 15, -5, 0.5, nan, nan), 0.0);
}

// NaN asks for mu (the drift for r - q) and the limit (at the stated tail
// mass) to be worked out: the same doubles as passing them.
TEST(OptionPrices, WorkedOutInputsAreTheDocumentedOnes) {
    const double S = 100, T = 0.75, r = 0.04, q = 0.025, a = 8, b = -3, d = 0.25;
    const double mu = lorvane_martingale_mu(r - q, a, b, d);
    const double upper = lorvane_safe_upper(a, b, d, mu, T, LORVANE_OPTIONS_TAIL_MASS);
    const double lower = lorvane_safe_lower(a, b, d, mu, T, LORVANE_OPTIONS_TAIL_MASS);
    for (double K : {60.0, 95.0, 100.0, 130.0}) {
        EXPECT_EQ(lorvane_nig_call(S, K, T, r, q, a, b, d, nan, nan),
                  lorvane_nig_call(S, K, T, r, q, a, b, d, mu, upper));
        EXPECT_EQ(lorvane_nig_put(S, K, T, r, q, a, b, d, nan, nan),
                  lorvane_nig_put(S, K, T, r, q, a, b, d, mu, lower));
        EXPECT_EQ(lorvane::nig_put(S, K, T, r, q, a, b, d),
                  lorvane_nig_put(S, K, T, r, q, a, b, d, mu, lower));
    }
}

// The safe lower limit leaves the tail mass below it: the law (the heavier
// left tail of the two) has mass tol below, to the search's accuracy.
TEST(OptionPrices, SafeLowerLeavesTheTailMassBelow) {
    const double laws[][4] = {{15, -5, 0.5, 0.18}, {6, -1, 0.6, 0.08}, {3, 1, 0.3, -0.2},
                              {50, 0, 2, 0.01}};
    for (const auto& law : laws)
        for (double T : {1.0 / 365, 0.5, 5.0})
            for (double tol : {1e-12, 1e-6}) {
                const double lower = lorvane_safe_lower(law[0], law[1], law[2], law[3], T, tol);
                ASSERT_TRUE(std::isfinite(lower));
                const double mean = law[3] * T;
                double below = 0;  // the mass below lower, out to far beyond it
                for (double from = lower, width = 1.0 / (law[0] + law[1]); width < 1e4; width *= 4) {
                    below += lorvane::detail::NIG_Prob_BS_style(law[0], law[1], law[2] * T,
                                                                 law[3] * T, from - width, from);
                    from -= width;
                }
                EXPECT_LE(below, tol * (1 + 1e-6)) << law[0] << " " << T << " " << tol;
                EXPECT_GE(below, tol * 0.99) << law[0] << " " << T << " " << tol;
                EXPECT_LT(lower, mean);
            }
}

// call - put = S e^(-qT) - K e^(-rT) but for the two cut tails: within
// 2 m max(S e^(-qT), K e^(-rT)) plus the rule's error, m the tail mass.
TEST(OptionPrices, ParityHoldsWithinTheTailMass) {
    const double laws[][3] = {{15, -5, 0.5}, {6, -1, 0.6}, {50, 0, 2}, {3, -1, 1.5}};
    for (const auto& law : laws)
        for (double T : {1.0 / 365, 0.1, 1.0, 10.0})
            for (double q : {0.0, 0.03})
                for (double K : {50.0, 90.0, 100.0, 110.0, 200.0}) {
                    const double S = 100, r = 0.02;
                    const double call = lorvane_nig_call(S, K, T, r, q, law[0], law[1], law[2], nan, nan);
                    const double put = lorvane_nig_put(S, K, T, r, q, law[0], law[1], law[2], nan, nan);
                    const double spot = S * std::exp(-q * T), strike = K * std::exp(-r * T);
                    const double bound = 2 * LORVANE_OPTIONS_TAIL_MASS * std::max(spot, strike) +
                                         1e-13 * std::max(spot, strike);
                    EXPECT_LE(std::fabs(call - put - (spot - strike)), bound)
                        << "alpha " << law[0] << " T " << T << " q " << q << " K " << K;
                }
}

TEST(OptionPrices, OutsideTheDomainIsNaN) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double S, K, T, r, q, alpha, beta, delta, mu, limit;
    };
    const Case cases[] = {
        {-100, 100, 1, 0.03, 0, 15, -5, 0.5, nan, nan},  // spot
        {100, 0, 1, 0.03, 0, 15, -5, 0.5, nan, nan},     // strike
        {100, 100, 0, 0.03, 0, 15, -5, 0.5, nan, nan},   // maturity
        {100, 100, 1, nan, 0, 15, -5, 0.5, nan, nan},    // rate
        {100, 100, 1, 0.03, inf, 15, -5, 0.5, nan, nan}, // dividend yield
        {100, 100, 1, 0.03, 0, 4, 3.5, 0.5, nan, nan},   // alpha < |beta + 1|
        {100, 100, 1, 0.03, 0, 4, -4.5, 0.5, nan, nan},  // alpha < |beta|
        {100, 100, 1, 0.03, 0, 15, -5, 0, nan, nan},     // delta
        {100, 100, 1, 0.03, 0, 15, -5, 0.5, inf, nan},   // mu
        {100, 100, 1, 0.03, 0, 15, -5, 0.5, 0.1, inf},   // limit
        {100, 100, 2, 0.03, 0, 15, -5, 0.5, 350.5, nan}, // location mu T beyond 700
        {100, 100, 1, 1e10, 0, 15, -5, 0.5, nan, nan},   // ... worked out from r
        {100, 100, 1, 0.03, 1e3, 15, -5, 0.5, nan, nan}, // ... from r - q
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(std::isnan(lorvane_nig_call(c.S, c.K, c.T, c.r, c.q, c.alpha, c.beta, c.delta,
                                                c.mu, c.limit)));
        EXPECT_TRUE(std::isnan(lorvane_nig_put(c.S, c.K, c.T, c.r, c.q, c.alpha, c.beta, c.delta,
                                               c.mu, -c.limit)));
    }
}

// Up to the edge of the location's range the price is the forward's: a
// drift of 700 a year leaves the strike 700 below the law, so the call is
// S - K e^(-rT) and the put 0, both to within the tail mass.
TEST(OptionPrices, ALocationAtTheEdgeOfItsRangeIsPriced) {
    const double call = lorvane_nig_call(100, 100, 1, 699, 0, 15, -5, 0.5, nan, nan);
    EXPECT_NEAR(call, 100.0, 100 * 2e-12);
    EXPECT_NEAR(lorvane_nig_put(100, 100, 1, 699, 0, 15, -5, 0.5, nan, nan), 0.0, 1e-300);
    EXPECT_TRUE(std::isnan(lorvane_nig_call(100, 100, 1, 701, 0, 15, -5, 0.5, nan, nan)));
}

}  // namespace
