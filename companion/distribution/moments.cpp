// SPDX-License-Identifier: BSD-3-Clause
// The law's moments in closed form, gamma = sqrt((alpha - beta)(alpha + beta)):
//   mean      mu + delta beta / gamma
//   variance  delta alpha^2 / gamma^3
//   skewness  3 beta / (alpha sqrt(delta gamma))
//   excess kurtosis  3 (1 + 4 beta^2 / alpha^2) / (delta gamma)
#include <cmath>
#include <limits>

#include "companion/distribution/nig_law_point.h"
#include "lorvane_distribution.h"

namespace lorvane {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The factored form keeps its relative accuracy when |beta| is near alpha, where alpha^2 - beta^2
// would cancel; alpha = 2, beta = 1 gives sqrt(3) ≈ 1.732.
double gammaOf(double alpha, double beta) noexcept {
    return std::sqrt((alpha - beta) * (alpha + beta));
}

}  // namespace

double nig_mean(double alpha, double beta, double delta, double mu) noexcept {
    // Every moment returns NaN unless nigIsLaw holds, so mu must be finite even though only the
    // mean uses it.
    if (!detail::nigIsLaw(alpha, beta, delta, mu)) return nan;
    // With alpha = 2, beta = 1, delta = 1, mu = 0 the mean is 1 / 1.732 ≈ 0.577.
    return mu + delta * (beta / gammaOf(alpha, beta));
}

double nig_variance(double alpha, double beta, double delta, double mu) noexcept {
    if (!detail::nigIsLaw(alpha, beta, delta, mu)) return nan;
    const double gamma = gammaOf(alpha, beta);
    // This computes delta alpha^2 / gamma^3 as (delta / gamma)(alpha / gamma)^2, so neither
    // alpha^2 nor gamma^3 is formed alone. In the example: 0.577 * 1.333 ≈ 0.770.
    const double ratio = alpha / gamma;
    return (delta / gamma) * (ratio * ratio);
}

double nig_skewness(double alpha, double beta, double delta, double mu) noexcept {
    if (!detail::nigIsLaw(alpha, beta, delta, mu)) return nan;
    // The sign follows beta and is zero at beta = 0. In the example: 3 * 0.5 / sqrt(1.732) ≈ 1.14.
    return 3.0 * (beta / alpha) / std::sqrt(delta * gammaOf(alpha, beta));
}

double nig_excess_kurtosis(double alpha, double beta, double delta, double mu) noexcept {
    if (!detail::nigIsLaw(alpha, beta, delta, mu)) return nan;
    // Here skew is beta / alpha, which lies in (-1, 1), so the numerator lies in [3, 15). In the
    // example: 3 * 2 / 1.732 ≈ 3.46.
    const double skew = beta / alpha;
    return 3.0 * (1.0 + 4.0 * (skew * skew)) / (delta * gammaOf(alpha, beta));
}

}  // namespace lorvane

// The C entry points forward their arguments unchanged.
extern "C" double LORVANE_CALL lorvane_nig_mean(double alpha, double beta, double delta,
                                                double mu) {
    return lorvane::nig_mean(alpha, beta, delta, mu);
}
extern "C" double LORVANE_CALL lorvane_nig_variance(double alpha, double beta, double delta,
                                                    double mu) {
    return lorvane::nig_variance(alpha, beta, delta, mu);
}
extern "C" double LORVANE_CALL lorvane_nig_skewness(double alpha, double beta, double delta,
                                                    double mu) {
    return lorvane::nig_skewness(alpha, beta, delta, mu);
}
extern "C" double LORVANE_CALL lorvane_nig_excess_kurtosis(double alpha, double beta, double delta,
                                                           double mu) {
    return lorvane::nig_excess_kurtosis(alpha, beta, delta, mu);
}
