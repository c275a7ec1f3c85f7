// SPDX-License-Identifier: BSD-3-Clause
// The normal inverse Gaussian density and its x-dependent kernel.
//
// For the law (alpha, beta, delta, mu), with d = x - mu, q = sqrt(d^2 + delta^2)
// and gamma = sqrt(alpha^2 - beta^2),
//
//   f(x) = (alpha delta / pi) exp(delta gamma - beta mu) exp(beta x) K1(alpha q) / q,
//
// and the kernel is the part that varies with x, K1(alpha q) exp(beta x) / q.
// Both are formed from separately computed factors, exactly in the order
// written below, each formula once (nigKernelFromFactors,
// nigDensityFromFactors): the exported functions, the quadrature of the mass
// and the tests all evaluate these.
//
// An observer passed to a formula sees every factor and partial product it
// forms: IgnoreFactors for the plain evaluation, or a watch that records
// whether each was a normal double. When one is not (overflow, underflow to
// zero, or a subnormal that has lost digits) the caller switches to the
// evaluation with combined exponents in nig/nig_scaled.h.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "nig/nig_law.h"
#include "special/bessel_k1.h"
#include "special/libm.h"

namespace lorvane::detail {

// A positive finite double of full precision: not zero, not subnormal, not
// infinite, not NaN, not negative. On the bit pattern, so that a run of
// these tests compiles to integer compares without branches.
inline bool isPositiveNormal(double v) noexcept {
    constexpr std::uint64_t smallestNormal = 0x0010000000000000u;  // DBL_MIN
    constexpr std::uint64_t infinity = 0x7ff0000000000000u;
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits - smallestNormal < infinity - smallestNormal;
}

// The same without the sign.
inline bool isNormalDouble(double v) noexcept {
    return isPositiveNormal(std::fabs(v));
}

// Conjunction of several tests, all evaluated, folded without branches.
template <class... Tests>
inline bool allOf(Tests... tests) noexcept {
    return (static_cast<unsigned>(tests) & ...) != 0u;
}

// What an evaluation tells about its factors and partial products: nothing
// (the plain evaluation), or whether every one of them was a positive normal
// double (the kernel) or a normal double of either sign (the density). A
// watch is only ever cleared; its tests are folded without branches.
struct IgnoreFactors {
    template <class... Values>
    void operator()(Values...) const noexcept {}
};

struct PositiveNormalWatch {
    bool& normal;
    template <class... Values>
    void operator()(Values... values) const noexcept {
        normal = allOf(normal, isPositiveNormal(values)...);
    }
};

struct NormalWatch {
    bool& normal;
    template <class... Values>
    void operator()(Values... values) const noexcept {
        normal = allOf(normal, isNormalDouble(values)...);
    }
};

// The parts of kernel and density that depend on the point but not on beta:
// q = sqrt((x - mu)^2 + delta^2) and z = alpha q, the argument of K1.
struct NigDistance {
    double q, z;
};

inline NigDistance nigDistance(double alpha, double delta, double mu, double x) noexcept {
    const double d = x - mu;
    const double q = std::sqrt(d * d + delta * delta);
    return {q, q * alpha};
}

// The kernel K1(alpha q) exp(beta x) / q from its factors k = K1(z) and
// tilt = exp(beta x).
template <class Observer>
inline double nigKernelFromFactors(double k, double tilt, double q,
                                   const Observer& observe) noexcept {
    const double product = k * tilt;
    const double value = product / q;
    observe(k, tilt, product, value);
    return value;
}

// exp(delta gamma - beta mu), the constant factor of the density that the
// kernel leaves out; NaN when alpha < |beta|.
inline double nigLevelExponent(double alpha, double beta, double delta, double mu) noexcept {
    return nigGammaFromSquares(alpha, beta) * delta - beta * mu;
}

inline double nigLevelFactor(double alpha, double beta, double delta, double mu) noexcept {
    return libm::exp(nigLevelExponent(alpha, beta, delta, mu));
}

// The density from its factors k = K1(z), level = exp(delta gamma - beta mu)
// and tilt = exp(beta x), multiplying by 1/pi rather than dividing by pi.
template <class Observer>
inline double nigDensityFromFactors(double k, double level, double tilt, double alpha, double delta,
                                    double q, const Observer& observe) noexcept {
    const double p1 = k * level;
    const double p2 = p1 * tilt;
    const double p3 = (p2 * alpha) * delta;
    const double p4 = p3 * invPi;
    const double value = p4 / q;
    observe(level, k, tilt, p1, p2, p3, p4, value);
    return value;
}

// K1(alpha q) exp(beta x) / q.
template <class Observer = IgnoreFactors>
inline double nigKernel(double alpha, double beta, double delta, double mu, double x,
                        const Observer& observe = {}) noexcept {
    const NigDistance r = nigDistance(alpha, delta, mu, x);
    return nigKernelFromFactors(besselK1(r.z), libm::exp(x * beta), r.q, observe);
}

// The kernel; clears piecesNormal (and leaves it alone otherwise) when the
// Bessel value, the exponential, their product or the result is not a
// positive normal double.
inline double nigKernel(double alpha, double beta, double delta, double mu, double x,
                        bool& piecesNormal) noexcept {
    return nigKernel(alpha, beta, delta, mu, x, PositiveNormalWatch{piecesNormal});
}

// The density.
template <class Observer = IgnoreFactors>
inline double nigDensity(double x, double alpha, double beta, double delta, double mu,
                         const Observer& observe = {}) noexcept {
    const NigDistance r = nigDistance(alpha, delta, mu, x);
    const double level = nigLevelFactor(alpha, beta, delta, mu);
    const double k = besselK1(r.z);
    const double tilt = libm::exp(x * beta);
    return nigDensityFromFactors(k, level, tilt, alpha, delta, r.q, observe);
}

// The density, checked over every factor and partial product (clears
// piecesNormal when one is zero, subnormal, infinite or NaN).
inline double nigDensity(double x, double alpha, double beta, double delta, double mu,
                         bool& piecesNormal) noexcept {
    return nigDensity(x, alpha, beta, delta, mu, NormalWatch{piecesNormal});
}

}  // namespace lorvane::detail
