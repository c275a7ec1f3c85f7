// SPDX-License-Identifier: BSD-3-Clause
// Black-Scholes price and vega through the normalised Black function: the
// intrinsic value plus the discounted scale D sqrt(F K) times b(x, s) of
// the part out of the money (both positive), so that a price far out of the
// money keeps its relative accuracy.
#include <cmath>
#include <limits>

#include "companion/options/black_inputs.h"
#include "companion/options/normalised_black.h"
#include "lorvane_options.h"

namespace lorvane {

double bs_price(OptionKind kind, double S, double K, double T, double r, double q,
                double sigma) noexcept {
    const bool call = kind == OptionKind::call;
    if (!(call || kind == OptionKind::put) || !detail::blackInputsInDomain(S, K, T, r, q) ||
        !(sigma >= 0) || std::isinf(sigma))
        return std::numeric_limits<double>::quiet_NaN();
    const detail::BlackNormalisation n = detail::blackNormalisation(S, K, T, r, q);
    // The intrinsic value S e^(-qT) - K e^(-rT) (or its negative) in price
    // space, the rest, the other kind out of the money, normalised at x <= 0.
    const detail::DoubleDouble intrinsic =
        call ? detail::ddAdd(n.spot, {-n.strike.hi, -n.strike.lo})
             : detail::ddAdd(n.strike, {-n.spot.hi, -n.spot.lo});
    const detail::DoubleDouble xOut = n.x.hi > 0 ? detail::DoubleDouble{-n.x.hi, -n.x.lo} : n.x;
    const double b = detail::normalisedBlackOutOfTheMoney(xOut.hi, sigma * std::sqrt(T), xOut.lo);
    const detail::DoubleDouble timeValue = detail::ddMul(n.scale, b);
    return intrinsic.hi > 0 ? detail::ddAdd(intrinsic, timeValue).hi : timeValue.hi;
}

double bs_vega(double S, double K, double T, double r, double q, double sigma) noexcept {
    if (!detail::blackInputsInDomain(S, K, T, r, q) || !(sigma >= 0) || std::isinf(sigma))
        return std::numeric_limits<double>::quiet_NaN();
    const detail::BlackNormalisation n = detail::blackNormalisation(S, K, T, r, q);
    const double root = std::sqrt(T);
    return detail::ddMul(n.scale, detail::normalisedVega(n.x.hi, sigma * root, n.x.lo)).hi * root;
}

}  // namespace lorvane

extern "C" double LORVANE_CALL lorvane_bs_price(double S, double K, double T, double r, double q,
                                                double sigma, int kind) {
    return lorvane::bs_price(static_cast<lorvane::OptionKind>(kind), S, K, T, r, q, sigma);
}

extern "C" double LORVANE_CALL lorvane_bs_vega(double S, double K, double T, double r, double q,
                                               double sigma) {
    return lorvane::bs_vega(S, K, T, r, q, sigma);
}
