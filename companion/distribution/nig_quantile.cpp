// SPDX-License-Identifier: BSD-3-Clause
#include "companion/distribution/nig_quantile.h"

#include <cfloat>
#include <cmath>

#include "companion/distribution/nig_tail.h"
#include "nig/nig_scaled.h"
#include "special/libm.h"

namespace lorvane::detail {

namespace {

// Where f(x) / rate(x) = p, right of the mode: a start for Newton's method
// (the tail mass is about f / rate far out). A few safeguarded Newton steps
// on ln f - ln rate - ln p, whose slope is about -rate.
double startingPoint(const NigLaw& law, double p) noexcept {
    const double mode = nigMode(law);
    const double logP = libm::log(p);
    double lo = mode, hi = HUGE_VAL;
    double x = mode + law.peakScale;
    for (int i = 0; i < 12; ++i) {
        const NigPoint pt = nigPoint(law, x);
        const double rate = nigDecayRate(law, pt);
        if (!(rate > 0)) {
            lo = x;
            x = std::isfinite(hi) ? 0.5 * (lo + hi) : x + law.peakScale * (1 << i);
            continue;
        }
        const double excess = nigPointLogDensity(law, pt) - libm::log(rate) - logP;
        if (excess > 0)
            lo = x;
        else
            hi = x;
        const double step = excess / rate;
        double next = x + step;
        if (!(next > lo && next < hi))
            next = std::isfinite(hi) ? 0.5 * (lo + hi) : x + 2.0 * (x - mode);
        if (std::fabs(next - x) <= 1e-3 * (law.peakScale + std::fabs(x - mode))) return next;
        x = next;
    }
    return x;
}

// Gauss-Legendre nodes and weights on [-1, 1], 8 points (symmetric pairs).
constexpr double glNodes[4] = {0.18343464249564980, 0.52553240991632899, 0.79666647741362674,
                               0.96028985649753623};
constexpr double glWeights[4] = {0.36268378337836198, 0.31370664587788729, 0.22238103445337447,
                                 0.10122853629037626};

// The integral of f over [x, x + step] relative to f(x), when the density
// is smooth enough there for the rule: the step at most a quarter of the
// scale on which ln f bends, 1 / sqrt(alpha delta^2 / q^3 + 1 / q^2) at the
// smallest q along the step (sd near the peak of a near-normal law, q in a
// Cauchy-like stretch; never more than the distance q to the density's
// branch points d = +-i delta), and the density varying by at most e^2
// over it. NaN otherwise.
double shortStepMass(const NigLaw& law, const NigPoint& p, double step, double endRatio) noexcept {
    const double dEnd = p.d + step;
    const double nearest =
        (p.d > 0) != (dEnd > 0) ? law.delta : std::fmin(p.q, nigRadius(dEnd, law.delta));
    const double bend = law.alpha * (law.delta / nearest) * (law.delta / nearest) / nearest +
                        1.0 / (nearest * nearest);
    const double scale = 1.0 / std::sqrt(bend);
    if (!(std::fabs(step) <= 0.25 * scale && endRatio > 0.135 && endRatio < 7.39)) return NAN;
    const double half = 0.5 * step;
    double sum = 0.0;
    for (int i = 0; i < 4; ++i) {
        const double a = half * (1.0 - glNodes[i]), b = half * (1.0 + glNodes[i]);
        sum += glWeights[i] * (nigDensityRatio(law, p, a) + nigDensityRatio(law, p, b));
    }
    return half * sum;
}

}  // namespace

double nigUpperQuantile(const NigLaw& law, double p) noexcept {
    constexpr int maxSteps = 100;
    double lo = -HUGE_VAL, hi = HUGE_VAL;  // P(X > lo) > p > P(X > hi)
    double x = startingPoint(law, p);
    NigUpperSide side = nigUpperSide(law, x);
    const double logP = libm::log(p);
    for (int i = 0; i < maxSteps; ++i) {
        const double mass = side.mass;
        if (mass > p)
            lo = x;
        else if (mass < p)
            hi = x;
        else
            return x;
        // Newton on ln S: S' = -f, so the step is ln(S / p) S / f. Once the
        // mass agrees with p to far better than a double's spacing can show,
        // that step is the last.
        const double logRatio = mass > 0 ? libm::log(mass) - logP : HUGE_VAL;
        const double newton = logRatio * side.massOverDensity;
        double next = x + newton;
        if (std::fabs(logRatio) < 1e-15 || next == x) return next;
        if (!(next > lo && next < hi)) {
            if (std::isfinite(lo) && std::isfinite(hi))
                next = lo + 0.5 * (hi - lo);
            else if (std::isfinite(lo))
                next = lo + 2.0 * std::fmax(std::fabs(lo - nigMode(law)), law.peakScale);
            else
                next = hi - 2.0 * std::fmax(std::fabs(hi - nigMode(law)), law.peakScale);
        }
        // The step is below a few units in the last place of x: done.
        if (std::fabs(next - x) <= 2.0 * DBL_EPSILON * std::fabs(x)) return next;
        const NigPoint at = nigPoint(law, next);
        const double step = next - x;
        const double endRatio = nigDensityRatio(law, side.point, step);
        const double between = shortStepMass(law, side.point, step, endRatio);
        if (between == between) {
            // S(next) = S(x) - integral of f over [x, next]; the ratio to
            // f(next) from the ratios to f(x).
            const double massOverDensity = (side.massOverDensity - between) / endRatio;
            side = {mass * (1.0 - between / side.massOverDensity), massOverDensity, at};
            if (!(side.mass > 0)) side = nigUpperSide(law, next);
        } else {
            side = nigUpperSide(law, next);
        }
        x = next;
    }
    return x;
}

}  // namespace lorvane::detail
