// SPDX-License-Identifier: BSD-3-Clause
#include "companion/distribution/nig_law_point.h"

#include <cmath>

#include "companion/distribution/bessel_k0_k1_ratio.h"
#include "companion/double_double.h"
#include "nig/nig_kernel.h"
#include "nig/nig_peak.h"
#include "nig/nig_scaled.h"
#include "special/bessel_k1_scaled.h"
#include "special/libm.h"

namespace lorvane::detail {

namespace {

// Below this size the squares and products of double-double arithmetic
// stay inside the double range (Dekker's split needs about 1e291).
constexpr double doubleDoubleRange = 1e140;

bool doubleDoubleSafe(double v) noexcept {
    return std::fabs(v) < doubleDoubleRange;
}

// The mode's offset from mu: the root of the density's log-derivative
//   h(d) = beta - (d / q)(alpha K0/K1(alpha q) + 2 / q),
// which lies between 0 and the mean's offset delta beta / gamma (h(0) =
// beta, and h at the mean has the opposite sign). Newton's method from the
// peak's one-step estimate (nig/nig_peak.h, good for most shapes but not
// for the strongest skews), kept inside that bracket, to a thousandth of
// the peak's scale.
double modeOffset(double alpha, double beta, double delta, double gamma,
                  const NigPeak& peak) noexcept {
    if (beta == 0) return 0.0;
    const double meanOffset = delta * (beta / gamma);
    double lo = std::fmin(0.0, meanOffset), hi = std::fmax(0.0, meanOffset);
    double d = std::fmin(std::fmax(peak.offset, lo), hi);
    for (int i = 0; i < 60; ++i) {
        const double q = nigRadius(d, delta);
        const double z = alpha * q;
        const double ratio = besselK0K1Ratio(z);
        const double rate = alpha * ratio + 2.0 / q;
        const double h = beta - (d / q) * rate;
        if (h > 0)
            lo = d;
        else
            hi = d;
        // h' = -(delta^2 / q^3) rate - (d / q)(alpha^2 (d / q) R'(z) - 2 d / q^3),
        // R' = R^2 + R / z - 1.
        const double slopeOfRatio = (ratio * ratio + ratio / z) - 1.0;
        const double q3 = q * q * q;
        const double dh = -(delta * delta / q3) * rate -
                          (d / q) * (alpha * alpha * (d / q) * slopeOfRatio - 2.0 * d / q3);
        double next = d - h / dh;
        if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
        const bool done = std::fabs(next - d) <= 1e-3 * peak.scale;
        d = next;
        if (done || !(hi > lo)) break;
    }
    return d;
}

}  // namespace

bool nigIsLaw(double alpha, double beta, double delta, double mu) noexcept {
    return nigLawInDomain(alpha, beta, delta, mu) && std::isfinite(beta);
}

NigLaw nigLaw(double alpha, double beta, double delta, double mu) noexcept {
    const double gammaSquared = nigGammaSquared(alpha, beta);
    double gamma = std::sqrt(gammaSquared), gammaLo = 0.0;
    if (doubleDoubleSafe(alpha)) {
        const DoubleDouble g = sqrt(twoSum(alpha, -beta) * twoSum(alpha, beta));
        gamma = g.hi;
        gammaLo = g.lo;
    }
    const NigPeak peak = nigPeak(alpha, beta, delta);
    return {alpha,        beta,  delta,   mu,
            gammaSquared, gamma, gammaLo, modeOffset(alpha, beta, delta, gamma, peak),
            peak.scale};
}

NigLaw nigMirrored(const NigLaw& law) noexcept {
    NigLaw m = law;
    m.beta = -law.beta;
    m.mu = -law.mu;
    m.modeOffset = -law.modeOffset;
    return m;
}

double nigSlope(const NigLaw& law, double d, double q) noexcept {
    if (law.beta * d > 0 && doubleDoubleSafe(d)) {
        const double gd = law.gamma * d;
        const double betaDelta = law.beta * law.delta;
        return ((gd - betaDelta) * (gd + betaDelta)) / (law.alpha * d + law.beta * q);
    }
    return law.alpha * d - law.beta * q;
}

double nigDecayRate(const NigLaw& law, const NigPoint& p) noexcept {
    const double z = law.alpha * p.q;
    return (p.d / p.q) * (law.alpha * besselK0K1Ratio(z) + 2.0 / p.q) - law.beta;
}

NigPoint nigPoint(const NigLaw& law, double x) noexcept {
    const DoubleDouble d = twoSum(x, -law.mu);
    const double q = nigRadius(d.hi, law.delta);
    const double scaledK1 = besselK1Scaled(law.alpha * q);
    const double scaledKernel = scaledK1 / q;
    const double factor = ((law.alpha * law.delta) * invPi) * scaledKernel;
    const double slope = nigSlope(law, d.hi, q);
    double gHi, gLo = 0.0;
    if (doubleDoubleSafe(d.hi) && doubleDoubleSafe(law.delta) &&
        std::fabs(law.delta) > 1.0 / doubleDoubleRange && doubleDoubleSafe(law.alpha)) {
        const DoubleDouble qq = sqrt(d * d + twoProduct(law.delta, law.delta));
        const DoubleDouble g =
            (law.alpha * qq - law.beta * d) - law.delta * DoubleDouble{law.gamma, law.gammaLo};
        gHi = g.hi;
        gLo = g.lo;
    } else if (doubleDoubleSafe(d.hi)) {
        // g = u^2 / (A + delta gamma) without cancellation (nig/nig_scaled.h).
        const NigExponentParts e =
            nigExponentParts(law.alpha, law.beta, law.gammaSquared, law.delta, d.hi, q);
        gHi = e.slope * (e.slope / (e.across + law.delta * law.gamma));
    } else {
        gHi = (law.alpha * q - law.beta * d.hi) - law.delta * law.gamma;
    }
    return {d.hi, q, slope, scaledK1, scaledKernel, factor, gHi, gLo};
}

double nigPointDensity(const NigPoint& p) noexcept {
    return (p.factor * libm::exp(-p.gHi)) * (1.0 - p.gLo);
}

double nigPointLogDensity(const NigLaw& law, const NigPoint& p) noexcept {
    const double logFactor =
        isPositiveNormal(p.factor)
            ? libm::log(p.factor)
            : ((libm::log(law.alpha) + libm::log(law.delta)) + libm::log(invPi)) +
                  (libm::log(p.scaledK1) - libm::log(p.q));
    return (logFactor - p.gHi) - p.gLo;
}

double nigScaleByDensity(const NigPoint& p, double value) noexcept {
    // exp(-g) stays a normal double up to g = 708; beyond, the product is
    // formed in logarithms (it is then below about 1e-290 unless the
    // factor is huge).
    constexpr double normalExponent = 700.0;
    const double scaled = p.factor * value;
    if (p.gHi <= normalExponent || !(scaled > 0))
        return (scaled * libm::exp(-p.gHi)) * (1.0 - p.gLo);
    return libm::exp(libm::log(scaled) - p.gHi) * (1.0 - p.gLo);
}

}  // namespace lorvane::detail
