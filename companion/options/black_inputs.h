// SPDX-License-Identifier: BSD-3-Clause
// The Black-Scholes inputs in normalised form: x = ln(F/K) and the scale
// D sqrt(F K) of the normalised price, F = S e^((r - q) T), D = e^(-rT).
#pragma once

#include "companion/options/double_double.h"

namespace lorvane::detail {

struct BlackNormalisation {
    DoubleDouble x;        // ln(F/K)
    DoubleDouble scale;    // D sqrt(F K) = sqrt(S K) e^(-(r + q) T / 2)
    DoubleDouble spot;     // S e^(-qT), the discounted forward
    DoubleDouble strike;   // K e^(-rT)
};

// x and the scale to twice the precision: the normalised price depends on x
// through e^(x/2) (so an error of one ulp in x costs |x|/2 ulps in the
// price) and, for a strike near the forward and a small volatility, through
// x/s, where ln(S/K) and (r - q) T may cancel.
BlackNormalisation blackNormalisation(double S, double K, double T, double r, double q) noexcept;

// S, K, T positive and finite, r and q finite.
bool blackInputsInDomain(double S, double K, double T, double r, double q) noexcept;

}  // namespace lorvane::detail
