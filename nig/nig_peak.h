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

#include "nig/nig_kernel.h"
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
// At the limit the eighth pass, whose step is 1/128 of the first's, still
// puts its nodes s/8 apart at the peak, where the trapezoidal sum of a
// function with singularities at distance s from the real line errs by
// about e^(-2 pi 8); the passes agree well before the cap. Measured on
// 24 000 masses (alpha from 1.5 to 100, |beta| up to 0.9 alpha, delta from
// 0.02 to 4 per year over half a day to ten years, lower limits from ln 0.3
// to ln 3, upper limits from 3 to 30, against adaptive quadrature cut at the
// mode): the rule over the whole interval stays within 1e-14 of the mass up
// to a spacing of about 22 s and fails from about 26 s on, where the eight
// passes no longer reach the peak's scale.
inline constexpr double peakSpacingLimit = 16.0;

inline bool nigRuleStepsOverPeak(const NigPeak& peak, double lower, double upper) noexcept {
    return nigPeakSpacing(peak, lower, upper) > peakSpacingLimit;
}

// The intervals over which the mass of [lower, upper] runs the rule. One
// piece: [lower, upper] itself, for the law as given. Two pieces: the law
// moved to mu = 0 (the same mass over the interval moved by -mu, so that
// nodes next to the peak are exact at the peak's own scale however far mu
// lies from 0), over [lo, peak] and [peak, hi] in increasing order, to be
// negated when lower > upper so that a reversed interval gives exactly the
// negated mass. Only a law in its domain is cut: anything else keeps the
// plain rule's NaN, infinity or zero (a point law, delta = 0, has mass 0).
struct NigMassPieces {
    int count;       // 1 or 2
    double mu;       // the location the pieces are integrated with
    double ends[3];  // pieces [ends[0], ends[1]] and, for two, [ends[1], ends[2]]
    bool reversed;   // two pieces: the mass is the negated sum
};

inline NigMassPieces nigMassPieces(double alpha, double beta, double delta, double mu, double lower,
                                   double upper) noexcept {
    const NigPeak peak = nigPeak(alpha, beta, delta);
    const double lo = std::fmin(lower, upper) - mu, hi = std::fmax(lower, upper) - mu;
    if (!nigLawInDomain(alpha, beta, delta, mu) || !nigRuleStepsOverPeak(peak, lo, hi))
        return {1, mu, {lower, upper, upper}, false};
    return {2, 0.0, {lo, peak.offset, hi}, lower > upper};
}

// The pieces shared by the two masses of a call price, the law (alpha,
// beta) and its tilt (alpha, beta + 1) over the same interval: cut when
// either law's peak is stepped over, at the peak of the law itself. The two
// peaks lie within a small part of their scale of each other, so the tilted
// law's peak sits next to the shared end of the pieces, where the nodes
// crowd. Sharing the pieces lets both masses share their nodes. Both laws
// must be in their domain for a cut (the price is NaN otherwise).
inline NigMassPieces nigCallPieces(double alpha, double beta, double delta, double mu, double lower,
                                   double upper) noexcept {
    const double tilted = beta + 1.0;
    const NigPeak peak = nigPeak(alpha, beta, delta);
    const double lo = std::fmin(lower, upper) - mu, hi = std::fmax(lower, upper) - mu;
    const bool cut = nigLawInDomain(alpha, beta, delta, mu) &&
                     nigLawInDomain(alpha, tilted, delta, mu) &&
                     (nigRuleStepsOverPeak(peak, lo, hi) ||
                      nigRuleStepsOverPeak(nigPeak(alpha, tilted, delta), lo, hi));
    if (!cut) return {1, mu, {lower, upper, upper}, false};
    return {2, 0.0, {lo, peak.offset, hi}, lower > upper};
}

}  // namespace lorvane::detail
