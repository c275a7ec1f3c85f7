// SPDX-License-Identifier: BSD-3-Clause
// The quantiles: ppf from the lower tail, isf from the upper, each solved on
// the side where its probability is at most 1/2 (nig_quantile.h); the
// lower tail's quantile is the mirrored law's upper one, negated. A p above
// 1/2 is taken as 1 - p on the other side (exact: 1 - p has no rounding).
#include <cmath>
#include <limits>

#include "companion/distribution/nig_quantile.h"
#include "lorvane_distribution.h"

namespace lorvane {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The x with P(X > x) = p when upper is true, P(X <= x) = p when false.
double quantile(double p, double alpha, double beta, double delta, double mu, bool upper) noexcept {
    if (!detail::nigIsLaw(alpha, beta, delta, mu) || !(p >= 0 && p <= 1)) return nan;
    if (p == 0) return upper ? HUGE_VAL : -HUGE_VAL;
    if (p == 1) return upper ? -HUGE_VAL : HUGE_VAL;
    const detail::NigLaw law = detail::nigLaw(alpha, beta, delta, mu);
    const bool onUpperSide = (p <= 0.5) == upper;
    const double level = p <= 0.5 ? p : 1.0 - p;
    return onUpperSide ? detail::nigUpperQuantile(law, level)
                       : -detail::nigUpperQuantile(detail::nigMirrored(law), level);
}

}  // namespace

double nig_ppf(double p, double alpha, double beta, double delta, double mu) noexcept {
    return quantile(p, alpha, beta, delta, mu, false);
}

double nig_isf(double p, double alpha, double beta, double delta, double mu) noexcept {
    return quantile(p, alpha, beta, delta, mu, true);
}

}  // namespace lorvane

extern "C" double LORVANE_CALL lorvane_nig_ppf(double p, double alpha, double beta, double delta,
                                               double mu) {
    return lorvane::nig_ppf(p, alpha, beta, delta, mu);
}

extern "C" double LORVANE_CALL lorvane_nig_isf(double p, double alpha, double beta, double delta,
                                               double mu) {
    return lorvane::nig_isf(p, alpha, beta, delta, mu);
}
