// SPDX-License-Identifier: BSD-3-Clause
// The worked-out inputs: the martingale drift and the safe upper limit,
// against mpmath references (tests/data/inputs_reference.csv, from
// tools/gen/gen_inputs_reference.py), and their behaviour outside the domain.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "lorvane.h"
#include "lorvane_inputs.h"
#include "reference_table.h"

namespace {

using lorvane::test::checkReferenceTable;
using lorvane::test::readReferenceTable;
using lorvane::test::ReferenceCheck;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(Inputs, MatchMpmath) {
    const auto table = readReferenceTable("inputs_reference.csv");
    const ReferenceCheck drift{
        {}, "", [](const auto& v) { return lorvane::martingale_mu(v[0], v[1], v[2], v[3]); },
        // A few roundings in the correction term, whose size bounds the error.
        [](const std::vector<double>& v, long double reference) {
            const long double correction = std::fabs(static_cast<long double>(v[0]) - reference);
            return 8 * std::numeric_limits<double>::epsilon() * (std::fabs(v[0]) + correction);
        },
        "drift", 4};
    const ReferenceCheck upper{
        {}, "", [](const auto& v) { return lorvane::safe_upper(v[0], v[1], v[2], v[3], v[4], v[5]); },
        // The limit is located to 1e-10 of the tilted tail's decay length;
        // the tail mass, and so the root, to about 1e-13 of it.
        [](const std::vector<double>& v, long double reference) {
            const double decay = 1.0 / (v[0] - v[1] - 1.0);
            return 1e-9L * (decay + std::fabs(reference));
        },
        "upper", 6};
    for (const auto& check : {drift, upper}) {
        const auto report = checkReferenceTable(table, check);
        EXPECT_GT(report.checked, 0u) << check.kind;
        EXPECT_TRUE(report.failures.empty()) << check.kind << ": " << report.summary();
    }
    // The C entry points give the same doubles.
    for (const auto& row : table.rows) {
        const std::vector<double> v = lorvane::csv::numbers(row.fields);
        if (row.fields[0] == "drift")
            EXPECT_EQ(lorvane_martingale_mu(v[1], v[2], v[3], v[4]), lorvane::martingale_mu(v[1], v[2], v[3], v[4]));
        else
            EXPECT_EQ(lorvane_safe_upper(v[1], v[2], v[3], v[4], v[5], v[6]),
                      lorvane::safe_upper(v[1], v[2], v[3], v[4], v[5], v[6]));
    }
}

// With mu and upper worked out, a deep in-the-money call is worth
// S - K e^(-rT): both masses reach 1 to within the tolerance.
TEST(Inputs, DeepInTheMoneyPriceIsTheForwardValue) {
    const double r = 0.03, alpha = 15, beta = -5, delta = 0.5, T = 1, S = 100, K = 1;
    const double mu = lorvane::martingale_mu(r, alpha, beta, delta);
    const double upper = lorvane::safe_upper(alpha, beta, delta, mu, T);
    const double price = NIG_Call_BS_style(S, K, T, r, alpha, beta, delta, mu, upper);
    EXPECT_NEAR(price, S - K * std::exp(-r * T), 1e-9);
}

TEST(Inputs, OutsideTheDomainGiveNaN) {
    const struct {
        double r, alpha, beta, delta;
    } drifts[] = {
        {0.03, 4.0, 4.5, 0.5},   // alpha < |beta|
        {0.03, 4.0, 3.5, 0.5},   // alpha < |beta + 1|
        {nan, 15.0, -5.0, 0.5},
        {0.03, nan, -5.0, 0.5},
    };
    for (const auto& c : drifts)
        EXPECT_TRUE(std::isnan(lorvane::martingale_mu(c.r, c.alpha, c.beta, c.delta)))
            << c.alpha << " " << c.beta;

    const double mu = 0.1;
    const struct {
        double alpha, beta, delta, mu, T, tol;
    } uppers[] = {
        {4.0, 3.5, 0.5, mu, 1.0, 1e-12},    // tilted law outside its domain
        {4.0, -4.5, 0.5, mu, 1.0, 1e-12},   // law outside its domain
        {15.0, -5.0, 0.0, mu, 1.0, 1e-12},  // delta = 0
        {15.0, -5.0, -0.5, mu, 1.0, 1e-12},
        {15.0, -5.0, 0.5, mu, 0.0, 1e-12},  // T = 0
        {15.0, -5.0, 0.5, mu, inf, 1e-12},
        {15.0, -5.0, 0.5, inf, 1.0, 1e-12},
        {15.0, -5.0, 0.5, mu, 1.0, 0.0},    // tol outside (0, 1)
        {15.0, -5.0, 0.5, mu, 1.0, 1.0},
        {15.0, -5.0, 0.5, mu, 1.0, nan},
        {inf, -5.0, 0.5, mu, 1.0, 1e-12},
        {15.0, nan, 0.5, mu, 1.0, 1e-12},
    };
    for (const auto& c : uppers)
        EXPECT_TRUE(std::isnan(lorvane::safe_upper(c.alpha, c.beta, c.delta, c.mu, c.T, c.tol)))
            << c.alpha << " " << c.beta << " " << c.delta << " " << c.mu << " " << c.T << " "
            << c.tol;
}

// A smaller tolerance moves the limit out, never in.
TEST(Inputs, UpperGrowsAsTheToleranceShrinks) {
    double previous = -inf;
    for (double tol = 0.1; tol > 1e-200; tol *= 1e-7) {
        const double upper = lorvane::safe_upper(6.0, -1.0, 0.6, 0.08, 0.25, tol);
        EXPECT_GT(upper, previous) << tol;
        previous = upper;
    }
}

}  // namespace
