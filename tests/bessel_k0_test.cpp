// SPDX-License-Identifier: BSD-3-Clause
// K0 and K0/K1 of the Greeks' scores against mpmath
// (tests/data/bessel_k0_reference.csv, from tools/gen/gen_options_reference.py).
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "companion/options/bessel_k0.h"
#include "reference_table.h"

namespace {

using lorvane::test::readReferenceTable;
using lorvane::test::relativeError;
using lorvane::test::toDouble;
using lorvane::test::toLongDouble;

// Each reference row gives z, K0(z) and K0(z)/K1(z), and both values must agree to a relative
// error of 4e-15.
TEST(BesselK0, MatchesMpmath) {
    const auto table = readReferenceTable("bessel_k0_reference.csv");
    for (const auto& row : table.rows) {
        const double z = toDouble(row.fields[0]);
        const long double k0 = toLongDouble(row.fields[1]), ratio = toLongDouble(row.fields[2]);
        // K0 is checked only where the reference is above the smallest normal double, because a
        // subnormal result cannot carry that relative accuracy; the ratio is checked on every row.
        if (k0 > DBL_MIN) {
            EXPECT_LE(relativeError(lorvane::detail::besselK0(z), k0), 4e-15L) << z;
        }
        EXPECT_LE(relativeError(lorvane::detail::besselK0OverK1(z), ratio), 4e-15L) << z;
    }
    // A negative argument lies outside the domain and must come out NaN.
    EXPECT_TRUE(std::isnan(lorvane::detail::besselK0(-1.0)));
}

}  // namespace
