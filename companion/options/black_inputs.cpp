// SPDX-License-Identifier: BSD-3-Clause
// The normalisation of Black-Scholes prices.
//
// x = ln(S/K) + (r - q) T is formed as ln(m), m = S e^(-qT) / (K e^(-rT)),
// all to twice the precision, so that x keeps its relative accuracy however
// small it is. Where m leaves the double range (absurd strikes or rates),
// the plain sum.
#include "companion/options/black_inputs.h"

#include <cmath>

#include "special/libm.h"


namespace lorvane::detail {

bool blackInputsInDomain(double S, double K, double T, double r, double q) noexcept {
    const auto positive = [](double v) { return v > 0 && std::isfinite(v); };
    return positive(S) && positive(K) && positive(T) && std::isfinite(r) && std::isfinite(q);
}

BlackNormalisation blackNormalisation(double S, double K, double T, double r, double q) noexcept {
    const DoubleDouble dividendDiscount = ddExp(twoProduct(-q, T));  // e^(-qT)
    const DoubleDouble discount = ddExp(twoProduct(-r, T));          // e^(-rT)
    const DoubleDouble spot = ddMul(dividendDiscount, S);
    const DoubleDouble strike = ddMul(discount, K);
    const DoubleDouble m = ddDiv(spot, strike);  // (S/K) e^((r - q) T)
    // An error of one ulp of x costs the normalised price about h^2 + |x|/2
    // ulps (h = x/s, through x/s and e^(x/2)): x to twice the precision.
    DoubleDouble x = ddLog(m);
    if (!std::isfinite(m.hi) || !(m.hi > 0x1p-1000) || !std::isfinite(x.lo))
        x = {libm::log(S / K) + (r - q) * T, 0.0};

    // sqrt(S e^(-qT) K e^(-rT))
    DoubleDouble scale = ddSqrt(ddMul(spot, strike));
    if (!std::isfinite(scale.hi) || !(scale.hi > 0x1p-1000) || !std::isfinite(scale.lo))
        scale = {std::sqrt(S) * std::sqrt(K) * libm::exp(-0.5 * ((r + q) * T)), 0.0};
    return {x, scale, spot, strike};
}

}  // namespace lorvane::detail
