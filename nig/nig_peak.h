// Where the NIG law's peak lies and how narrow it is, against the nodes of the
// double-exponential rule.
//
// The rule's nodes crowd at the two ends of the interval and are sparse in
// its middle: the pass with step h puts its nodes near a point c of
// [lo, hi] about
//
//   spacing(c) = h pi (c - lo)(hi - c) / (hi - lo) * cosh(tau_c),
//   cosh(tau_c) = sqrt(1 + (ln((c - lo) / (hi - c)) / pi)^2)
//
// apart (the derivative of the substitution x(tau) at c). The law's peak
// varies on the scale
//
//   s = min(delta, sd),   sd = sqrt(delta alpha^2 / gamma^3),
//
// delta for a law whose core is Cauchy-like (alpha delta small: the density
// there is about delta / (pi ((x - mu)^2 + delta^2))), the standard
// deviation for a near-normal one. When the first pass's spacing at the
// peak is many times s, the first passes step over the peak: they can agree
// on a sum that misses most of the mass, or the passes run out before the
// step resolves it. Cutting the interval at the peak puts it at an end of
// both pieces, where the nodes crowd geometrically and resolve any scale.
#pragma once

#include <cmath>

#include "special/libm.h"

namespace lorvane::detail {

struct NigPeak {
    double offset;  // about the mode less mu
    double scale;   // s above
};

// The peak of the law with mu = 0 (the law's shape does not depend on mu).
// The mode solves beta q = d (alpha K0(alpha q) / K1(alpha q) + 2 / q),
// d = x - mu, q = sqrt(d^2 + delta^2). One fixed-point step from the mean's
// offset delta beta / gamma, with K0/K1 (z) taken as z / (z + 1/2) (exact to
// second order for large z, and small where 2 / q dominates), lands within a
// small fraction of s of the mode for every shape: near the mean for a
// near-normal law, near mu for a Cauchy-like core. NaN for a law outside
// its domain.
inline NigPeak nigPeak(double alpha, double beta, double delta) noexcept {
    const double gamma = std::sqrt((alpha - beta) * (alpha + beta));
    const double sd = alpha * std::sqrt(delta / gamma) / gamma;
    const double q = delta * (alpha / gamma);  // q at the mean
    const double z = alpha * q;
    const double offset = (beta * q) / (alpha * (z / (z + 0.5)) + 2.0 / q);
    return {offset, std::fmin(delta, sd)};
}

// The first pass's node spacing at the peak in units of its scale s, for the
// interval [lower, upper] measured from mu; 0 when the peak is not strictly
// inside the interval (it is then at or beyond an end, where the nodes
// crowd), NaN when an argument is.
inline double nigPeakSpacing(const NigPeak& peak, double lower, double upper) noexcept {
    constexpr double firstStep = 0.2119;  // the rule's base step in tau, rounded up
    constexpr double pi = 3.141592653589793;
    const double lo = std::fmin(lower, upper), hi = std::fmax(lower, upper);
    const double left = peak.offset - lo, right = hi - peak.offset;
    if (!(left > 0 && right > 0)) return left == left && right == right ? 0.0 : left + right;
    const double stretch = libm::log(left / right) / pi;
    const double spacing =
        firstStep * pi * ((left * right) / (hi - lo)) * std::sqrt(1.0 + stretch * stretch);
    return spacing / peak.scale;
}

// Whether the rule's first pass steps over the peak: its node spacing there
// exceeds peakSpacingLimit times s. False for NaN anywhere.
//
// Measured on 24 000 masses (alpha from 1.5 to 100, |beta| up to 0.9 alpha,
// delta from 0.02 to 4 per year over half a day to ten years, lower limits
// from ln 0.3 to ln 3, upper limits from 3 to 30, against adaptive
// quadrature cut at the mode): the rule over the whole interval stays
// within 1e-14 of the mass up to a spacing of about 22 s and fails from
// about 26 s on, where the eight passes no longer reach the peak's scale.
// The limit keeps a factor two below that.
inline constexpr double peakSpacingLimit = 12.0;

inline bool nigRuleStepsOverPeak(const NigPeak& peak, double lower, double upper) noexcept {
    return nigPeakSpacing(peak, lower, upper) > peakSpacingLimit;
}

}  // namespace lorvane::detail
