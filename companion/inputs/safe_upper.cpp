// SPDX-License-Identifier: BSD-3-Clause
// The smallest upper limit of integration that leaves at most tol of the
// horizon law and of its tilted law beyond it.
//
// The tilted law NIG(alpha, b = beta + 1, d = delta T, m = mu T) has the
// density of the horizon law times e^x / E[e^X], a likelihood ratio
// increasing in x, so it dominates the horizon law stochastically: its tail
// beyond any point is at least the horizon law's. The limit sought is
// therefore where the tilted tail mass M(u) falls to tol.
//
// Beyond the mean the density's exponent rises from its minimum: with
// x - m = d sinh t, the density is (alpha d / pi) e^-g K1e(alpha q) / q with
// K1e(z) = K1(z) e^z, q = d cosh t and g = d gamma (cosh(t - theta) - 1),
// tanh theta = b / alpha, which grows with x from 0 at the mean. Taking
// w = g(x) - E as the variable, E = g(u), the tail mass is
//
//   M(u) = (alpha d / pi) e^-E I(E),
//   I(E) = integral_0^inf e^-w K1e(alpha q) / sqrt((E + w)(E + w + 2 d gamma)) dw,
//
// and depends on u only through E. Every factor of the integrand falls as w
// grows, so its value J(E) at w = 0 bounds I(E) from above: the closed form
// (alpha d / pi) e^-E J(E) = f(u) / g'(u) bounds the tail mass, and its root
// is a limit on the safe side, about 1/(2E) of a decay length too far out.
// The integrand's nearest singularity is a branch point at w = -E, so once
// E >= 6 the 24-point Gauss-Laguerre rule gives I(E) to about 1e-16 of
// itself. Newton's method on ln M - ln tol as a function of E, whose
// derivative is -J / I, refines the bound's root in two or three steps; the
// limit follows from E in closed form.
//
// Near the body of the law (the limit at E < 6, tol of about 1e-3 or more)
// the rule is not used: the limit is bracketed and closed on tail masses
// integrated by nig_tail_mass.
#include <cmath>
#include <limits>

#include "companion/inputs/laguerre_rule.h"
#include "companion/inputs/nig_tail_mass.h"
#include "lorvane_inputs.h"
#include "special/bessel_k1_scaled.h"
#include "special/libm.h"

namespace lorvane {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double logPi = 1.1447298858494002;

// The tilted horizon law's right tail, as a function of the exponent E.
struct TailInExponent {
    double alpha, b, d, m;
    double gammaSquared;  // alpha^2 - b^2
    double deltaGamma;    // d gamma
    double logScale;      // ln(alpha d / pi)

    // sqrt(E (E + 2 d gamma)) = d gamma sinh(t - theta).
    double slope(double e) const noexcept { return std::sqrt(e * (e + 2.0 * deltaGamma)); }

    // q = d cosh t at exponent e, from d gamma cosh(t - theta) = e + d gamma;
    // for b < 0 in the form without cancellation.
    double radius(double e) const noexcept {
        const double c = e + deltaGamma, p = slope(e);
        if (b >= 0) return (alpha * c + b * p) / gammaSquared;
        return (c * c + (b * d) * (b * d)) / (alpha * c - b * p);
    }

    // x - m = d sinh t at exponent e, likewise.
    double offset(double e) const noexcept {
        const double c = e + deltaGamma, p = slope(e);
        if (b >= 0) return (alpha * p + b * c) / gammaSquared;
        return ((c - alpha * d) * (c + alpha * d)) / (alpha * p - b * c);
    }

    // The integrand of I at w = 0: the closed-form bound J(e).
    double bound(double e) const noexcept {
        return detail::besselK1Scaled(alpha * radius(e)) / slope(e);
    }

    // I(e) by the Gauss-Laguerre rule.
    double integral(double e) const noexcept {
        double sum = 0.0;
        for (int i = 0; i < detail::laguerreNodeCount; ++i) {
            const double at = e + detail::laguerreNodes[i];
            sum += detail::laguerreWeights[i] * (detail::besselK1Scaled(alpha * radius(at)) / slope(at));
        }
        return sum;
    }
};

// The limit by the exponent, or NaN where it lies below the rule's reach.
double limitByExponent(const TailInExponent& tail, double logTol) noexcept {
    constexpr int maxSteps = 60;
    const double smallest = detail::laguerreSmallestExponent;
    const double logScaleOverTol = tail.logScale - logTol;
    // ln of the bound over tol; it falls as e grows.
    const auto boundExcess = [&](double e) {
        return logScaleOverTol + detail::libm::log(tail.bound(e)) - e;
    };

    // The bound's root, from the rule's smallest exponent upwards. The
    // derivative leaves out the Bessel factor's small share, so the steps
    // are a little long; they stay at the root's left until close.
    if (!(boundExcess(smallest) > 0)) return nan;
    double e = smallest;
    for (int i = 0;; ++i) {
        if (i == maxSteps) return nan;
        const double excess = boundExcess(e);
        const double derivative = -1.0 - (e + tail.deltaGamma) / (e * (e + 2.0 * tail.deltaGamma));
        const double step = -excess / derivative;
        e = std::fmax(e + step, smallest);
        if (!(std::fabs(step) > 1e-3 * (1.0 + e))) break;
    }

    // Newton on ln M - ln tol, with the integral by the rule.
    for (int i = 0;; ++i) {
        if (i == maxSteps) return nan;
        const double integral = tail.integral(e);
        const double excess = logScaleOverTol + detail::libm::log(integral) - e;
        const double step = excess * (integral / tail.bound(e));
        e += step;
        if (!(e >= smallest)) return nan;
        if (!(std::fabs(step) > 1e-8 * (1.0 + e))) break;
    }
    // After a step that small the next would be below 1e-15; the margin
    // (a relative 1e-13 (1 + E) of the mass) keeps the limit on the safe side of the
    // rule's and the arithmetic's errors.
    e += 1e-13 * (1.0 + e);
    return tail.m + tail.offset(e);
}

// The limit by bracketing and closing on tail masses integrated directly:
// M decreases, and far out ln M is nearly linear in u (slope about
// -(alpha - b)), so Newton's method on ln M - ln tol, whose derivative is
// -f(u) / M(u) with f the density, converges in a few steps; it is kept
// inside a bracket [a, b] with M(a) > tol >= M(b) and falls back to
// bisection whenever a step would leave it.
double limitByBracketing(const detail::NigTailLaw& law, double tol, double logTol) noexcept {
    constexpr int maxSteps = 200;
    const auto above = [&](double u) { return detail::nigTailMass(law, u) > tol; };

    // Bracket the limit, from the mean outwards in steps that double.
    double step = std::fmax(law.spread, law.decayLength);
    double a = law.mean, b = law.mean;
    double massAtB = detail::nigTailMass(law, b);
    if (massAtB > tol) {
        for (int i = 0; massAtB > tol; ++i, step += step) {
            if (i == maxSteps) return nan;
            a = b;
            b = law.mean + step;
            massAtB = detail::nigTailMass(law, b);
        }
    } else {
        for (int i = 0;; ++i, step += step) {
            if (i == maxSteps) return nan;
            a = law.mean - step;
            if (above(a)) break;
            b = a;
        }
        massAtB = detail::nigTailMass(law, b);
    }

    // Close it to about 1e-10 of the decay length (and of |u| for far limits).
    double u = b, massAtU = massAtB;
    for (int i = 0; i < maxSteps; ++i) {
        const double closeEnough = 1e-10 * (law.decayLength + std::fabs(u));
        if (!(b - a > closeEnough)) break;
        const double newton =
            (detail::libm::log(massAtU) - logTol) * (massAtU / detail::nigTailDensity(law, u));
        double next = u + newton;
        if (std::fabs(newton) < closeEnough) next = u + (newton >= 0 ? closeEnough : -closeEnough);
        if (!(next > a && next < b)) next = a + (b - a) * 0.5;
        u = next;
        massAtU = detail::nigTailMass(law, u);
        if (massAtU > tol)
            a = u;
        else
            b = u;
    }
    return b;
}

}  // namespace

double safe_upper(double alpha, double beta, double delta, double mu, double T,
                  double tol) noexcept {
    if (!(tol > 0 && tol < 1) || !(T > 0) || !(alpha > std::fabs(beta))) return nan;
    const detail::NigTailLaw law = detail::nigTailLaw(alpha, beta + 1.0, delta * T, mu * T);
    if (!(law.decayLength > 0)) return nan;
    const double logTol = detail::libm::log(tol);

    const double b = law.beta, d = law.delta;
    const double gammaSquared = (alpha - b) * (alpha + b);
    const TailInExponent tail{alpha,        b,
                              d,            law.mu,
                              gammaSquared, d * std::sqrt(gammaSquared),
                              detail::libm::log(alpha) + detail::libm::log(d) - logPi};
    const double limit = limitByExponent(tail, logTol);
    return std::isnan(limit) ? limitByBracketing(law, tol, logTol) : limit;
}

}  // namespace lorvane

extern "C" double LORVANE_CALL lorvane_safe_upper(double alpha, double beta, double delta, double mu, double T,
                                                  double tol) {
    return lorvane::safe_upper(alpha, beta, delta, mu, T, tol);
}
