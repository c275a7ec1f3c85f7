// The mass of an NIG law on [x, infinity).
//
// From the mean on, the tail is integrated by the exponential-sinh rule:
// x + L s with s = exp((pi/2) sinh t) maps the t line onto the half line,
// L the decay length 1/(alpha - beta). The transformed integrand falls
// double-exponentially at both ends (the density decays like exp(-s) in s,
// and s itself vanishes double-exponentially as t -> -infinity), so the
// trapezoidal rule in t converges geometrically, and the nodes, spaced
// evenly in log s, follow both the narrow core of a small delta and the
// slow exponential tail. The step is halved until two passes agree.
//
// Left of the mean the density rises to its mode inside the interval; that
// part is the finite mass over [x, mean] by the library's own
// double-exponential rule, the rest the tail from the mean.
#include "companion/inputs/nig_tail_mass.h"

#include <cmath>
#include <limits>

#include "nig/nig_law.h"
#include "nig/nig_probability.h"
#include "nig/nig_scaled.h"
#include "special/libm.h"

namespace lorvane::detail {

NigTailLaw nigTailLaw(double alpha, double beta, double delta, double mu) noexcept {
    if (!nigLawInDomain(alpha, beta, delta, mu)) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return {nan, nan, nan, nan, nan, nan, nan};
    }
    const double gamma = nigGamma(alpha, beta);
    return {alpha,
            beta,
            delta,
            mu,
            mu + nigMeanOffset(beta, delta, gamma),
            nigStandardDeviationOfTail(alpha, delta, gamma),
            1.0 / (alpha - beta)};
}

double nigTailDensity(const NigTailLaw& law, double x) noexcept {
    return nigScaledDensity(x, law.alpha, law.beta, law.delta, law.mu);
}

namespace {

// The integral of the density over [start, infinity), start at or right of
// the mean.
double tailFromBeyondMean(const NigTailLaw& law, double start) noexcept {
    constexpr double halfPi = 1.5707963267948966;
    // Beyond t = 3.5 the offset exceeds e^26 decay lengths; below t = -4.5
    // it is under e^-70 of one, and the density there is its value at start.
    constexpr double tLow = -4.5;
    constexpr double tHigh = 3.5;
    constexpr double agreement = 1e-13;
    constexpr int maxPasses = 9;

    const double L = law.decayLength;
    const auto term = [&](double t) {
        const double et = libm::exp(t), sinhT = (et - 1.0 / et) * 0.5, coshT = (et + 1.0 / et) * 0.5;
        const double s = libm::exp(halfPi * sinhT);
        return nigTailDensity(law, start + L * s) * (L * s * halfPi * coshT);
    };
    // First pass: step 1/2 over the whole range; each later pass adds the
    // midpoints of the previous one.
    double h = 0.5;
    double sum = 0.0;
    for (double t = tLow; t <= tHigh; t += h) sum += term(t);
    double integral = sum * h;
    for (int pass = 1; pass < maxPasses; ++pass) {
        double added = 0.0;
        for (double t = tLow + h * 0.5; t < tHigh; t += h) added += term(t);
        sum += added;
        h *= 0.5;
        const double refined = sum * h;
        const bool agreed = std::fabs(refined - integral) <= agreement * refined;
        integral = refined;
        if (agreed) break;
    }
    return integral;
}

}  // namespace

double nigTailMass(const NigTailLaw& law, double x) noexcept {
    if (x >= law.mean) return tailFromBeyondMean(law, x);
    if (!(x == x)) return x;
    return NIG_Prob_BS_style(law.alpha, law.beta, law.delta, law.mu, x, law.mean) +
           tailFromBeyondMean(law, law.mean);
}

}  // namespace lorvane::detail
