// SPDX-License-Identifier: BSD-3-Clause
// The NIG mass of an interval by the double-exponential rule: accuracy on
// laws whose mass is known, the pass logic (agreement, the cap, NaN), and the
// exact symmetries of the rule.
#include "nig/nig_probability.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "nig/double_exponential.h"
#include "nig/nig_kernel.h"
#include "nig/nig_peak.h"

namespace {

using lorvane::detail::doubleExponentialSum;
using lorvane::detail::NIG_Prob_BS_style;
using lorvane::detail::nigKernel;
using lorvane::detail::nigProbabilityWhole;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

struct Law {
    double alpha, beta, delta, mu;
};

// Runs the rule over the kernel, counting evaluations.
struct CountedRun {
    double stepTimesSum;
    int passes;
    long evaluations;
};

CountedRun countedRun(const Law& l, double lower, double upper) {
    long evaluations = 0;
    const auto kernel = [&](double x) {
        ++evaluations;
        return nigKernel(l.alpha, l.beta, l.delta, l.mu, x);
    };
    const auto r = doubleExponentialSum(kernel, lower, upper);
    return {r.stepTimesSum, r.passes, evaluations};
}

TEST(NigProbability, MassOfTheWholeLawIsOne) {
    EXPECT_NEAR(NIG_Prob_BS_style(1, 0, 1, 0, -60, 60), 1.0, 2e-15);
    EXPECT_NEAR(NIG_Prob_BS_style(1, 0, 1, 0, 0, 60), 0.5, 1e-15);
    EXPECT_NEAR(NIG_Prob_BS_style(20, -3, 0.5, 0.05, -10, 10), 1.0, 2e-15);
    // The skewed law converges before the cap.
    const CountedRun run = countedRun({20, -3, 0.5, 0.05}, -10, 10);
    EXPECT_LT(run.passes, 8);
}

// The symmetric law has mass 1/2 on each side of its centre, whatever the
// scale, and the mass over the whole law is 1 for laws of every shape whose
// tails the interval covers.
TEST(NigProbability, KnownMassesAcrossShapes) {
    const struct {
        Law law;
        double lower, upper, mass;
    } cases[] = {
        {{1, 0, 1, 0}, -60, 0, 0.5},        {{4, 0, 0.2, 0.3}, 0.3, 12, 0.5},
        {{15, -5, 0.5, 0.1}, -4, 4, 1.0},   {{8, -3, 0.25, 0.11}, -12, 5, 1.0},
        {{6, -1, 0.6, 0.08}, -12, 12, 1.0}, {{3, 1, 0.5, -0.1}, -15, 30, 1.0},
    };
    for (const auto& c : cases) {
        const Law& l = c.law;
        EXPECT_NEAR(NIG_Prob_BS_style(l.alpha, l.beta, l.delta, l.mu, c.lower, c.upper), c.mass,
                    3e-15)
            << l.alpha << " " << l.beta << " " << l.delta << " " << l.mu;
    }
}

TEST(NigProbability, EmptyIntervalGivesZeroAfterTwoPasses) {
    for (const double x : {-2.0, 0.0, 0.7}) {
        EXPECT_EQ(NIG_Prob_BS_style(15, -5, 0.5, 0.1, x, x), 0.0);
        EXPECT_EQ(countedRun({15, -5, 0.5, 0.1}, x, x).passes, 2);
    }
}

TEST(NigProbability, ReversedIntervalIsExactlyTheNegation) {
    const struct {
        Law law;
        double a, b;
    } cases[] = {
        {{1, 0, 1, 0}, -60, 60},
        {{15, -5, 0.5, 0.1}, -0.3, 2},
        {{8, -3, 0.25, 0.11}, 0.05, 0.051},
        {{2, 1.9, 0.1, 0}, -1, 30},
        {{3, -1, 1e-4, 0.001}, -0.7, 10},  // cut at the peak
    };
    for (const auto& c : cases) {
        const Law& l = c.law;
        const double forward = NIG_Prob_BS_style(l.alpha, l.beta, l.delta, l.mu, c.a, c.b);
        const double backward = NIG_Prob_BS_style(l.alpha, l.beta, l.delta, l.mu, c.b, c.a);
        EXPECT_EQ(backward, -forward) << c.a << " " << c.b;
        EXPECT_EQ(countedRun(l, c.b, c.a).evaluations, countedRun(l, c.a, c.b).evaluations);
    }
}

// Laws far narrower than the interval, down to widths near the spacing of
// doubles at mu: the rule over the whole interval steps over the peak and
// misses almost all of the mass; the mass, cut at the peak, has it. The
// reference masses are mpmath's at 30 digits (tools/gen/gen_nig_scan_reference.py's
// quadrature).
TEST(NigProbability, NarrowLawInAWideInterval) {
    const struct {
        Law law;
        double lower, upper;
        long double mass;
    } cases[] = {
        {{3, -1, 1e-6, 0}, -1, 30, 0.999999967898290699L},
        {{3, -1, 1e-8, 0.001}, -1, 30, 0.99999999968002430239L},
        {{3, -1, 1e-10, 0.001}, -0.5, 30, 0.99999999997994158229L},
        {{3, -1, 1e-14, 0.001}, -0.5, 30, 0.99999999999999799416L},
        {{15, -5, 1e-4, 0.0003}, -0.7, 30, 0.99999997924768500481L},
    };
    for (const auto& c : cases) {
        const Law& l = c.law;
        const double mass = NIG_Prob_BS_style(l.alpha, l.beta, l.delta, l.mu, c.lower, c.upper);
        EXPECT_LT(std::fabs(mass - c.mass), 1e-13L) << l.delta;
        const double whole = nigProbabilityWhole(l.alpha, l.beta, l.delta, l.mu, c.lower, c.upper);
        EXPECT_GT(std::fabs(whole - c.mass), 1e-3L) << l.delta;
    }
}

// Masses the differential fuzz target found off by 2e-13 to 4e-13: a peak
// the rule resolved only roughly, at 14 and 16 times its scale from the
// first pass's nodes (now cut), and a law 1.8e-5 wide at mu = -0.43, where
// the doubles next to the peak were too coarse for it (now moved to
// mu = 0). References by mpmath at 30 digits.
TEST(NigProbability, FoundByTheDifferentialFuzzer) {
    const struct {
        double alpha, beta, delta, mu, lower, upper;
        long double mass;
    } cases[] = {
        {0x1.3dde21f6450cdp+1, -0x1.1e48ded02a656p+0, 0x1.6e7d6617d38dbp-5, 0x1.06c706c706c7p-2,
         -0x1.9bc79bc79bc7cp-1, 0x1.17622c6a3e46ep+2, 0.9969837268624475480066534L},
        {0x1.d69711fac1845p+6, 0x1.b62a4458c3af1p+6, 0x1.3825c3c2dab6ap-18, 0x1.a54fa54fa54fap-2,
         0x1.a2d5a2d5a2d58p-2, 0x1.a563a3da85531p-2, 0.9795874431946127152454383L},
        {0x1.7ffca5e825cfdp+1, -0x1.fffd07de58509p-1, 0x1.27806b6f49f0cp-16, -0x1.bbe7bbe7bbe7cp-2,
         -0x1.bbf5bbf5bbf6p-2, -0x1.b80c260fbc2b2p-2, 0.8971304579279076526376085L},
    };
    for (const auto& c : cases)
        EXPECT_LT(
            std::fabs(NIG_Prob_BS_style(c.alpha, c.beta, c.delta, c.mu, c.lower, c.upper) - c.mass),
            2e-15L)
            << c.alpha << " " << c.delta;
}

TEST(NigProbability, NanFromTheLawOrTheKernel) {
    // alpha < |beta|: the constant factor is NaN.
    EXPECT_TRUE(std::isnan(NIG_Prob_BS_style(1, 2, 1, 0, -1, 1)));
    EXPECT_TRUE(std::isnan(NIG_Prob_BS_style(1, -1.5, 1, 0, -1, 1)));
    // A NaN from the kernel ends the passes after the pass it appears in:
    // in the first pass (the centre is the first evaluation), or in the
    // last pass of a clean run, which then runs as many passes as before.
    const Law l{15, -5, 0.5, 0.1};
    const CountedRun clean = countedRun(l, -3, 3);
    ASSERT_GT(clean.passes, 2);
    const struct {
        long poisoned;
        int passes;
    } cases[] = {{2, 1}, {clean.evaluations, clean.passes}};
    for (const auto& c : cases) {
        long evaluations = 0;
        const auto kernel = [&](double x) {
            ++evaluations;
            return evaluations == c.poisoned ? nan : nigKernel(l.alpha, l.beta, l.delta, l.mu, x);
        };
        const auto r = doubleExponentialSum(kernel, -3, 3);
        EXPECT_TRUE(std::isnan(r.stepTimesSum)) << c.poisoned;
        EXPECT_EQ(r.passes, c.passes) << c.poisoned;
    }
}

// Every input ends within eight passes, whatever it is, and a node walk
// never runs away: the evaluations stay bounded.
TEST(NigProbability, EveryInputEndsWithinEightPasses) {
    const double limits[] = {-inf, -1e300, -1e10, -60,   -1,  0,  1e-300,
                             0.5,  60,     1e10,  1e300, inf, nan};
    const Law laws[] = {{1, 0, 1, 0},          {15, -5, 0.5, 0.1}, {1, 2, 1, 0},
                        {nan, 0, 1, 0},        {1, 0, nan, 0},     {1, 0, 1, inf},
                        {1e300, 0, 1e-300, 0}, {1, 0, 0, 0},       {20, 19.999, 1e3, 0}};
    for (const auto& l : laws)
        for (const double a : limits)
            for (const double b : limits) {
                const CountedRun run = countedRun(l, a, b);
                EXPECT_GE(run.passes, 1);
                EXPECT_LE(run.passes, lorvane::detail::doubleExponentialMaxPasses) << a << " " << b;
                EXPECT_LT(run.evaluations, 8 * 1024) << a << " " << b;
                (void)NIG_Prob_BS_style(l.alpha, l.beta, l.delta, l.mu, a, b);
            }
}

// The peak test measures the first pass's node spacing with the rule's base
// step, rounded up by less than a thousandth.
TEST(DoubleExponentialRule, PeakTestStepIsTheRulesBaseStep) {
    const double step = lorvane::detail::doubleExponentialBaseStep();
    EXPECT_GE(lorvane::detail::nigPeakTestStep, step);
    EXPECT_LT(lorvane::detail::nigPeakTestStep, step * 1.001);
}

// The rule integrates smooth functions whose integral is known, so that a
// fault in the node walk or the pass logic shows apart from the kernel.
TEST(DoubleExponentialRule, IntegratesKnownFunctions) {
    const auto cosine = [](double x) { return std::cos(x); };
    EXPECT_NEAR(doubleExponentialSum(cosine, 0, 1.5).stepTimesSum, std::sin(1.5), 1e-15);
    const auto endpointSingular = [](double x) { return 1.0 / std::sqrt(x); };
    EXPECT_NEAR(doubleExponentialSum(endpointSingular, 0, 4).stepTimesSum, 4.0, 1e-12);
    const auto gaussian = [](double x) { return std::exp(-0.5 * x * x); };
    EXPECT_NEAR(doubleExponentialSum(gaussian, -12, 12).stepTimesSum,
                std::sqrt(2 * 3.141592653589793), 4e-15);
    const auto constant = [](double) { return 3.0; };
    const auto r = doubleExponentialSum(constant, -1, 2);
    EXPECT_NEAR(r.stepTimesSum, 9.0, 1e-14);
}

}  // namespace
