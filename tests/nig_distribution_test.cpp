// SPDX-License-Identifier: BSD-3-Clause
// The NIG law as a distribution: distribution and survival functions,
// quantiles and expected shortfall against mpmath, quantiles by round trip over
// the whole range of p, expected shortfall, the density and its logarithm,
// the moments, and what every function returns outside the domain.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "lorvane_distribution.h"
#include "reference_table.h"

namespace {

using lorvane::test::readReferenceTable;
using lorvane::test::relativeError;
using lorvane::test::toDouble;
using lorvane::test::toLongDouble;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

struct Law {
    double alpha, beta, delta, mu;
};

std::string describe(const Law& law) {
    std::ostringstream out;
    out.precision(17);
    out << "law (" << law.alpha << ", " << law.beta << ", " << law.delta << ", " << law.mu << ")";
    return out.str();
}

double deltaGamma(const Law& law) {
    return law.delta * std::sqrt((law.alpha - law.beta) * (law.alpha + law.beta));
}

// The laws of the reference table, and a few more for the round trips.
const std::vector<Law> laws = {
    {1.5, 0.3, 1.0, 0.2},      {60.0, -6.0, 0.012, 0.0012}, {10.0, 9.99, 0.5, 0.0},
    {10.0, -9.99, 0.5, 0.0},   {1e-3, 5e-4, 1.0, 0.0},      {2e-3, -1.998e-3, 0.5, 1.0},
    {2.0, 0.4, 1e-6, 0.05},    {1e3, 300.0, 1e-6, 0.0},     {100.0, 30.0, 2.0, 0.0},
    {400.0, -100.0, 1.0, 0.5}, {0.1, 0.09, 1.0, 0.0},       {15.0, -5.0, 0.5, -0.04},
    {1e4, 0.0, 1.0, 0.0},
};

// The accuracy promised for cdf and sf: 1e-13 of the value, or 1e-15 delta
// gamma where the law's exponent delta gamma exceeds 100; values below
// 1e-290 only have to stay in [0, 1e-289].
double massTolerance(const Law& law) {
    return std::fmax(1e-13, 1e-15 * deltaGamma(law));
}

// cdf or sf at x against an mpmath value, relative to itself.
void expectMass(bool upper, const Law& law, double x, long double reference, int line) {
    const double got = upper ? lorvane_nig_sf(x, law.alpha, law.beta, law.delta, law.mu)
                             : lorvane_nig_cdf(x, law.alpha, law.beta, law.delta, law.mu);
    const char* function = upper ? "sf" : "cdf";
    if (reference >= 1e-290L) {
        EXPECT_LE(relativeError(got, reference), massTolerance(law))
            << function << " at x = " << x << ", " << describe(law) << ": " << got << " against "
            << static_cast<double>(reference) << " (line " << line << ")";
    } else {
        EXPECT_TRUE(got >= 0 && got <= 1e-289) << function << " at x = " << x << ", " << describe(law);
    }
}

// ppf(p) (or isf(p)) against an mpmath quantile: a relative error e of the
// mass moves the quantile by e p / f; and a few units in the last place.
// The value at risk is the lower quantile's negative.
void expectQuantile(bool upper, const Law& law, double p, long double reference) {
    const double q = upper ? lorvane_nig_isf(p, law.alpha, law.beta, law.delta, law.mu)
                           : lorvane_nig_ppf(p, law.alpha, law.beta, law.delta, law.mu);
    const double f = lorvane_nig_pdf(static_cast<double>(reference), law.alpha, law.beta, law.delta, law.mu);
    const long double allowed =
        massTolerance(law) * p / f + 4.0L * std::fabs(static_cast<double>(reference)) * DBL_EPSILON;
    EXPECT_LE(std::fabs(q - reference), allowed)
        << (upper ? "isf(" : "ppf(") << p << "), " << describe(law) << ": " << q << " against "
        << static_cast<double>(reference);
    if (!upper) {
        EXPECT_EQ(lorvane_nig_value_at_risk(p, law.alpha, law.beta, law.delta, law.mu), -q);
    }
}

// The expected shortfall at level p within 1e-12 of an mpmath value.
void expectShortfall(const Law& law, double p, long double reference) {
    const double es = lorvane_nig_expected_shortfall(p, law.alpha, law.beta, law.delta, law.mu);
    EXPECT_LE(relativeError(es, reference), 1e-12)
        << "ES at p = " << p << ", " << describe(law) << ": " << es << " against " << static_cast<double>(reference);
}

// The distribution functions against the mpmath table of the Python
// package's tests (python/tests/data/nig_distribution_reference.csv, from
// tools/gen/gen_nig_python_reference.py: 40 digits, the law as a normal
// variance-mean mixture, each value on two subdivisions): cdf and sf each
// relative to itself, quantiles within what the mass's accuracy allows,
// expected shortfall within 1e-12.
constexpr const char* mixtureTable = "../../python/tests/data/nig_distribution_reference.csv";

Law lawOfMixtureRow(const lorvane::test::ReferenceTable::Row& row) {
    return {toDouble(row.fields[2]), toDouble(row.fields[3]), toDouble(row.fields[4]), toDouble(row.fields[5])};
}

TEST(NigDistribution, CdfAndSfMatchMpmathEachRelativeToItself) {
    const auto table = readReferenceTable(mixtureTable);
    int rows = 0;
    for (const auto& row : table.rows) {
        const std::string& function = row.fields[1];
        if (function != "cdf" && function != "sf") continue;
        ++rows;
        expectMass(function == "sf", lawOfMixtureRow(row), toDouble(row.fields[6]), toLongDouble(row.fields[7]),
                   static_cast<int>(row.line));
    }
    EXPECT_GT(rows, 60);
}

TEST(NigDistribution, ExpectedShortfallAndQuantileMatchMpmath) {
    const auto table = readReferenceTable(mixtureTable);
    int rows = 0;
    for (const auto& row : table.rows) {
        const std::string& function = row.fields[1];
        const double p = toDouble(row.fields[6]);
        const long double reference = toLongDouble(row.fields[7]);
        if (function == "expected_shortfall") {
            expectShortfall(lawOfMixtureRow(row), p, reference);
        } else if (function == "ppf" || function == "isf") {
            expectQuantile(function == "isf", lawOfMixtureRow(row), p, reference);
        } else {
            continue;
        }
        ++rows;
    }
    EXPECT_GT(rows, 30);
}

// The wider mpmath table (tests/data/nig_distribution_reference.csv, from
// tools/gen/gen_nig_distribution_reference.py): eleven laws, each point's
// two tails integrated from their own sides with two quadrature methods,
// from the body out to 1e4 delta and masses near 1e-285; "tail" rows hold
// x, cdf and sf, "es" rows a level p, its lower quantile and the expected
// shortfall.
TEST(NigDistribution, MatchesTheWiderMpmathTableFromBothSides) {
    const auto table = readReferenceTable("nig_distribution_reference.csv");
    int tails = 0, shortfalls = 0;
    for (const auto& row : table.rows) {
        const Law law{toDouble(row.fields[1]), toDouble(row.fields[2]), toDouble(row.fields[3]),
                      toDouble(row.fields[4])};
        const double point = toDouble(row.fields[5]);
        if (row.fields[0] == "tail") {
            ++tails;
            expectMass(false, law, point, toLongDouble(row.fields[6]), static_cast<int>(row.line));
            expectMass(true, law, point, toLongDouble(row.fields[7]), static_cast<int>(row.line));
        } else if (row.fields[0] == "es") {
            ++shortfalls;
            expectQuantile(false, law, point, toLongDouble(row.fields[6]));
            expectShortfall(law, point, toLongDouble(row.fields[7]));
        }
    }
    EXPECT_GT(tails, 250);
    EXPECT_GT(shortfalls, 35);
}

// cdf(ppf(p)) = p within 1e-13 of p, or within what the spacing of doubles
// at the quantile allows (4 f(x) ulp(x) / p); isf likewise from the upper
// tail. Over p from 1e-300 to 1 - 1e-16 for every law.
TEST(NigDistribution, QuantilesRoundTripOverTheWholeRange) {
    std::vector<double> levels;
    for (double p = 1e-300; p < 0.3; p *= 1e7) levels.push_back(p);
    for (const double p : {1e-3, 0.01, 0.05, 0.1, 0.25, 0.4, 0.49, 0.5}) levels.push_back(p);
    for (const Law& law : laws) {
        for (const double p : levels) {
            for (int upper = 0; upper < 2; ++upper) {
                const double x = upper ? lorvane_nig_isf(p, law.alpha, law.beta, law.delta, law.mu)
                                       : lorvane_nig_ppf(p, law.alpha, law.beta, law.delta, law.mu);
                const double back =
                    upper ? lorvane_nig_sf(x, law.alpha, law.beta, law.delta, law.mu)
                          : lorvane_nig_cdf(x, law.alpha, law.beta, law.delta, law.mu);
                const double f = lorvane_nig_pdf(x, law.alpha, law.beta, law.delta, law.mu);
                const double spacing = std::nextafter(std::fabs(x), inf) - std::fabs(x);
                const double allowed = std::fmax(1e-13, 4.0 * f * spacing / p);
                EXPECT_LE(std::fabs(back - p) / p, allowed)
                    << (upper ? "isf(" : "ppf(") << p << ") = " << x << ", " << describe(law)
                    << ": back " << back;
            }
        }
        // Above 1/2 a quantile is the other side's at 1 - p (exact).
        for (const double p : {0.5 + 1e-9, 0.75, 0.99, 1.0 - 1e-12}) {
            EXPECT_EQ(lorvane_nig_ppf(p, law.alpha, law.beta, law.delta, law.mu),
                      lorvane_nig_isf(1.0 - p, law.alpha, law.beta, law.delta, law.mu))
                << p << ", " << describe(law);
        }
    }
}

// Laws at the ends of the parameter range against their closed-form limits:
// alpha = delta = 1e150 is the standard normal law (to about 1e-150), alpha
// = 1e-150 with delta = 1 the standard Cauchy law out to |x| ~ 1e150 (and
// its tail beyond 1e11 widths still counts), and a symmetric law of width
// 1e-150 has half its mass on either side of mu.
TEST(NigDistribution, ExtremeLawsMatchTheirLimits) {
    const auto normalCdf = [](double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); };
    // 1/2 + atan(x)/pi without its cancellation in the lower tail.
    const auto cauchyCdf = [](double x) {
        constexpr double pi = 3.141592653589793;
        return x < 0 ? std::atan(-1.0 / x) / pi : 1.0 - std::atan(1.0 / x) / pi;
    };
    for (const double x : {-30.0, -8.0, -3.0, -1.0, -0.25, 0.5, 2.0, 6.0}) {
        // So large an alpha is beyond double-double range: the exponent,
        // about x^2 / 2, carries a double's rounding (the promise for
        // delta gamma > 100 is 1e-15 delta gamma).
        const double normalTolerance = std::fmax(1e-13, 2e-15 * x * x / 2);
        EXPECT_LE(std::fabs(lorvane_nig_cdf(x, 1e150, 0.0, 1e150, 0.0) / normalCdf(x) - 1),
                  normalTolerance)
            << x;
        EXPECT_LE(std::fabs(lorvane_nig_sf(x, 1e150, 0.0, 1e150, 0.0) / normalCdf(-x) - 1),
                  normalTolerance)
            << x;
        EXPECT_LE(std::fabs(lorvane_nig_cdf(x, 1e-150, 0.0, 1.0, 0.0) / cauchyCdf(x) - 1), 1e-13)
            << x;
        EXPECT_LE(std::fabs(lorvane_nig_sf(x, 1e-150, 0.0, 1.0, 0.0) / cauchyCdf(-x) - 1), 1e-13)
            << x;
    }
    for (const double x : {-1e6, -1e12, 1e9}) {
        EXPECT_LE(std::fabs(lorvane_nig_cdf(x, 1e-150, 0.0, 1.0, 0.0) / cauchyCdf(x) - 1), 1e-13)
            << x;
    }
    EXPECT_NEAR(lorvane_nig_cdf(0.25, 1.0, 0.0, 1e-150, 0.25), 0.5, 1e-15);
    EXPECT_NEAR(lorvane_nig_sf(0.25, 1.0, 0.0, 1e-150, 0.25), 0.5, 1e-15);
    EXPECT_NEAR(lorvane_nig_ppf(0.01, 1e150, 0.0, 1e150, 0.0), -2.3263478740408408, 1e-14);
}

// The density against the mpmath table of the module's density: from the
// double-double exponent it keeps its digits in the far tails too, where
// the module's pdfNIG is allowed hundreds of units in the last place.
TEST(NigDistribution, DensityMatchesMpmath) {
    const auto table = readReferenceTable("nig_density_reference.csv");
    for (const auto& row : table.rows) {
        const double x = toDouble(row.fields[0]);
        const Law law{toDouble(row.fields[1]), toDouble(row.fields[2]), toDouble(row.fields[3]), toDouble(row.fields[4])};
        const long double reference = toLongDouble(row.fields[5]);
        if (!(reference >= 1e-300L)) continue;
        const double f = lorvane_nig_pdf(x, law.alpha, law.beta, law.delta, law.mu);
        EXPECT_LE(relativeError(f, reference), 4e-15) << "x = " << x << ", " << describe(law);
        const double logF = lorvane_nig_logpdf(x, law.alpha, law.beta, law.delta, law.mu);
        EXPECT_LE(std::fabs(logF - std::log(reference)),
                  4e-15 * std::fmax(1.0L, std::fabs(std::log(reference))))
            << "logpdf at x = " << x << ", " << describe(law);
    }
}

// ln f where f itself underflows, against the formula in long double
// (whose range reaches e^-11000): ln(alpha delta / pi) + delta gamma +
// beta d - ln q + ln K1(alpha q).
TEST(NigDistribution, LogDensityStaysFiniteWhereTheDensityUnderflows) {
    const Law law{15.0, -5.0, 0.5, 0.0};
    for (const double x : {-90.0, -120.0, 80.0, 200.0, 400.0}) {
        EXPECT_EQ(lorvane_nig_pdf(x, law.alpha, law.beta, law.delta, law.mu), 0.0) << x;
        const long double d = x, delta = law.delta, alpha = law.alpha, beta = law.beta;
        const long double q = std::sqrt(d * d + delta * delta);
        const long double gamma = std::sqrt(alpha * alpha - beta * beta);
        const long double reference = std::log(alpha * delta / 3.14159265358979323846L) +
                                      delta * gamma + beta * d - std::log(q) +
                                      std::log(std::cyl_bessel_kl(1.0L, alpha * q));
        const double logF = lorvane_nig_logpdf(x, law.alpha, law.beta, law.delta, law.mu);
        EXPECT_LE(std::fabs(logF - reference), 1e-13L * std::fabs(reference)) << x;
    }
}

// Mean and variance against the density integrated by the midpoint rule on
// a fine grid, and the shape of skewness and kurtosis.
TEST(NigDistribution, MomentsMatchTheDensity) {
    for (const Law& law :
         {Law{1.5, 0.3, 1.0, 0.2}, Law{60.0, -6.0, 0.012, 0.0012}, Law{8.0, 3.0, 0.25, -0.1}}) {
        const double mean = lorvane_nig_mean(law.alpha, law.beta, law.delta, law.mu);
        const double variance = lorvane_nig_variance(law.alpha, law.beta, law.delta, law.mu);
        const double sd = std::sqrt(variance);
        long double m0 = 0, m1 = 0, m2 = 0;
        const int steps = 20000;
        const double lo = mean - 60 * sd, h = 120 * sd / steps;
        for (int i = 0; i < steps; ++i) {
            const double x = lo + (i + 0.5) * h;
            const long double f = lorvane_nig_pdf(x, law.alpha, law.beta, law.delta, law.mu) * h;
            m0 += f;
            m1 += f * x;
            m2 += f * (x - mean) * (x - mean);
        }
        EXPECT_NEAR(static_cast<double>(m0), 1.0, 1e-10) << describe(law);
        EXPECT_NEAR(static_cast<double>(m1), mean, 1e-9 * sd) << describe(law);
        EXPECT_NEAR(static_cast<double>(m2), variance, 1e-8 * variance) << describe(law);
        const double skew = lorvane_nig_skewness(law.alpha, law.beta, law.delta, law.mu);
        EXPECT_EQ(skew > 0, law.beta > 0) << describe(law);
        EXPECT_GT(lorvane_nig_excess_kurtosis(law.alpha, law.beta, law.delta, law.mu), 0.0);
    }
    // The normal limit: no skew, no excess kurtosis.
    EXPECT_LT(lorvane_nig_excess_kurtosis(1e8, 0.0, 1e8, 0.0), 1e-15);
    EXPECT_EQ(lorvane_nig_skewness(1e8, 0.0, 1e8, 0.0), 0.0);
}

// ES_p >= VaR_p, and ES falls towards minus the mean as p grows.
TEST(NigDistribution, ExpectedShortfallIsBeyondValueAtRisk) {
    for (const Law& law : laws) {
        double previous = inf;
        for (const double p : {1e-12, 1e-4, 0.01, 0.05, 0.3, 0.7, 0.95}) {
            const double var = lorvane_nig_value_at_risk(p, law.alpha, law.beta, law.delta, law.mu);
            const double es =
                lorvane_nig_expected_shortfall(p, law.alpha, law.beta, law.delta, law.mu);
            EXPECT_GE(es, var) << p << ", " << describe(law);
            EXPECT_LE(es, previous) << p << ", " << describe(law);
            previous = es;
        }
        const double mean = lorvane_nig_mean(law.alpha, law.beta, law.delta, law.mu);
        EXPECT_GT(previous, -mean - std::fabs(mean) * 1e-12 - 1e-300) << describe(law);
    }
}

TEST(NigDistribution, CdfAndSfAddUpToOne) {
    for (const Law& law : laws) {
        const double sd = std::sqrt(lorvane_nig_variance(law.alpha, law.beta, law.delta, law.mu));
        const double mean = lorvane_nig_mean(law.alpha, law.beta, law.delta, law.mu);
        for (int k = -8; k <= 8; ++k) {
            const double x = mean + 0.5 * k * std::fmin(sd, 4 * law.delta);
            const double c = lorvane_nig_cdf(x, law.alpha, law.beta, law.delta, law.mu);
            const double s = lorvane_nig_sf(x, law.alpha, law.beta, law.delta, law.mu);
            EXPECT_NEAR(c + s, 1.0, 4e-15) << x << ", " << describe(law);
        }
    }
}

// Random laws over the whole range of shapes (alpha delta from 1e-3 to 1e4,
// |beta| up to 0.999 alpha, delta from 1e-6 to 100): the quantiles round
// trip, the two sides add up to one, and the distribution function rises.
TEST(NigDistribution, RandomLawsKeepTheirIdentities) {
    std::uint64_t state = 0x2545f4914f6cdd1du;
    const auto uniform = [&state]() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<double>(state >> 11) * 0x1p-53;
    };
    for (int i = 0; i < 300; ++i) {
        const double delta = std::pow(10.0, -6.0 + 8.0 * uniform());
        const double alpha = std::pow(10.0, -3.0 + 7.0 * uniform()) / delta;
        const Law law{alpha, alpha * (-0.999 + 1.998 * uniform()), delta, 2.0 * uniform() - 1.0};
        double previousX = -inf, previousCdf = 0.0;
        for (const double p : {1e-250, 1e-40, 1e-6, 0.03, 0.3, 0.5, 0.7, 0.97, 1 - 1e-6}) {
            const double x = lorvane_nig_ppf(p, law.alpha, law.beta, law.delta, law.mu);
            const double c = lorvane_nig_cdf(x, law.alpha, law.beta, law.delta, law.mu);
            const double s = lorvane_nig_sf(x, law.alpha, law.beta, law.delta, law.mu);
            const double f = lorvane_nig_pdf(x, law.alpha, law.beta, law.delta, law.mu);
            const double spacing = std::nextafter(std::fabs(x), inf) - std::fabs(x);
            const double side = std::fmin(p, 1 - p);
            const double allowed = std::fmax(1e-13, 4.0 * f * spacing / side);
            EXPECT_LE(std::fabs((p <= 0.5 ? c : s) - side) / side, allowed)
                << "ppf(" << p << ") = " << x << ", " << describe(law);
            EXPECT_NEAR(c + s, 1.0, 4e-15) << x << ", " << describe(law);
            EXPECT_GE(x, previousX) << p << ", " << describe(law);
            EXPECT_GE(c, previousCdf) << p << ", " << describe(law);
            previousX = x;
            previousCdf = c;
        }
    }
}

// Outside the domain every function gives NaN; at the ends of the line and
// of [0, 1] the limits.
TEST(NigDistribution, DomainAndLimits) {
    const Law bad[] = {{1.0, 1.0, 1.0, 0.0},  {1.0, -2.0, 1.0, 0.0}, {1.0, 0.0, 0.0, 0.0},
                       {1.0, 0.0, -1.0, 0.0}, {nan, 0.0, 1.0, 0.0},  {1.0, nan, 1.0, 0.0},
                       {1.0, 0.0, nan, 0.0},  {1.0, 0.0, 1.0, nan},  {inf, 0.0, 1.0, 0.0},
                       {1.0, 0.0, inf, 0.0},  {1.0, 0.0, 1.0, inf},  {-1.0, 0.0, 1.0, 0.0}};
    for (const Law& l : bad) {
        const double a = l.alpha, b = l.beta, d = l.delta, m = l.mu;
        EXPECT_TRUE(std::isnan(lorvane_nig_pdf(0.1, a, b, d, m))) << describe(l);
        EXPECT_TRUE(std::isnan(lorvane_nig_logpdf(0.1, a, b, d, m))) << describe(l);
        EXPECT_TRUE(std::isnan(lorvane_nig_cdf(0.1, a, b, d, m))) << describe(l);
        EXPECT_TRUE(std::isnan(lorvane_nig_sf(0.1, a, b, d, m))) << describe(l);
        EXPECT_TRUE(std::isnan(lorvane_nig_ppf(0.1, a, b, d, m))) << describe(l);
        EXPECT_TRUE(std::isnan(lorvane_nig_isf(0.1, a, b, d, m))) << describe(l);
        EXPECT_TRUE(std::isnan(lorvane_nig_mean(a, b, d, m))) << describe(l);
        EXPECT_TRUE(std::isnan(lorvane_nig_variance(a, b, d, m))) << describe(l);
        EXPECT_TRUE(std::isnan(lorvane_nig_skewness(a, b, d, m))) << describe(l);
        EXPECT_TRUE(std::isnan(lorvane_nig_excess_kurtosis(a, b, d, m))) << describe(l);
        EXPECT_TRUE(std::isnan(lorvane_nig_value_at_risk(0.1, a, b, d, m))) << describe(l);
        EXPECT_TRUE(std::isnan(lorvane_nig_expected_shortfall(0.1, a, b, d, m))) << describe(l);
    }
    const Law law{1.5, 0.3, 1.0, 0.2};
    const double a = law.alpha, b = law.beta, d = law.delta, m = law.mu;
    EXPECT_TRUE(std::isnan(lorvane_nig_cdf(nan, a, b, d, m)));
    EXPECT_TRUE(std::isnan(lorvane_nig_sf(nan, a, b, d, m)));
    EXPECT_TRUE(std::isnan(lorvane_nig_pdf(nan, a, b, d, m)));
    EXPECT_EQ(lorvane_nig_cdf(-inf, a, b, d, m), 0.0);
    EXPECT_EQ(lorvane_nig_cdf(inf, a, b, d, m), 1.0);
    EXPECT_EQ(lorvane_nig_sf(-inf, a, b, d, m), 1.0);
    EXPECT_EQ(lorvane_nig_sf(inf, a, b, d, m), 0.0);
    EXPECT_EQ(lorvane_nig_pdf(inf, a, b, d, m), 0.0);
    EXPECT_EQ(lorvane_nig_logpdf(-inf, a, b, d, m), -inf);
    EXPECT_EQ(lorvane_nig_ppf(0.0, a, b, d, m), -inf);
    EXPECT_EQ(lorvane_nig_ppf(1.0, a, b, d, m), inf);
    EXPECT_EQ(lorvane_nig_isf(0.0, a, b, d, m), inf);
    EXPECT_EQ(lorvane_nig_isf(1.0, a, b, d, m), -inf);
    for (const double p : {-0.1, 1.1, nan, -inf, inf}) {
        EXPECT_TRUE(std::isnan(lorvane_nig_ppf(p, a, b, d, m))) << p;
        EXPECT_TRUE(std::isnan(lorvane_nig_isf(p, a, b, d, m))) << p;
    }
    for (const double p : {0.0, 1.0, -0.1, 1.1, nan}) {
        EXPECT_TRUE(std::isnan(lorvane_nig_value_at_risk(p, a, b, d, m))) << p;
        EXPECT_TRUE(std::isnan(lorvane_nig_expected_shortfall(p, a, b, d, m))) << p;
    }
    // Far beyond the double range of the density, the masses stay in [0, 1].
    for (const double x : {-1e300, -1e20, 1e20, 1e300}) {
        const double c = lorvane_nig_cdf(x, a, b, d, m), s = lorvane_nig_sf(x, a, b, d, m);
        EXPECT_EQ(c, x < 0 ? 0.0 : 1.0) << x;
        EXPECT_EQ(s, x < 0 ? 1.0 : 0.0) << x;
    }
}

// The C++ overloads are the C functions.
TEST(NigDistribution, CppOverloadsAgreeWithC) {
    const Law law{15.0, -5.0, 0.5, -0.04};
    const double a = law.alpha, b = law.beta, d = law.delta, m = law.mu;
    EXPECT_EQ(lorvane::nig_cdf(0.1, a, b, d, m), lorvane_nig_cdf(0.1, a, b, d, m));
    EXPECT_EQ(lorvane::nig_sf(0.1, a, b, d, m), lorvane_nig_sf(0.1, a, b, d, m));
    EXPECT_EQ(lorvane::nig_ppf(0.01, a, b, d, m), lorvane_nig_ppf(0.01, a, b, d, m));
    EXPECT_EQ(lorvane::nig_isf(0.01, a, b, d, m), lorvane_nig_isf(0.01, a, b, d, m));
    EXPECT_EQ(lorvane::nig_logpdf(0.1, a, b, d, m), lorvane_nig_logpdf(0.1, a, b, d, m));
    EXPECT_EQ(lorvane::nig_expected_shortfall(0.01, a, b, d, m),
              lorvane_nig_expected_shortfall(0.01, a, b, d, m));
    EXPECT_EQ(lorvane::nig_cdf(0.1, a, b, d), lorvane_nig_cdf(0.1, a, b, d, 0.0));
}

}  // namespace
