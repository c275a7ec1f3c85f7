// SPDX-License-Identifier: BSD-3-Clause
// The call price walks the rule once for both of its masses; each mass must
// come out bit for bit as when it walks alone. A sweep over ordinary,
// heavy-tailed, narrow (cut at the peak) and combined-exponent laws, with
// laws where the tilted mass's walk outlasts the law's and the reverse, and
// laws where one mass is NaN and the other is not.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "martingale_drift.h"
#include "nig/nig_masses.h"
#include "nig/nig_peak.h"
#include "nig/nig_probability.h"
#include "pricing/nig_call.h"

namespace {

using lorvane::test::martingaleMu;
using namespace lorvane::detail;

bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

struct CountWork {
    long* kernel;
    void besselEvaluation() const noexcept {}
    void kernelEvaluation() const noexcept { ++*kernel; }
};

// Kernel evaluations of one mass walking alone over the price's pieces.
long evaluationsAlone(double alpha, double beta, double delta, const NigMassPieces& pieces) {
    long kernel = 0;
    const double betas[1] = {beta};
    double mass[1];
    nigMassesOverPieces(alpha, betas, delta, pieces, mass, CountWork{&kernel});
    return kernel;
}

struct Coverage {
    int tiltedLonger = 0, lawLonger = 0, cut = 0, checked = 0, combined = 0, oneNan = 0, total = 0;
};

// One option: the single walk against the masses walking alone, and the
// price against the two-walk price.
void checkOption(double S, double K, double T, double r, double alpha, double beta, double delta,
                 double mu, double upper, Coverage& seen) {
    const double lo = std::log(K / S), dT = T * delta, mT = T * mu;
    const NigMassPieces pieces = nigCallPieces(alpha, beta, dT, mT, lo, upper);
    const NigMassPair pair = nigCallMasses(alpha, beta, dT, mT, lo, upper);
    const double tilted = nigProbabilityOverPieces(alpha, beta + 1.0, dT, pieces);
    const double law = nigProbabilityOverPieces(alpha, beta, dT, pieces);
    EXPECT_TRUE(sameBits(pair.tilted, tilted) && sameBits(pair.law, law))
        << std::hexfloat << "alpha=" << alpha << " beta=" << beta << " delta=" << delta
        << " T=" << T << " mu=" << mu << " K=" << K << " upper=" << upper << ": " << pair.tilted
        << " vs " << tilted << ", " << pair.law << " vs " << law;
    EXPECT_TRUE(sameBits(nigCallPrice(S, K, T, r, alpha, beta, delta, mu, upper),
                         nigCallPriceTwoWalks(S, K, T, r, alpha, beta, delta, mu, upper)));

    const long tiltedWork = evaluationsAlone(alpha, beta + 1.0, dT, pieces);
    const long lawWork = evaluationsAlone(alpha, beta, dT, pieces);
    ++seen.total;
    seen.tiltedLonger += tiltedWork > lawWork;
    seen.lawLonger += lawWork > tiltedWork;
    seen.cut += pieces.count == 2;
    const MassRoute route = planMass(alpha, beta, dT, mT, lo, upper).route;
    seen.checked += route == MassRoute::checked;
    seen.combined += route == MassRoute::combined;
    seen.oneNan += std::isnan(tilted) != std::isnan(law);
}

TEST(SingleWalk, BothMassesAsWhenEachWalksAlone) {
    Coverage seen;
    // A grid of laws, horizons, strikes and upper limits.
    const struct {
        double alpha, beta, delta;
    } laws[] = {{15, -5, 0.5}, {8, -3, 0.25}, {3, -1, 0.05}, {2.5, -0.5, 0.4},
                {60, 0, 3},    {100, 0, 5},   {6, -1, 0.6},  {1.2, 0.1, 0.3}};
    for (const auto& l : laws)
        for (const double T : {0.5 / 365, 1 / 52.0, 0.25, 1.0, 10.0})
            for (const double K : {30.0, 80.0, 100.0, 125.0, 300.0})
                for (const double upper : {0.5, 5.0, 30.0})
                    checkOption(100, K, T, 0.03, l.alpha, l.beta, l.delta,
                                martingaleMu(0.03, l.alpha, l.beta, l.delta), upper, seen);
    // One mass outside its domain: the tilt (beta + 1 > alpha) or the law
    // (|beta| > alpha).
    for (const double K : {80.0, 100.0, 120.0}) {
        checkOption(100, K, 0.5, 0.03, 2, 1.5, 0.4, 0.1, 5, seen);
        checkOption(100, K, 0.5, 0.03, 2, -2.5, 0.4, 0.1, 5, seen);
    }
    // Random laws, including far tails (the checked evaluation), reversed
    // intervals, subnormal and huge scales.
    std::mt19937_64 rng(20261212);
    const auto uniform = [&](double a, double b) {
        return std::uniform_real_distribution<double>(a, b)(rng);
    };
    for (int i = 0; i < 3000; ++i) {
        const double alpha = std::exp(uniform(std::log(0.3), std::log(2000)));
        const double beta = uniform(-1.1, 1.1) * alpha - 0.5;
        const double delta = std::exp(uniform(std::log(1e-300), std::log(50)));
        const double T = std::exp(uniform(std::log(1e-4), std::log(100)));
        const double K = 100 * std::exp(uniform(-3, 3));
        const double upper = std::log(K / 100) + uniform(-2, 40);
        checkOption(100, K, T, uniform(-0.05, 0.1), alpha, beta, delta, uniform(-3, 3), upper,
                    seen);
    }
    // The sweep reaches every case it is meant to.
    EXPECT_GT(seen.tiltedLonger, 50) << seen.total;
    EXPECT_GT(seen.lawLonger, 50);
    EXPECT_GT(seen.cut, 50);
    EXPECT_GT(seen.checked, 50);
    EXPECT_GT(seen.combined, 50);
    EXPECT_GT(seen.oneNan, 5);
}

}  // namespace
