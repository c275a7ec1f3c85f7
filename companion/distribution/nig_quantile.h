// SPDX-License-Identifier: BSD-3-Clause
// The quantile of the NIG law's upper tail: the x with P(X > x) = p.
#pragma once

#include "companion/distribution/nig_law_point.h"

namespace lorvane::detail {

// For 0 < p < 1; best for p <= 1/2 (the lower tail's quantiles are those
// of the mirrored law, negated). Newton's method on ln P(X > x), kept in a
// bracket, from a start where P(X > x) is about f(x) divided by the
// density's rate of decay; each step evaluates the tail afresh only when it
// moves far, and otherwise adds the mass between the two points by an
// 8-point Gauss-Legendre rule over the density relative to its value at
// the last point.
double nigUpperQuantile(const NigLaw& law, double p) noexcept;

}  // namespace lorvane::detail
