// SPDX-License-Identifier: BSD-3-Clause
// Greeks and parameter sensitivities against central differences of the
// same truncated formula by mpmath (tests/data/options_greeks_reference.csv,
// from tools/gen/gen_options_reference.py): within 1e-8 relative + 1e-12 S.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "lorvane_options.h"
#include "reference_table.h"

namespace {

using lorvane::test::readReferenceTable;
using lorvane::test::toDouble;
using lorvane::test::toLongDouble;

// A NaN mu asks for the drift to be worked out, and a NaN limit for the limit to be worked out.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(OptionGreeks, MatchMpmathDifferentiation) {
    const auto table = readReferenceTable("options_greeks_reference.csv");
    ASSERT_GE(table.rows.size(), 14u);
    // Labels for failure messages, in the order of the reference columns 11 to 18 and of the
    // computed array.
    const char* names[] = {"price", "delta", "gamma", "theta", "rho", "d_alpha", "d_beta", "d_delta"};
    for (const auto& row : table.rows) {
        // Any kind field other than "call" is priced as a put.
        const int kind = row.fields[0] == "call" ? LORVANE_OPTION_CALL : LORVANE_OPTION_PUT;
        double v[8];
        for (int i = 0; i < 8; ++i) v[i] = toDouble(row.fields[1 + i]);
        // A "martingale" row passes NaN, so the drift is worked out instead of read.
        const double mu = row.fields[9] == "martingale" ? nan : toDouble(row.fields[9]);
        const double limit = toDouble(row.fields[10]);
        lorvane_greeks g;
        // Every row must succeed: a status other than LORVANE_OK stops this row's checks at once.
        ASSERT_EQ(lorvane_nig_greeks(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], mu, limit,
                                     kind, &g),
                  LORVANE_OK);
        const double computed[] = {g.price, g.delta, g.gamma, g.theta,
                                   g.rho, g.d_alpha, g.d_beta, g.d_delta};
        for (int i = 0; i < 8; ++i) {
            const long double reference = toLongDouble(row.fields[11 + i]);
            // The bound mixes a relative term with one scaled by the spot v[0]: for reference 5
            // and S 100 it is 5e-8 + 1e-10. Greeks near zero, such as a far strike's gamma, are
            // then held to the absolute term.
            EXPECT_LE(std::fabs(computed[i] - reference), 1e-8L * std::fabs(reference) + 1e-12L * v[0])
                << row.fields[0] << " K " << v[1] << " T " << v[2] << " mu " << row.fields[9] << ": " << names[i]
                << " " << computed[i] << " vs " << row.fields[11 + i];
        }
        // One Greek at a time: the same numbers.
        EXPECT_EQ(lorvane_nig_delta(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], mu, limit, kind), g.delta);
        EXPECT_EQ(lorvane_nig_gamma(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], mu, limit, kind), g.gamma);
        EXPECT_EQ(lorvane_nig_theta(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], mu, limit, kind), g.theta);
        EXPECT_EQ(lorvane_nig_rho(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], mu, limit, kind), g.rho);
        EXPECT_EQ(lorvane_nig_d_alpha(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], mu, limit, kind), g.d_alpha);
        EXPECT_EQ(lorvane_nig_d_beta(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], mu, limit, kind), g.d_beta);
        EXPECT_EQ(lorvane_nig_d_delta(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], mu, limit, kind), g.d_delta);
        // The price field is the price function's double.
        const double price = kind == LORVANE_OPTION_CALL
                                 ? lorvane_nig_call(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], mu, limit)
                                 : lorvane_nig_put(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], mu, limit);
        // Exact equality: the struct's price is the same double as the separate price function's,
        // not just close to it.
        EXPECT_EQ(g.price, price);
    }
}

// With the limits worked out, the Greeks are those at the worked-out limits.
TEST(OptionGreeks, WorkedOutLimitIsTheSafeLimit) {
    const double S = 100, K = 97, T = 0.3, r = 0.02, q = 0.01, a = 15, b = -5, d = 0.5;
    // This mu is used only to find the lower limit below; the call at 186 still passes NaN for mu.
    const double mu = lorvane_martingale_mu(r - q, a, b, d);
    const lorvane::Greeks worked = lorvane::nig_greeks(lorvane::OptionKind::put, S, K, T, r, q, a, b, d);
    // The worked-out Greeks must equal those at the safe lower limit with tail mass 1e-12, so the
    // put's worked-out limit is the lower one.
    const lorvane::Greeks given = lorvane::nig_greeks(lorvane::OptionKind::put, S, K, T, r, q, a, b, d,
                                                      nan, lorvane_safe_lower(a, b, d, mu, T, 1e-12));
    EXPECT_EQ(worked.delta, given.delta);
    EXPECT_EQ(worked.d_alpha, given.d_alpha);
}

TEST(OptionGreeks, BadInputGivesNaNAndTheStatus) {
    lorvane_greeks g;
    // Kind 7 is neither call nor put: the status is bad input and the fields are NaN.
    EXPECT_EQ(lorvane_nig_greeks(100, 100, 1, 0.03, 0, 15, -5, 0.5, nan, nan, 7, &g), LORVANE_BAD_INPUT);
    EXPECT_TRUE(std::isnan(g.delta));
    // Here beta + 1 = 4.5 exceeds alpha = 4, although |beta| < alpha.
    EXPECT_EQ(lorvane_nig_greeks(100, 100, 1, 0.03, 0, 4, 3.5, 0.5, nan, nan, LORVANE_OPTION_CALL, &g),
              LORVANE_BAD_INPUT);
    EXPECT_TRUE(std::isnan(g.gamma));
    // A single Greek has no status to return, so a negative strike shows only as a NaN result.
    EXPECT_TRUE(std::isnan(lorvane_nig_theta(100, -1, 1, 0.03, 0, 15, -5, 0.5, nan, nan, LORVANE_OPTION_PUT)));
}

}  // namespace
