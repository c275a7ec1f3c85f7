// SPDX-License-Identifier: BSD-3-Clause
// The normalised Black function and its derivatives in s.
//
// With x = ln(F/K) and s = sigma sqrt(T), a call worth D sqrt(F K) b(x, s)
// has b(x, s) = e^(x/2) Phi(x/s + s/2) - e^(-x/2) Phi(x/s - s/2); a put is
// worth the call at -x. Out of the money (x <= 0), with h = x/s and
// t = s/2, the two terms share the factor exp(-(h^2 + t^2)/2):
//
//   b = (1/2) exp(-(h^2 + t^2)/2) [erfcx(-(h + t)/sqrt 2) - erfcx(-(h - t)/sqrt 2)],
//
// exact and free of the overflow and underflow of the separate terms. It is
// evaluated by one of three forms, as Jaeckel ("Let's be rational", 2015)
// arranges them:
//
//   t < 0.21        the difference of the erfcx values cancels: the series
//                   of b in t (odd in t, coefficients polynomials in h^2 and
//                   A = 1 + h sqrt(pi/2) erfcx(-h/sqrt 2)), to t^13, whose
//                   next term is below the last bit;
//   h + t > 0.85    b is most of its maximum e^(x/2): the two terms of the
//                   formula, which do not cancel there;
//   otherwise       the erfcx difference above.
//
// The common factor's exponent is formed from h = x/s carried to twice the
// precision, so that it keeps its accuracy when h^2 is large.
#pragma once

#include <cmath>

#include "companion/options/double_double.h"
#include "companion/options/normal_functions.h"
#include "special/libm.h"

namespace lorvane::detail {

// exp(-(h^2 + t^2)/2) with h = x/s, t = s/2, the exponent to twice the
// precision.
inline double blackGaussianFactor(double x, double s, double xLow = 0.0) noexcept {
    if (!(s > 0)) return s == 0 ? (x == 0 ? 1.0 : 0.0) : s;
    const double h = x / s;
    const DoubleDouble hs = twoProduct(h, s);
    const double hLow = (((x - hs.hi) - hs.lo) + xLow) / s;  // (x + xLow)/s = h + hLow
    const double t = 0.5 * s;
    DoubleDouble e = twoProduct(h, h);
    e.lo += 2.0 * h * hLow;
    e = ddAdd(e, twoProduct(t, t));
    return libm::exp(-0.5 * e.hi) * (1.0 - 0.5 * e.lo);
}

// A = 1 + h sqrt(pi/2) erfcx(-h/sqrt 2) = 1 - sqrt(pi) u erfcx(u), u = -h/sqrt 2,
// for h <= 0. It falls like 1/h^2, so the difference loses about 2 u^2 =
// h^2 ulps of erfcx's error, which the implied volatility forgives (the
// price's elasticity in s is about h^2 there). Beyond u = 4, where erfcx
// leaves its table, it comes from Laplace's continued fraction
// sqrt(pi) erfcx(u) = 1 / (u + (1/2) / R), R = u + 1 / (u + (3/2) / (u + ...)),
// as A = ((1/2) / R) / (u + (1/2) / R), free of cancellation (the depth
// brings the fraction to the last bit at each u).
inline double smallTSeriesLead(double h) noexcept {
    const double u = -oneOverSqrtTwo * h;
    if (u <= 4.0) return 1.0 + h * (sqrtPiOverTwo * erfcx(u));
    const int depth = u >= 5.0 ? 20 : 28;
    double r = u;
    for (int k = depth; k >= 2; --k) r = u + (0.5 * k) / r;
    const double half = 0.5 / r;
    return half / (u + half);
}

// The series of b in t (see above) at h, t.
inline double normalisedBlackSmallT(double h, double t, double factor) noexcept {
    const double a = smallTSeriesLead(h);
    const double w = t * t, h2 = h * h;
    const double c2 = (-1 + 3 * a + a * h2) / 6;
    const double c4 = (-7 + 15 * a + h2 * (-1 + 10 * a + a * h2)) / 120;
    const double c6 = (-57 + 105 * a + h2 * (-18 + 105 * a + h2 * (-1 + 21 * a + a * h2))) / 5040;
    const double c8 =
        (-561 + 945 * a + h2 * (-285 + 1260 * a + h2 * (-33 + 378 * a + h2 * (-1 + 36 * a + a * h2)))) /
        362880;
    const double c10 =
        (-6555 + 10395 * a +
         h2 * (-4680 + 17325 * a +
               h2 * (-840 + 6930 * a + h2 * (-52 + 990 * a + h2 * (-1 + 55 * a + a * h2))))) /
        39916800;
    const double c12 =
        (-89055 + 135135 * a +
         h2 * (-82845 + 270270 * a +
               h2 * (-20370 + 135135 * a +
                     h2 * (-1926 + 25740 * a +
                           h2 * (-75 + 2145 * a + h2 * (-1 + 78 * a + a * h2)))))) /
        6227020800.0;
    const double series = a + w * (c2 + w * (c4 + w * (c6 + w * (c8 + w * (c10 + w * c12)))));
    return oneOverSqrtTwoPi * factor * (2.0 * t * series);
}

inline constexpr double blackSmallT = 0.21;     // 2 eps^(1/16), rounded down
inline constexpr double blackNearMaximum = 0.85;

// b(x, s) for x <= 0 (a call out of the money), s >= 0; x + xLow is x to
// twice the precision.
inline double normalisedBlackOutOfTheMoney(double x, double s, double xLow = 0.0) noexcept {
    if (!(s > 0)) return s == 0 ? 0.0 : s;
    const double h = x / s, t = 0.5 * s;
    if (t < blackSmallT) return normalisedBlackSmallT(h, t, blackGaussianFactor(x, s, xLow));
    if (h + t > blackNearMaximum) {
        const double b = (libm::exp(0.5 * x) * (1.0 + 0.5 * xLow)) * normalCdf(h + t) -
                         (libm::exp(-0.5 * x) * (1.0 - 0.5 * xLow)) * normalCdf(h - t);
        return b > 0 ? b : 0.0;
    }
    const double difference =
        erfcx(-oneOverSqrtTwo * (h + t)) - erfcx(-oneOverSqrtTwo * (h - t));
    return 0.5 * blackGaussianFactor(x, s, xLow) * difference;
}

// b and db/ds together, the common factor formed once.
struct BlackAndVega {
    double b, vega;
};

inline BlackAndVega normalisedBlackAndVega(double x, double s, double xLow = 0.0) noexcept {
    if (!(s > 0)) return {s == 0 ? 0.0 : s, oneOverSqrtTwoPi * blackGaussianFactor(x, s, xLow)};
    const double factor = blackGaussianFactor(x, s, xLow);
    const double h = x / s, t = 0.5 * s;
    const double vega = oneOverSqrtTwoPi * factor;
    if (t < blackSmallT) return {normalisedBlackSmallT(h, t, factor), vega};
    if (h + t > blackNearMaximum) {
        const double b = (libm::exp(0.5 * x) * (1.0 + 0.5 * xLow)) * normalCdf(h + t) -
                         (libm::exp(-0.5 * x) * (1.0 - 0.5 * xLow)) * normalCdf(h - t);
        return {b > 0 ? b : 0.0, vega};
    }
    const double difference =
        erfcx(-oneOverSqrtTwo * (h + t)) - erfcx(-oneOverSqrtTwo * (h - t));
    return {0.5 * factor * difference, vega};
}

// e^(x/2) - b(x, s) for x <= 0, s > 0, as the sum of two positive terms
// e^(x/2) Phi(-(h + t)) + e^(-x/2) Phi(h - t), which keeps its relative
// accuracy where b nears its maximum.
inline double normalisedBlackComplement(double x, double s, double xLow = 0.0) noexcept {
    const double h = x / s, t = 0.5 * s;
    return (libm::exp(0.5 * x) * (1.0 + 0.5 * xLow)) * normalCdf(-(h + t)) +
           (libm::exp(-0.5 * x) * (1.0 - 0.5 * xLow)) * normalCdf(h - t);
}

// db/ds = exp(-(h^2 + t^2)/2) / sqrt(2 pi), the same for calls and puts.
inline double normalisedVega(double x, double s, double xLow = 0.0) noexcept {
    return oneOverSqrtTwoPi * blackGaussianFactor(x, s, xLow);
}

}  // namespace lorvane::detail
