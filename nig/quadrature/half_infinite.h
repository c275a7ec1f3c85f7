// SPDX-License-Identifier: BSD-3-Clause
// The double-exponential (exp-sinh) rule on a half-infinite interval.
//
// The substitution x = start + length * s, s = exp((pi/2) sinh t), maps the
// t line onto [start, infinity). An integrand that decays at least
// exponentially in x (as every tail of the NIG law does) becomes a function
// of t that falls double-exponentially at both ends: as t -> +infinity
// because s grows double-exponentially, as t -> -infinity because s itself
// vanishes double-exponentially. The trapezoidal rule in t then converges
// geometrically. Its nodes lie evenly in ln s near t = 0 and ever sparser
// in s beyond, so one walk follows both a narrow core many decades below
// length and a slow exponential tail many lengths out; length is best the
// scale on which the integrand falls (a decay length).
//
// The vocabulary is that of the finite rule (nig/double_exponential.h):
//
//   pass        one walk of the nodes of one step. The first pass has step
//               firstStep; each later pass halves the step and adds only the
//               new midpoints, so a pass costs as many evaluations as all
//               before it together;
//   agreement   the passes end when two successive ones agree to within
//               this fraction of the integral, or when passCap passes have
//               run;
//   early stop  the first pass walks from t = 0 outwards, down and then up;
//               a walk ends at the first term below `negligible` times the
//               size of the terms so far that is also smaller than the term
//               before it (past the integrand's hump in t, where the terms
//               only fall further), and in any case at tLow and tHigh. Later
//               passes walk only the midpoints inside the first pass's span.
//               A first pass whose sum is not finite ends the rule at once.
//
// Every pass sums its terms in increasing t.
//
// Nodes on the grid t = j / 128 over [-5, 3.5] (the first eight passes from
// a step of 1/2) come from a generated table (half_infinite_nodes.h), the
// same doubles the rule would compute, two exponentials fewer per node.
//
// The integrand is called with the offset from the start, f(length * s),
// not with the node x itself: an integrand that needs x - start exactly (a
// far tail, where start is large) gets it without the rounding of
// start + offset.
#pragma once

#include <cfloat>
#include <cmath>

#include "nig/quadrature/half_infinite_nodes.h"
#include "special/libm.h"

namespace lorvane::detail {

struct HalfInfiniteRule {
    double firstStep;   // the first pass's step in t
    double tLow;        // the walk's ends in t: offsets from length e^((pi/2) sinh tLow)
    double tHigh;       //   to length e^((pi/2) sinh tHigh)
    double agreement;   // successive passes within this fraction of the integral end the passes
    int passCap;        // at most this many passes; the last has step firstStep / 2^(passCap - 1)
    double negligible;  // a falling term below this fraction of the terms so far ends a walk
};

struct HalfInfiniteIntegral {
    double integral;  // of f over [start, infinity)
    int passes;       // passes run: 1 to passCap
};

// The integral over [start, infinity) of f, called as f(offset) for the
// point start + offset, with length the scale of the substitution.
template <class Integrand>
inline HalfInfiniteIntegral halfInfiniteIntegral(Integrand&& f, double length,
                                                 const HalfInfiniteRule& rule) noexcept {
    constexpr double halfPi = 1.5707963267948966;
    // The term at t: f(length s) times dx/dt = length s (pi/2) cosh t, with
    // s and cosh t from the node table on its grid (the same doubles).
    const auto term = [&](double t) {
        const double grid = t * halfInfiniteNodesPerUnit;
        double s, cosh;
        if (grid >= halfInfiniteFirstNode && grid <= halfInfiniteLastNode &&
            grid == static_cast<double>(static_cast<int>(grid))) {
            const HalfInfiniteNode& node =
                halfInfiniteNodes[static_cast<int>(grid) - halfInfiniteFirstNode];
            s = node.s;
            cosh = node.cosh;
        } else {
            const double et = libm::exp(t), inverse = 1.0 / et;
            s = libm::exp(halfPi * ((et - inverse) * 0.5));
            cosh = (et + inverse) * 0.5;
        }
        const double offset = length * s;
        // Beyond the double range the integrand of a convergent integral
        // has nothing left; near its end the weight may overflow where the
        // integrand has long underflowed.
        if (!(offset <= DBL_MAX)) return 0.0;
        const double value = f(offset);
        return value == 0.0 ? 0.0 : value * ((offset * halfPi) * cosh);
    };

    // First pass, t = k h: walked from the centre down, then up, to find
    // its span; the terms are then summed in increasing t, as the later
    // passes sum theirs.
    constexpr int firstPassCap = 128;
    double terms[firstPassCap];
    const double h0 = rule.firstStep;
    const int downCap = static_cast<int>(-rule.tLow / h0);
    const int upCap = static_cast<int>(rule.tHigh / h0);
    const double centre = term(0.0);
    double sizeSoFar = std::fabs(centre);
    int down = 0, up = 0;
    double previous = std::fabs(centre);
    while (down < downCap && down + up + 1 < firstPassCap) {
        const double v = term(-(down + 1) * h0);
        terms[down++] = v;
        sizeSoFar += std::fabs(v);
        const double size = std::fabs(v);
        if (size < previous && size <= rule.negligible * sizeSoFar) break;
        previous = size;
    }
    previous = std::fabs(centre);
    while (up < upCap && down + up + 1 < firstPassCap) {
        const double v = term((up + 1) * h0);
        terms[down + up++] = v;
        sizeSoFar += std::fabs(v);
        const double size = std::fabs(v);
        if (size < previous && size <= rule.negligible * sizeSoFar) break;
        previous = size;
    }
    double sum = 0.0;
    for (int k = down - 1; k >= 0; --k) sum += terms[k];
    sum += centre;
    for (int k = 0; k < up; ++k) sum += terms[down + k];
    const double tMin = -down * h0, tMax = up * h0;
    double h = h0;
    double integral = sum * h;
    int passes = 1;
    if (!std::isfinite(integral)) return {integral, passes};

    // Later passes: the midpoints of the previous step inside [tMin, tMax].
    while (passes < rule.passCap) {
        double added = 0.0;
        for (double t = tMin + h * 0.5; t < tMax; t += h) added += term(t);
        sum += added;
        h *= 0.5;
        ++passes;
        const double refined = sum * h;
        const bool agreed = std::fabs(refined - integral) <= rule.agreement * std::fabs(refined);
        integral = refined;
        if (agreed) break;
    }
    return {integral, passes};
}

}  // namespace lorvane::detail
