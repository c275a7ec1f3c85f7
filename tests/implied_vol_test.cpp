// SPDX-License-Identifier: BSD-3-Clause
// Black-Scholes implied volatility and price against mpmath
// (tests/data/implied_vol_reference.csv, from tools/gen/gen_options_reference.py):
// for a price rounded from sigma, |iv - sigma| <= 4 ulp(sigma) + ulp(price) /
// vega, over |ln(F/K)| up to 10 standard deviations, sigma from 0.1 % to
// 500 %, maturities from one day to 30 years, calls and puts; the prices the
// rounding has pushed onto a bound give NaN with the bound named, or 0.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "lorvane_options.h"
#include "reference_table.h"

namespace {

using lorvane::test::readReferenceTable;
using lorvane::test::toDouble;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

double ulp(double x) { return std::nextafter(std::fabs(x), HUGE_VAL) - std::fabs(x); }

TEST(ImpliedVol, RecoversTheVolatilityAPriceWasRoundedFrom) {
    const auto table = readReferenceTable("implied_vol_reference.csv");
    ASSERT_GT(table.rows.size(), 2000u);
    double worstRatio = 0;
    for (const auto& row : table.rows) {
        const int kind = row.fields[0] == "call" ? LORVANE_OPTION_CALL : LORVANE_OPTION_PUT;
        const double S = toDouble(row.fields[1]), K = toDouble(row.fields[2]), T = toDouble(row.fields[3]),
                     r = toDouble(row.fields[4]), q = toDouble(row.fields[5]), sigma = toDouble(row.fields[6]),
                     price = toDouble(row.fields[7]), vega = toDouble(row.fields[8]);
        const std::string& expected = row.fields[9];
        const double iv = lorvane_bs_implied_vol(price, S, K, T, r, q, kind);
        const int status = lorvane_bs_implied_vol_status(price, S, K, T, r, q, kind);
        const auto where = [&] {
            return row.fields[0] + " S " + row.fields[1] + " K " + std::to_string(K) + " T " + std::to_string(T) +
                   " sigma " + std::to_string(sigma) + " price " + row.fields[7];
        };
        if (expected == "ok") {
            const double tolerance = 4 * ulp(sigma) + ulp(price) / vega;
            EXPECT_EQ(status, LORVANE_OK) << where();
            EXPECT_LE(std::fabs(iv - sigma), tolerance) << where() << " iv " << iv;
            worstRatio = std::max(worstRatio, std::fabs(iv - sigma) / tolerance);
            // The price back from sigma: a few ulp near the money, growing
            // like 2 h^2 ulp with h = ln(F/K) / (sigma sqrt T) far from it.
            const double back = lorvane_bs_price(S, K, T, r, q, sigma, kind);
            const double h = std::log(S * std::exp((r - q) * T) / K) / (sigma * std::sqrt(T));
            EXPECT_LE(std::fabs(back - price), (6 + 2 * h * h) * ulp(price))
                << where() << " back " << back;
        } else if (expected == "zero") {
            EXPECT_EQ(iv, 0.0) << where();
            EXPECT_EQ(status, LORVANE_OK) << where();
        } else if (expected == "above") {
            EXPECT_TRUE(std::isnan(iv)) << where();
            EXPECT_EQ(status, LORVANE_ABOVE_MAXIMUM) << where();
        } else {
            EXPECT_TRUE(std::isnan(iv)) << where();
            EXPECT_EQ(status, LORVANE_BELOW_INTRINSIC) << where();
        }
    }
    RecordProperty("worst_error_over_tolerance", std::to_string(worstRatio));
}

TEST(ImpliedVol, PricesOutsideTheBoundsAreNamed) {
    const double S = 100, K = 90, T = 0.5, r = 0.03, q = 0.01;
    const double spot = S * std::exp(-q * T), strike = K * std::exp(-r * T);
    struct Case {
        double price;
        int kind, status;
    };
    const Case cases[] = {
        {spot - strike - 0.01, LORVANE_OPTION_CALL, LORVANE_BELOW_INTRINSIC},
        {-1.0, LORVANE_OPTION_PUT, LORVANE_BELOW_INTRINSIC},
        {spot * (1 + 1e-12), LORVANE_OPTION_CALL, LORVANE_ABOVE_MAXIMUM},
        {spot + 1, LORVANE_OPTION_CALL, LORVANE_ABOVE_MAXIMUM},
        {strike * (1 + 1e-12), LORVANE_OPTION_PUT, LORVANE_ABOVE_MAXIMUM},
        {nan, LORVANE_OPTION_CALL, LORVANE_BAD_INPUT},
        {5.0, 3, LORVANE_BAD_INPUT},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(std::isnan(lorvane_bs_implied_vol(c.price, S, K, T, r, q, c.kind))) << c.price;
        EXPECT_EQ(lorvane_bs_implied_vol_status(c.price, S, K, T, r, q, c.kind), c.status) << c.price;
    }
    // Without rates the bounds are exact doubles: S for a call, K for a put.
    EXPECT_EQ(lorvane_bs_implied_vol_status(S, S, K, T, 0, 0, LORVANE_OPTION_CALL), LORVANE_ABOVE_MAXIMUM);
    EXPECT_EQ(lorvane_bs_implied_vol_status(K, S, K, T, 0, 0, LORVANE_OPTION_PUT), LORVANE_ABOVE_MAXIMUM);
    EXPECT_EQ(lorvane_bs_implied_vol_status(std::nextafter(S, 0.0), S, K, T, 0, 0, LORVANE_OPTION_CALL),
              LORVANE_OK);
    // One ulp below the intrinsic value is within the price's rounding (no
    // time value: 0); a clear shortfall is below the bound.
    EXPECT_EQ(lorvane_bs_implied_vol(std::nextafter(S - K, 0.0), S, K, T, 0, 0, LORVANE_OPTION_CALL), 0.0);
    EXPECT_EQ(lorvane_bs_implied_vol_status(S - K - 1e-9, S, K, T, 0, 0, LORVANE_OPTION_CALL),
              LORVANE_BELOW_INTRINSIC);
    EXPECT_EQ(lorvane_bs_implied_vol_status(5, -S, K, T, r, q, LORVANE_OPTION_PUT), LORVANE_BAD_INPUT);
    EXPECT_EQ(lorvane_bs_implied_vol_status(5, S, K, 0, r, q, LORVANE_OPTION_PUT), LORVANE_BAD_INPUT);
    // At the intrinsic value exactly: no time value, volatility 0.
    EXPECT_EQ(lorvane_bs_implied_vol(0.0, S, 200, T, r, q, LORVANE_OPTION_CALL), 0.0);
    int status = -1;
    EXPECT_TRUE(std::isnan(lorvane::bs_implied_vol(lorvane::OptionKind::call, spot, S, K, T, r, q, &status)));
    EXPECT_EQ(status, LORVANE_ABOVE_MAXIMUM);
    EXPECT_STRNE(lorvane_status_message(LORVANE_BELOW_INTRINSIC), lorvane_status_message(LORVANE_ABOVE_MAXIMUM));
}

}  // namespace
