// SPDX-License-Identifier: BSD-3-Clause
// The ratio K0(z) / K1(z) of modified Bessel functions of the second kind,
// z > 0: the log-derivative of the NIG density (through
// K1'(z) = -K0(z) - K1(z) / z) and the conditional moments of the law's
// mixing variable need it.
//
//   z < 1.5   K0 from its ascending series,
//             K0(z) = -(ln(z/2) + Euler's gamma) I0(z) + sum_k (z^2/4)^k / (k!)^2 H_k,
//             H_k the harmonic numbers, over the library's K1;
//   z >= 1.5  Steed's continued fraction (Temme's CF2) for K1 / K0,
//             K1 / K0 = (z + 1/2 - h / 4) / z, which converges in about 40
//             terms at z = 1.5 and in fewer the larger z is.
//
// Within about 2e-16 of itself against mpmath (tests/data/bessel_k0_k1_ratio.csv).
// NaN for z <= 0 or NaN.
#pragma once

#include <cmath>
#include <limits>

#include "special/bessel_k1.h"
#include "special/libm.h"

namespace lorvane::detail {

inline double besselK0Series(double z) noexcept {
    constexpr double eulerGamma = 0.5772156649015329;
    const double y = (z * z) * 0.25;
    double term = 1.0, i0 = 1.0, sum = 0.0, harmonic = 0.0;
    for (int k = 1; k < 40; ++k) {
        term *= y / static_cast<double>(k * k);
        harmonic += 1.0 / k;
        i0 += term;
        sum += term * harmonic;
        if (term < 1e-17 * i0) break;
    }
    return sum - (libm::log(z * 0.5) + eulerGamma) * i0;
}

inline double besselK0K1Ratio(double z) noexcept {
    constexpr double seriesEnd = 1.5;
    if (!(z > 0)) return std::numeric_limits<double>::quiet_NaN();
    if (z < seriesEnd) return besselK0Series(z) / besselK1(z);
    if (!(z <= 1e300)) return z == z ? 1.0 : z;
    double b = 2.0 * (1.0 + z);
    double d = 1.0 / b;
    double h = d, delta = d;
    double a = -0.25;
    for (int i = 1; i < 200; ++i) {
        a -= 2.0 * i;
        b += 2.0;
        d = 1.0 / (b + a * d);
        delta = (b * d - 1.0) * delta;
        h += delta;
        if (std::fabs(delta) < 1e-17 * std::fabs(h)) break;
    }
    return z / ((z + 0.5) - 0.25 * h);
}

}  // namespace lorvane::detail
