// SPDX-License-Identifier: BSD-3-Clause
// Value-at-risk and expected shortfall of the lower tail at level p.
//
//   VaR_p = -q,  q = ppf(p);
//   ES_p  = -E[X | X <= q] = -q + (1/p) * integral_{-inf}^{q} (q - x) f(x) dx.
//
// The second form has an integrand of one sign, and it is stationary in q
// (its derivative in q is F(q)/p - 1 = 0), so the quantile's own rounding
// enters only to second order. The integral is the mirrored law's
// integral of (t - u) f(t) over its upper tail from u = -q
// (nigUpperMoment).
#include <cmath>
#include <limits>

#include "companion/distribution/nig_quantile.h"
#include "companion/distribution/nig_tail.h"
#include "lorvane_distribution.h"

namespace lorvane {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

bool levelInRange(double p) noexcept {
    return p > 0 && p < 1;
}

}  // namespace

double nig_value_at_risk(double p, double alpha, double beta, double delta, double mu) noexcept {
    if (!detail::nigIsLaw(alpha, beta, delta, mu) || !levelInRange(p)) return nan;
    return -nig_ppf(p, alpha, beta, delta, mu);
}

double nig_expected_shortfall(double p, double alpha, double beta, double delta,
                              double mu) noexcept {
    if (!detail::nigIsLaw(alpha, beta, delta, mu) || !levelInRange(p)) return nan;
    const detail::NigLaw mirrored = detail::nigMirrored(detail::nigLaw(alpha, beta, delta, mu));
    // u = -q: the mirrored law's upper quantile at p (its lower one above 1/2).
    const double u = p <= 0.5 ? detail::nigUpperQuantile(mirrored, p)
                              : -detail::nigUpperQuantile(detail::nigMirrored(mirrored), 1.0 - p);
    return u + detail::nigUpperMoment(mirrored, u) / p;
}

}  // namespace lorvane

extern "C" double LORVANE_CALL lorvane_nig_value_at_risk(double p, double alpha, double beta,
                                                         double delta, double mu) {
    return lorvane::nig_value_at_risk(p, alpha, beta, delta, mu);
}

extern "C" double LORVANE_CALL lorvane_nig_expected_shortfall(double p, double alpha, double beta,
                                                              double delta, double mu) {
    return lorvane::nig_expected_shortfall(p, alpha, beta, delta, mu);
}
