// SPDX-License-Identifier: BSD-3-Clause
// What an NIG law (alpha, beta, delta, mu) gives, each quantity worked out
// once: the domain test, gamma = sqrt(alpha^2 - beta^2) in the forms the
// library uses, the mean's offset from mu, the standard deviation and the
// density's normalising factor alpha delta / pi.
#pragma once

#include <cfloat>
#include <cmath>

namespace lorvane::detail {

inline constexpr double invPi = 0.3183098861837907;

// Whether (alpha, beta, delta, mu) is a law: alpha > |beta|, delta > 0, all
// finite (false for NaN; a finite alpha above |beta| makes beta finite too).
inline bool nigLawInDomain(double alpha, double beta, double delta, double mu) noexcept {
    return alpha > std::fabs(beta) && delta > 0 && alpha <= DBL_MAX && delta <= DBL_MAX &&
           std::isfinite(mu);
}

// gamma^2 = alpha^2 - beta^2 as (alpha - beta)(alpha + beta), which neither
// overflows early nor loses digits when alpha is close to |beta|.
inline double nigGammaSquared(double alpha, double beta) noexcept {
    return (alpha - beta) * (alpha + beta);
}

// gamma from the product form above: the form of every gamma but the
// density's level.
inline double nigGamma(double alpha, double beta) noexcept {
    return std::sqrt(nigGammaSquared(alpha, beta));
}

// gamma as sqrt(alpha^2 - beta^2), from the squares: the form of the
// density's level exponent delta gamma - beta mu (nig/nig_kernel.h). It
// differs from nigGamma in the last bits; kept so that the density and the
// prices keep their bits.
inline double nigGammaFromSquares(double alpha, double beta) noexcept {
    return std::sqrt(alpha * alpha - beta * beta);
}

// The mean's offset from mu, delta beta / gamma.
inline double nigMeanOffset(double beta, double delta, double gamma) noexcept {
    return delta * (beta / gamma);
}

// The standard deviation sqrt(delta alpha^2 / gamma^3), as
// alpha sqrt(delta / gamma) / gamma (neither cube nor square overflows).
inline double nigStandardDeviation(double alpha, double delta, double gamma) noexcept {
    return alpha * std::sqrt(delta / gamma) / gamma;
}

// The same, as sqrt(delta / gamma) (alpha / gamma): the form the tail masses
// of the worked-out upper limit were built with, kept for their bits.
inline double nigStandardDeviationOfTail(double alpha, double delta, double gamma) noexcept {
    return std::sqrt(delta / gamma) * (alpha / gamma);
}

// value times the density's normalising factor alpha delta / pi, multiplied
// in this order (the masses and the density with combined exponents).
inline double nigTimesNormalisingFactor(double value, double alpha, double delta) noexcept {
    return ((value * alpha) * delta) * invPi;
}

}  // namespace lorvane::detail
