// SPDX-License-Identifier: BSD-3-Clause
// K0(z) / K1(z), the ratio behind the fit's derivatives and the quantiles'
// starting points, against mpmath at 40 digits
// (tests/data/bessel_k0_k1_ratio_reference.csv, from
// tools/gen/gen_bessel_k0_k1_ratio_reference.py).
#include "companion/distribution/bessel_k0_k1_ratio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "reference_table.h"

namespace {

using lorvane::detail::besselK0K1Ratio;
using lorvane::test::readReferenceTable;
using lorvane::test::referenceRounding;
using lorvane::test::relativeError;
using lorvane::test::toDouble;
using lorvane::test::toLongDouble;

TEST(BesselK0K1Ratio, MatchesMpmath) {
    const auto table = readReferenceTable("bessel_k0_k1_ratio_reference.csv");
    ASSERT_GT(table.rows.size(), 80u);
    long double worst = 0;
    for (const auto& row : table.rows) {
        const double z = toDouble(row.fields[0]);
        const long double err = relativeError(besselK0K1Ratio(z), toLongDouble(row.fields[1]));
        // The series loses a little to cancellation just below the switch
        // to the continued fraction (K0 is a difference of terms ten times
        // its size there).
        EXPECT_LE(err, 1e-15L + referenceRounding()) << "z = " << z;
        worst = std::max(worst, err);
    }
    RecordProperty("worst_relative_error", std::to_string(static_cast<double>(worst)));
}

TEST(BesselK0K1Ratio, OutsideItsDomain) {
    EXPECT_TRUE(std::isnan(besselK0K1Ratio(0.0)));
    EXPECT_TRUE(std::isnan(besselK0K1Ratio(-1.0)));
    EXPECT_TRUE(std::isnan(besselK0K1Ratio(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_EQ(besselK0K1Ratio(std::numeric_limits<double>::infinity()), 1.0);
}

}  // namespace
