// SPDX-License-Identifier: BSD-3-Clause
// The upper tail from a point by the half-infinite double-exponential rule
// (nig/quadrature/half_infinite.h), over the density relative to its value
// at the start:
//
//   f(x + o) / f(x) = exp(-(g(x + o) - g(x))) * k(x + o) / k(x),
//   k = K1(alpha q) e^(alpha q) / q,
//
// with the difference of exponents formed without cancellation,
//
//   g(x + o) - g(x) = alpha (q2 - q1) - beta o = o (u1 + u2) / (q1 + q2),
//   u = alpha d - beta q (the slope, nigSlope),
//
// and the offset o exact (the rule passes it, not the node x + o). The
// integral is thus of order one, and the density at the start, from
// double-double exponents (nig_law_point.h), scales it back.
//
// The rule's scale is where the tail's mass lies: the density's local decay
// length 1/rate at the start (rate = -d ln f / dx, which tends to
// alpha - beta far out), at most the peak's scale plus the distance from the
// mode (a Cauchy-like tail falls on the scale of that distance, and at the
// mode the rate is 0). Its nodes reach e^-116 of it inwards (a narrow core)
// and e^860 outwards: a law with alpha delta tiny is Cauchy-like over many
// decades before its exponential tail sets in.
#include "companion/distribution/nig_tail.h"

#include <cmath>

#include "nig/double_exponential.h"
#include "nig/nig_probability.h"
#include "nig/nig_scaled.h"
#include "nig/quadrature/half_infinite.h"
#include "special/bessel_k1_scaled.h"
#include "special/libm.h"

namespace lorvane::detail {

namespace {

// Passes agree to 1e-12. The rule's error falls like exp(-c / h), but not
// always evenly: a start a few core widths beside a narrow Cauchy-like core
// converged 1e-5, 8e-11, 1e-12, 1e-17 pass by pass, so agreement to 1e-10
// could stop with 1e-12 left. Over 15 000 random starts (laws with alpha
// delta from 1e-3 to 1e4, |beta| up to 0.999 alpha, delta from 1e-6 to 100;
// tail masses from 1e-250 to 0.3) this leaves at most 3e-15 against the
// rule run to nine passes, with about 110 nodes per tail.
constexpr HalfInfiniteRule tailRule{0.5, -5.0, 7.0, 1e-12, 8, 1e-18};

// The rule's scale in units of the local decay length: the transformed
// integrand then falls fast on the outer side, where nodes are costly, and
// the inner side still resolves the start (over the random starts above, a
// factor of 8 takes 45 % fewer nodes than 1 at the same accuracy).
constexpr double scaleOverDecayLength = 8.0;

// Below the mode's approximation by this part of the peak's scale, a start
// still counts as at the mode (nigPeak is that close).
constexpr double modeSlack = 0.25;

}  // namespace

double nigMode(const NigLaw& law) noexcept {
    return law.mu + law.modeOffset;
}

double nigDensityRatio(const NigLaw& law, const NigPoint& p, double offset) noexcept {
    const double d = p.d + offset;
    const double q = nigRadius(d, law.delta);
    // So far beyond the start (alpha q past 2^500 and twice the start's)
    // the density has fallen by more than e^-(2^499 (1 - |beta| / alpha)),
    // and its products would overflow.
    const double z = law.alpha * q;
    if (z > 0x1p500 && q > 2.0 * p.q) return 0.0;
    const double slope = nigSlope(law, d, q);
    const double dg = offset * ((p.slope + slope) / (p.q + q));
    // k(x + o) / k(x) as (K1s ratio) (q ratio): each part of order one even
    // where k itself leaves the double range (q beyond 1e150). Below the
    // asymptotic region K1(z) e^z is K1(z) times an exponential, which
    // joins exp(-dg) in one.
    const double scaled = z < k1AsymptoticStart ? besselK1(z) * libm::exp(z - dg)
                                                : besselK1Scaled(z) * libm::exp(-dg);
    return (scaled / p.scaledK1) * (p.q / q);
}

NigTail nigUpperTail(const NigLaw& law, double x, bool withMoment, bool withMass) noexcept {
    const NigPoint p = nigPoint(law, x);
    const double rate = nigDecayRate(law, p);
    const double fromPeak = law.peakScale + std::fabs(x - nigMode(law));
    const double length =
        scaleOverDecayLength * (rate > 0 ? std::fmin(1.0 / rate, fromPeak) : fromPeak);
    const auto ratio = [&](double offset) { return nigDensityRatio(law, p, offset); };
    const double relative = withMass ? halfInfiniteIntegral(ratio, length, tailRule).integral : 0.0;
    double moment = 0.0;
    if (withMoment) {
        const auto weighted = [&](double offset) { return offset * ratio(offset); };
        moment = nigScaleByDensity(p, halfInfiniteIntegral(weighted, length, tailRule).integral);
    }
    return {nigScaleByDensity(p, relative), moment, nigPointDensity(p), relative, p};
}

NigUpperSide nigUpperSide(const NigLaw& law, double x) noexcept {
    const double mode = nigMode(law);
    if (x >= mode - modeSlack * law.peakScale) {
        const NigTail tail = nigUpperTail(law, x);
        return {tail.mass, tail.relative, tail.start};
    }
    const NigPoint p = nigPoint(law, x);
    const double lower = nigUpperTail(nigMirrored(law), -x).mass;
    constexpr double cancellationLimit = 0.9;
    const double mass =
        lower <= cancellationLimit
            ? 1.0 - lower
            : nigUpperTail(law, mode).mass +
                  NIG_Prob_BS_style(law.alpha, law.beta, law.delta, law.mu, x, mode);
    return {mass, mass / nigPointDensity(p), p};
}

double nigUpperMass(const NigLaw& law, double x) noexcept {
    return nigUpperSide(law, x).mass;
}

double nigUpperMoment(const NigLaw& law, double x) noexcept {
    const double mode = nigMode(law);
    if (x >= mode - modeSlack * law.peakScale) return nigUpperTail(law, x, true, false).moment;
    const NigTail tail = nigUpperTail(law, mode, true);
    const auto weighted = [&](double t) {
        return (t - x) * nigScaledDensity(t, law.alpha, law.beta, law.delta, law.mu);
    };
    const double between = doubleExponentialSum(weighted, x, mode).stepTimesSum;
    return (tail.moment + (mode - x) * tail.mass) + between;
}

double nigLowerMass(const NigLaw& law, double x) noexcept {
    return nigUpperMass(nigMirrored(law), -x);
}

}  // namespace lorvane::detail
