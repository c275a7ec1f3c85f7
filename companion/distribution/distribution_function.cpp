// SPDX-License-Identifier: BSD-3-Clause
// The distribution function and the survival function: each the mass of
// one side of x, integrated from its own end (nig_tail.h).
#include <cmath>
#include <limits>

#include "companion/distribution/nig_tail.h"
#include "lorvane_distribution.h"

namespace lorvane {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The mass of X > x when lower is false, of X <= x when it is true.
double sideMass(double x, double alpha, double beta, double delta, double mu, bool lower) noexcept {
    if (!detail::nigIsLaw(alpha, beta, delta, mu) || std::isnan(x)) return nan;
    if (std::isinf(x)) return (x > 0) == lower ? 1.0 : 0.0;
    const detail::NigLaw law = detail::nigLaw(alpha, beta, delta, mu);
    return lower ? detail::nigLowerMass(law, x) : detail::nigUpperMass(law, x);
}

}  // namespace

double nig_cdf(double x, double alpha, double beta, double delta, double mu) noexcept {
    return sideMass(x, alpha, beta, delta, mu, true);
}

double nig_sf(double x, double alpha, double beta, double delta, double mu) noexcept {
    return sideMass(x, alpha, beta, delta, mu, false);
}

}  // namespace lorvane

extern "C" double LORVANE_CALL lorvane_nig_cdf(double x, double alpha, double beta, double delta,
                                               double mu) {
    return lorvane::nig_cdf(x, alpha, beta, delta, mu);
}

extern "C" double LORVANE_CALL lorvane_nig_sf(double x, double alpha, double beta, double delta,
                                              double mu) {
    return lorvane::nig_sf(x, alpha, beta, delta, mu);
}
