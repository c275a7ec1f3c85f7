// SPDX-License-Identifier: BSD-3-Clause
// The modified Bessel function of the second kind of order zero, K0(z), and
// the ratio K0(z) / K1(z), z > 0: the derivatives of the NIG density in
// alpha, delta and x involve K1'(z) = -K0(z) - K1(z) / z.
//
//   z <= 2   the series K0(z) = -(ln(z/2) + gamma_E) I0(z)
//                      + sum_(k>=1) (z^2/4)^k / (k!)^2 H_k,
//            H_k the harmonic numbers, I0 = sum (z^2/4)^k / (k!)^2; sixteen
//            terms reach the last bit at z = 2;
//   z > 2    K0(z) e^z sqrt(z) as a Chebyshev series in t = 2/z, two pieces
//            (bessel_k0_tables.h, from tools/gen/gen_bessel_k0_tables.py).
//
// Relative error about 1e-15 (tests/bessel_k0_test.cpp, against mpmath).
#pragma once

#include <cmath>

#include "companion/options/bessel_k0_tables.h"
#include "special/bessel_k1.h"
#include "special/bessel_k1_scaled.h"
#include "special/libm.h"

namespace lorvane::detail {

inline double besselK0Series(double z) noexcept {
    constexpr double eulerGamma = 0.57721566490153286061;
    const double y = 0.25 * (z * z);
    double term = 1.0, i0 = 1.0, sum = 0.0, harmonic = 0.0;
    for (int k = 1; k <= 16; ++k) {
        term *= y / (static_cast<double>(k) * k);
        harmonic += 1.0 / k;
        i0 += term;
        sum += term * harmonic;
    }
    return sum - (libm::log(0.5 * z) + eulerGamma) * i0;
}

template <int n>
inline double chebyshevSeries(const double (&c)[n], double u) noexcept {
    double b1 = 0.0, b2 = 0.0;
    for (int k = n - 1; k >= 1; --k) {
        const double b0 = (2.0 * u) * b1 - b2 + c[k];
        b2 = b1;
        b1 = b0;
    }
    return u * b1 - b2 + c[0];
}

// K0(z) e^z for z > 2.
inline double besselK0ScaledLarge(double z) noexcept {
    const double t = 2.0 / z;
    const double series = t >= 0.25 ? chebyshevSeries(k0Near, (8.0 * t - 5.0) / 3.0)
                                    : chebyshevSeries(k0Far, 8.0 * t - 1.0);
    return series / std::sqrt(z);
}

// K0(z); NaN for z <= 0 or NaN.
inline double besselK0(double z) noexcept {
    if (!(z > 0)) return z == 0 ? HUGE_VAL : std::nan("");
    if (z <= 2.0) return besselK0Series(z);
    return besselK0ScaledLarge(z) * libm::exp(-z);
}

// K0(z) / K1(z), with K1 from the library.
inline double besselK0OverK1(double z) noexcept {
    if (z <= 2.0) return besselK0Series(z) / besselK1(z);
    return besselK0ScaledLarge(z) / besselK1Scaled(z);
}

}  // namespace lorvane::detail
