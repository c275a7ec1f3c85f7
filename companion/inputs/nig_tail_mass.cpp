// SPDX-License-Identifier: BSD-3-Clause
// The mass of an NIG law on [x, infinity).
//
// From the mean on, the tail is integrated by the half-infinite
// double-exponential rule (nig/quadrature/half_infinite.h) with the decay
// length 1/(alpha - beta) as its scale: its nodes, spaced evenly in the log
// of the offset, follow both the narrow core of a small delta and the slow
// exponential tail.
//
// Left of the mean the density rises to its mode inside the interval; that
// part is the finite mass over [x, mean] by the library's own
// double-exponential rule, the rest the tail from the mean.
#include "companion/inputs/nig_tail_mass.h"

#include <cmath>
#include <limits>

#include "nig/nig_law.h"
#include "nig/nig_probability.h"
#include "nig/nig_scaled.h"
#include "nig/quadrature/half_infinite.h"
#include "special/libm.h"

namespace lorvane::detail {

NigTailLaw nigTailLaw(double alpha, double beta, double delta, double mu) noexcept {
    if (!nigLawInDomain(alpha, beta, delta, mu)) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return {nan, nan, nan, nan, nan, nan, nan};
    }
    const double gamma = nigGamma(alpha, beta);
    return {alpha,
            beta,
            delta,
            mu,
            mu + nigMeanOffset(beta, delta, gamma),
            nigStandardDeviationOfTail(alpha, delta, gamma),
            1.0 / (alpha - beta)};
}

double nigTailDensity(const NigTailLaw& law, double x) noexcept {
    return nigScaledDensity(x, law.alpha, law.beta, law.delta, law.mu);
}

namespace {

// The integral of the density over [start, infinity), start at or right of
// the mean, by the half-infinite rule with the decay length as its scale.
// Beyond t = 3.5 the offset exceeds e^26 decay lengths; below t = -4.5 it
// is under e^-70 of one, and the density there is its value at start.
double tailFromBeyondMean(const NigTailLaw& law, double start) noexcept {
    constexpr HalfInfiniteRule rule{0.5, -4.5, 3.5, 1e-13, 9, 1e-18};
    const auto density = [&](double offset) { return nigTailDensity(law, start + offset); };
    return halfInfiniteIntegral(density, law.decayLength, rule).integral;
}

}  // namespace

double nigTailMass(const NigTailLaw& law, double x) noexcept {
    if (x >= law.mean) return tailFromBeyondMean(law, x);
    if (!(x == x)) return x;
    return NIG_Prob_BS_style(law.alpha, law.beta, law.delta, law.mu, x, law.mean) +
           tailFromBeyondMean(law, law.mean);
}

}  // namespace lorvane::detail
