// SPDX-License-Identifier: BSD-3-Clause
// Advance tests that vouch, from the arguments alone and before anything is
// evaluated, that every factor and partial product of the plain NIG kernel
// or density (nig/nig_kernel.h) will be a normal double. They are
// conservative: false means only that a factor might leave the range, and
// the caller then checks the factors themselves. Any NaN fails them.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "nig/nig_kernel.h"

namespace lorvane::detail {

// Bounds behind the advance tests: K1 is decreasing with z K1(z) <= 1 and
// K1(z) >= sqrt(pi / 2z) e^-z, so for z in [1e-10, 600] ln K1(z) lies within
// [-z - 3, 23.1]; every other factor is kept within e^+-600 or, for q, alpha
// and delta, within [1e-5, 1e5] (11.6 in the logarithm); the sums of these
// logarithms stay inside [-708, 709], the normal range.
inline constexpr double guardSmallestArgument = 1e-10;
inline constexpr double guardLargestArgument = 600;
inline constexpr double guardLargestExponent = 600;
// For the kernel, q within [1e-10, 1e10] (23.1 in the logarithm) and the
// least exponent beta x - alpha q: -670 - 3 - 23.1 > -708.
inline constexpr double guardLargestRadius = 1e10;
inline constexpr double guardLowestKernelExponent = -670;

inline std::uint64_t guardBits(double v) noexcept {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// lo <= v <= hi for positive bounds, on the bit patterns, where the order of
// positive doubles is the order of their patterns: one subtraction and one
// comparison, false for NaN and for negative v (its sign bit makes the
// difference huge).
inline bool guardWithin(double v, double lo, double hi) noexcept {
    return guardBits(v) - guardBits(lo) <= guardBits(hi) - guardBits(lo);
}

// |v| <= bound, false for NaN.
inline bool guardAbsAtMost(double v, double bound) noexcept {
    constexpr std::uint64_t magnitude = 0x7fffffffffffffffu;
    return (guardBits(v) & magnitude) <= guardBits(bound);
}

// The kernel at one point, from z = alpha q, q and its exponent x beta. The
// point tests sit on every call of the exported functions, so they are
// folded without branches.
inline bool nigKernelSurelyNormal(double z, double q, double tiltExponent) noexcept {
    return allOf(guardWithin(z, guardSmallestArgument, guardLargestArgument),
                 guardWithin(q, 1 / guardLargestRadius, guardLargestRadius),
                 guardAbsAtMost(tiltExponent, guardLargestExponent),
                 tiltExponent - z >= guardLowestKernelExponent);
}

// The density at one point; levelExponent is delta gamma - beta mu.
inline bool nigDensitySurelyNormal(double z, double q, double alpha, double delta,
                                   double levelExponent, double tiltExponent) noexcept {
    constexpr double scaleRange = 1e5;
    constexpr double lowestExponent = -630;  // -630 - 3 - 3 * 11.6 - 1.2 > -708
    const double combined = levelExponent + tiltExponent - z;
    return allOf(
        guardWithin(z, guardSmallestArgument, guardLargestArgument),
        guardWithin(q, 1 / scaleRange, scaleRange), guardWithin(alpha, 1 / scaleRange, scaleRange),
        guardWithin(delta, 1 / scaleRange, scaleRange),
        guardAbsAtMost(levelExponent, guardLargestExponent),
        guardAbsAtMost(tiltExponent, guardLargestExponent), levelExponent - z >= lowestExponent,
        combined >= lowestExponent, combined <= guardLargestExponent);
}

// True when every kernel value the rule can form over [lower, upper], and
// every factor of it, is certainly a normal double, so that the plain rule
// needs no check per node. Conservative, from bounds that hold for all x in
// the interval (the nodes lie in it):
//
//   q = sqrt((x - mu)^2 + delta^2) lies in [|delta|, qMax], qMax the larger
//   end value (q is convex);
//   K1 is decreasing, z K1(z) <= 1 and K1(z) >= sqrt(pi / 2z) e^-z, so for
//   z = alpha q in [1e-10, 600] K1 lies within [e^-603, 1e10];
//   |beta x| <= 600 keeps exp(beta x) normal;
//   beta x - alpha q is concave, so its least value m is at an end, and
//   ln(K1 exp(beta x)) >= m - 3, ln(kernel) >= m - 3 - ln(qMax) >= m - 27,
//   while both stay below 650: m >= -670 keeps them above ln(DBL_MIN) = -708.
// Any NaN fails the test.
inline bool nigIntervalSurelyNormal(double alpha, double beta, double delta, double mu,
                                    double lower, double upper) noexcept {
    const double dLower = lower - mu, dUpper = upper - mu;
    const double qLower = std::sqrt(dLower * dLower + delta * delta);
    const double qUpper = std::sqrt(dUpper * dUpper + delta * delta);
    const double qMax = std::fmax(qLower, qUpper);
    const double reach = std::fmax(std::fabs(lower), std::fabs(upper));
    const double m = std::fmin(beta * lower - alpha * qLower, beta * upper - alpha * qUpper);
    return std::fabs(delta) >= guardSmallestArgument &&
           alpha * std::fabs(delta) >= guardSmallestArgument && qMax <= guardLargestRadius &&
           alpha * qMax <= guardLargestArgument &&
           std::fabs(beta) * reach <= guardLargestExponent && m >= guardLowestKernelExponent;
}

}  // namespace lorvane::detail
