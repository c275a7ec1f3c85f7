// SPDX-License-Identifier: BSD-3-Clause
// The mass of the NIG law on either side of a point, each side integrated
// from its own end, so that a small mass keeps its relative accuracy down to
// the bottom of the double range whichever side it lies on.
#pragma once

#include "companion/distribution/nig_law_point.h"

namespace lorvane::detail {

// The integrals over the upper tail [x, infinity) of f(t) and of
// (t - x) f(t), with the density at x. For x at or right of the mode
// (within a fraction of the peak's scale), where the density only falls
// along the tail.
struct NigTail {
    double mass;      // integral of f over [x, infinity); 0 unless asked for
    double moment;    // integral of (t - x) f(t) over [x, infinity); 0 unless asked for
    double density;   // f(x)
    double relative;  // mass / density, the integral of f(t) / f(x)
    NigPoint start;   // the density's parts at x
};

NigTail nigUpperTail(const NigLaw& law, double x, bool withMoment = false,
                     bool withMass = true) noexcept;

// f(x + offset) / f(x) for the density's parts p at x, offset of either
// sign: the exponents' difference without cancellation, the offset exact.
double nigDensityRatio(const NigLaw& law, const NigPoint& p, double offset) noexcept;

// P(X > x) with its ratio to the density at x (the integral itself where
// the mass is the upper tail, so it stays finite where both underflow) and
// the density's parts at x.
struct NigUpperSide {
    double mass;
    double massOverDensity;
    NigPoint point;
};

NigUpperSide nigUpperSide(const NigLaw& law, double x) noexcept;

// P(X > x), for any x: from the upper tail at or right of the mode; left of
// it, 1 - P(X <= x) where that is at most 0.9, else the upper tail from the
// mode plus the mass between x and the mode (the finite rule cut at the
// peak), so no digits are lost to cancellation.
double nigUpperMass(const NigLaw& law, double x) noexcept;

// The integral of (t - x) f(t) over [x, infinity), for any x: from the
// upper tail at or right of the mode; left of it, the tail's integral from
// the mode, plus (mode - x) times the tail's mass, plus the integral over
// [x, mode] by the finite rule. Every part is positive.
double nigUpperMoment(const NigLaw& law, double x) noexcept;

// P(X <= x): the upper mass of the mirrored law at -x.
double nigLowerMass(const NigLaw& law, double x) noexcept;

// The mode (about; nig/nig_peak.h).
double nigMode(const NigLaw& law) noexcept;

}  // namespace lorvane::detail
