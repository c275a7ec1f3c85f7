// The smallest upper limit of integration that leaves at most tol of the
// horizon law and of its tilted law beyond it.
//
// The tilted law NIG(alpha, beta + 1, ...) has the density of the horizon law
// times e^x / E[e^X], a likelihood ratio increasing in x, so it dominates the
// horizon law stochastically: its tail beyond any point is at least the
// horizon law's. The limit sought is therefore where the tilted tail mass
// M(u) falls to tol. M decreases, and far out ln M is nearly linear in u
// (slope about -(alpha - beta - 1)), so Newton's method on ln M - ln tol,
// whose derivative is -f(u) / M(u) with f the density, converges in a few
// steps; it is kept inside a bracket [a, b] with M(a) > tol >= M(b) and falls
// back to bisection whenever a step would leave it.
#include <cmath>
#include <limits>

#include "companion/inputs/nig_tail_mass.h"
#include "lorvane_inputs.h"
#include "special/libm.h"

namespace lorvane {

double safe_upper(double alpha, double beta, double delta, double mu, double T,
                  double tol) noexcept {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr int maxSteps = 200;
    if (!(tol > 0 && tol < 1) || !(T > 0) || !(alpha > std::fabs(beta))) return nan;
    const detail::NigTailLaw law = detail::nigTailLaw(alpha, beta + 1.0, delta * T, mu * T);
    if (!(law.decayLength > 0)) return nan;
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
    const double logTol = detail::libm::log(tol);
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

}  // namespace lorvane

extern "C" double LORVANE_CALL lorvane_safe_upper(double alpha, double beta, double delta, double mu, double T,
                                                  double tol) {
    return lorvane::safe_upper(alpha, beta, delta, mu, T, tol);
}
