// SPDX-License-Identifier: BSD-3-Clause
// The normal distribution functions the Black-Scholes formulas need: the
// scaled complementary error function erfcx(u) = e^(u^2) erfc(u), the
// distribution function and its inverse.
#pragma once

#include <cmath>

#include "companion/options/double_double.h"
#include "companion/options/erfcx_table.h"
#include "special/libm.h"

namespace lorvane::detail {

inline constexpr double oneOverSqrtTwo = 0.70710678118654752440;
inline constexpr double oneOverSqrtTwoPi = 0.39894228040143267794;
inline constexpr double sqrtPiOverTwo = 1.2533141373155002512;
inline constexpr double oneOverSqrtPi = 0.56418958354775628695;

// erfcx(u) = e^(u^2) erfc(u).
//
// On [-1, 4], where the normalised Black function takes differences of
// erfcx values and needs them to the last bit, a Taylor step of at most
// 1/64 from the nearest node of a table (erfcx_table.h, values to twice the
// precision), the derivatives from erfcx' = 2 u erfcx - 2 / sqrt(pi) and
// its consequence T_(k+1) = (2 u T_k + 2 T_(k-1)) / (k + 1) for the Taylor
// coefficients T_k: under one ulp. Elsewhere below 26 from the C library's
// erfc (a few ulp) and e^(u^2) with u^2 split into its double and its
// rounding error; from 26 on (where erfc nears the end of the double range)
// Laplace's continued fraction, which has converged to the last bit there
// at this depth.
inline double erfcx(double u) noexcept {
    if (u >= erfcxTableStart && u <= erfcxTableEnd) {
        const int j = static_cast<int>((u - erfcxTableStart) * 32.0 + 0.5);
        const double node = erfcxTableStart + j * erfcxTableStep;
        const double d = u - node;  // exact: |d| <= 1/64, a multiple of ulp(u)
        const ErfcxNode& n = erfcxNodes[j];
        constexpr int terms = 10;  // the first term left out is below 1e-18 of the value
        static constexpr double twoOverNext[terms] = {2.0 / 1, 2.0 / 2, 2.0 / 3, 2.0 / 4,
                                                      2.0 / 5, 2.0 / 6, 2.0 / 7, 2.0 / 8,
                                                      2.0 / 9, 2.0 / 10};  // 2 / (k + 1)
        double coefficients[terms + 1];
        coefficients[0] = n.value;
        coefficients[1] = n.slope;
        for (int k = 1; k < terms; ++k)
            coefficients[k + 1] = (node * coefficients[k] + coefficients[k - 1]) * twoOverNext[k];
        double tail = coefficients[terms];
        for (int k = terms - 1; k >= 2; --k) tail = tail * d + coefficients[k];
        const double correction = d * (n.slope + d * tail);
        return n.value + ((n.valueLow + d * n.slopeLow) + correction);
    }
    if (u < 26.0) {
        const DoubleDouble square = twoProduct(u, u);
        return (libm::exp(square.hi) * (1.0 + square.lo)) * libm::erfc(u);
    }
    // 1 / (sqrt(pi) (u + (1/2) / (u + 1 / (u + (3/2) / (u + 2 / (u + ...)))))).
    double tail = u;
    for (int k = 12; k >= 1; --k) tail = u + (0.5 * k) / tail;
    return oneOverSqrtPi / tail;
}

// Phi(y), from erfc (the lower tail keeps its relative accuracy).
inline double normalCdf(double y) noexcept {
    return 0.5 * libm::erfc(-y * oneOverSqrtTwo);
}

inline double normalPdf(double y) noexcept {
    return oneOverSqrtTwoPi * libm::exp(-0.5 * (y * y));
}

// Phi^-1(p) for 0 < p < 1 to about 1e-9 relative (P. J. Acklam's rational
// approximations): starting points of the implied volatility's iteration,
// which the Householder steps take to the last bit.
inline double inverseNormalCdf(double p) noexcept {
    static constexpr double a[] = {-3.969683028665376e+01, 2.209460984245205e+02,
                                   -2.759285104469687e+02, 1.383577518672690e+02,
                                   -3.066479806614716e+01, 2.506628277459239e+00};
    static constexpr double b[] = {-5.447609879822406e+01, 1.615858368580409e+02,
                                   -1.556989798598866e+02, 6.680131188771972e+01,
                                   -1.328068155288572e+01};
    static constexpr double c[] = {-7.784894002430293e-03, -3.223964580411365e-01,
                                   -2.400758277161838e+00, -2.549732539343734e+00,
                                   4.374664141464968e+00, 2.938163982698783e+00};
    static constexpr double d[] = {7.784695709041462e-03, 3.224671290700398e-01,
                                   2.445134137142996e+00, 3.754408661907416e+00};
    constexpr double pLow = 0.02425;
    if (!(p > 0.0)) return p == 0.0 ? -HUGE_VAL : p;
    if (!(p < 1.0)) return p == 1.0 ? HUGE_VAL : p;
    double x;
    if (p < pLow || p > 1.0 - pLow) {
        // Tails: the lower one directly, the upper one by symmetry.
        const double tailP = p < pLow ? p : 1.0 - p;
        const double v = std::sqrt(-2.0 * libm::log(tailP));
        x = (((((c[0] * v + c[1]) * v + c[2]) * v + c[3]) * v + c[4]) * v + c[5]) /
            ((((d[0] * v + d[1]) * v + d[2]) * v + d[3]) * v + 1.0);
        if (p > 1.0 - pLow) x = -x;
    } else {
        const double v = p - 0.5, w = v * v;
        x = (((((a[0] * w + a[1]) * w + a[2]) * w + a[3]) * w + a[4]) * w + a[5]) * v /
            (((((b[0] * w + b[1]) * w + b[2]) * w + b[3]) * w + b[4]) * w + 1.0);
    }
    return x;
}

}  // namespace lorvane::detail
