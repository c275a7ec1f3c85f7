// SPDX-License-Identifier: BSD-3-Clause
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

#include "nig/double_exponential.h"
#include "nig/nig_kernel.h"
#include "nig/nig_law.h"
#include "special/libm.h"

namespace lorvane::detail {

// The rule's base step in tau, doubleExponentialBaseStep() = 0.21174, with
// a margin of 0.08 %: the first pass's node spacing this test measures. The
// value stays as written because every cut of an interval, and so the bits
// of the prices, follow from it; the test suite checks that it stays within
// 0.1 % above the rule's step.
inline constexpr double nigPeakTestStep = 0.2119;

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
    const double gamma = nigGamma(alpha, beta);
    const double sd = nigStandardDeviation(alpha, delta, gamma);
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
    constexpr double firstStep = nigPeakTestStep;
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
// At the limit the eighth pass, whose step is 1/128 of the first's, puts its
// nodes s/16 apart at the peak. On 24 000 random masses (alpha from 1.5 to
// 100, |beta| up to 0.9 alpha, delta from 0.02 to 4 per year over half a day
// to ten years, lower limits from ln 0.3 to ln 3, upper limits from 3 to 30,
// against adaptive quadrature cut at the mode) the rule over the whole
// interval stayed within 1e-14 of the mass up to a spacing of about 22 s
// and failed from about 26 s on, where the eight passes no longer reach the
// peak's scale; but the differential fuzz target found masses off by 2e-13
// to 4e-13 at 14 s and 16 s, where the passes agreed before they had
// resolved the peak. The limit keeps a wide margin below those.
inline constexpr double peakSpacingLimit = 8.0;

inline bool nigRuleStepsOverPeak(const NigPeak& peak, double lower, double upper) noexcept {
    return nigPeakSpacing(peak, lower, upper) > peakSpacingLimit;
}

// Whether doubles near the peak are too coarse for it: the nodes next to
// the peak lie near mu, where a double is only good to about |mu| times
// the unit roundoff, and the density varies on the scale s. The error this
// puts on the mass grows like |mu| / s units in the last place (measured:
// about 1e-13 at |mu| / s = 25 000), so from |mu| = 64 s on the mass is
// taken for the law moved to mu = 0 over the interval moved by -mu, where
// the nodes next to the peak are exact at its own scale. Laws of market
// inputs have |mu T| of the order of s and keep the plain rule.
inline constexpr double locationScaleLimit = 64.0;

inline bool nigLocationTooCoarse(double mu, const NigPeak& peak) noexcept {
    return std::fabs(mu) > locationScaleLimit * peak.scale;
}

// The intervals over which the mass of [lower, upper] runs the rule:
//
//   one piece, [lower, upper] for the law as given;
//   one piece, [lower - mu, upper - mu] for the law moved to mu = 0, when
//     doubles near the peak are too coarse for it (above);
//   two pieces, [lo, peak] and [peak, hi] (lo, hi the ends in increasing
//     order, moved by -mu, for the law moved to mu = 0), when the rule's
//     first pass would step over the peak; negated when lower > upper, so
//     that a reversed interval gives exactly the negated mass.
//
// Only a law in its domain is cut or moved: anything else keeps the plain
// rule's NaN, infinity or zero (a point law, delta = 0, has mass 0).
struct NigMassPieces {
    int count;       // 1 or 2
    double mu;       // the location the pieces are integrated with
    double ends[3];  // pieces [ends[0], ends[1]] and, for two, [ends[1], ends[2]]
    bool reversed;   // two pieces: the mass is the negated sum
    bool moved;      // the law was moved to mu = 0 (always so for two pieces)
};

// The pieces for a law whose peak (offset from mu, scale) is peak; cut
// and coarse say whether to cut at it and whether to move the law.
inline NigMassPieces nigPieces(bool cut, bool coarse, const NigPeak& peak, double mu, double lower,
                               double upper) noexcept {
    if (cut) {
        const double lo = std::fmin(lower, upper) - mu, hi = std::fmax(lower, upper) - mu;
        return {2, 0.0, {lo, peak.offset, hi}, lower > upper, true};
    }
    if (coarse) return {1, 0.0, {lower - mu, upper - mu, upper - mu}, false, true};
    return {1, mu, {lower, upper, upper}, false, false};
}

inline NigMassPieces nigMassPieces(double alpha, double beta, double delta, double mu, double lower,
                                   double upper) noexcept {
    const NigPeak peak = nigPeak(alpha, beta, delta);
    const double lo = std::fmin(lower, upper) - mu, hi = std::fmax(lower, upper) - mu;
    const bool inDomain = nigLawInDomain(alpha, beta, delta, mu);
    return nigPieces(inDomain && nigRuleStepsOverPeak(peak, lo, hi),
                     inDomain && nigLocationTooCoarse(mu, peak), peak, mu, lower, upper);
}

// The pieces shared by the two masses of a call price, the law (alpha,
// beta) and its tilt (alpha, beta + 1) over the same interval: cut when
// either law's peak is stepped over, at the peak of the law itself, and
// moved when either law's peak is too narrow for the doubles near mu. The
// two peaks lie within a small part of their scale of each other, so the
// tilted law's peak sits next to the shared end of the pieces, where the
// nodes crowd. Sharing the pieces lets both masses share their nodes. Both
// laws must be in their domain for a cut or a move (the price is NaN
// otherwise).
inline NigMassPieces nigCallPieces(double alpha, double beta, double delta, double mu, double lower,
                                   double upper) noexcept {
    const double tilted = beta + 1.0;
    const NigPeak peak = nigPeak(alpha, beta, delta);
    const NigPeak tiltedPeak = nigPeak(alpha, tilted, delta);
    const double lo = std::fmin(lower, upper) - mu, hi = std::fmax(lower, upper) - mu;
    const bool inDomain =
        nigLawInDomain(alpha, beta, delta, mu) && nigLawInDomain(alpha, tilted, delta, mu);
    const bool cut = inDomain && (nigRuleStepsOverPeak(peak, lo, hi) ||
                                  nigRuleStepsOverPeak(tiltedPeak, lo, hi));
    const bool coarse =
        inDomain && (nigLocationTooCoarse(mu, peak) || nigLocationTooCoarse(mu, tiltedPeak));
    return nigPieces(cut, coarse, peak, mu, lower, upper);
}

}  // namespace lorvane::detail
