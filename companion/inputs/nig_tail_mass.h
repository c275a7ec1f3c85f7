// SPDX-License-Identifier: BSD-3-Clause
// The mass an NIG law leaves beyond a point, for the search of a safe upper
// limit of integration.
#pragma once

namespace lorvane::detail {

// The NIG law (alpha, beta, delta, mu) with the quantities its tail needs.
struct NigTailLaw {
    double alpha, beta, delta, mu;
    double mean;         // mu + delta beta / gamma
    double spread;       // the standard deviation, sqrt(delta alpha^2 / gamma^3)
    double decayLength;  // 1 / (alpha - beta): the right tail falls like exp(-x / decayLength)
};

// NaN fields unless alpha > |beta|, delta > 0 and all are finite.
NigTailLaw nigTailLaw(double alpha, double beta, double delta, double mu) noexcept;

// The NIG density at x, from the combined exponent (never overflows).
double nigTailDensity(const NigTailLaw& law, double x) noexcept;

// The mass of the law on [x, infinity).
double nigTailMass(const NigTailLaw& law, double x) noexcept;

}  // namespace lorvane::detail
