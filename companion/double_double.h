// SPDX-License-Identifier: BSD-3-Clause
// Double-double arithmetic: a value as the unevaluated sum hi + lo of two
// doubles, |lo| <= ulp(hi) / 2, good to about 2^-104 of itself. Used where
// one double would round away digits that later steps need: the exponent of
// the density at the start of a tail (several hundred, needed to far better
// than a unit in its last place for exp(-g) to keep 1e-15 of itself), and
// the inputs of the implied volatility (companion/options/double_double.h
// adds the exponential and logarithm it needs).
//
// Products split each factor into halves (Dekker), so no fused multiply-add
// is needed; factors must stay below about 1e290 in size.
#pragma once

#include <cmath>

namespace lorvane::detail {

struct DoubleDouble {
    double hi, lo;
};

// a + b exactly, as a rounded sum and its error (Knuth).
inline DoubleDouble twoSum(double a, double b) noexcept {
    const double s = a + b;
    const double bb = s - a;
    const double err = (a - (s - bb)) + (b - bb);
    return {s, err};
}

// a + b exactly when |a| >= |b| (or a = 0).
inline DoubleDouble quickTwoSum(double a, double b) noexcept {
    const double s = a + b;
    return {s, b - (s - a)};
}

// a * b exactly (Dekker's product of split halves).
inline DoubleDouble twoProduct(double a, double b) noexcept {
    constexpr double splitter = 134217729.0;  // 2^27 + 1
    const double ca = splitter * a, cb = splitter * b;
    const double aHi = ca - (ca - a), aLo = a - aHi;
    const double bHi = cb - (cb - b), bLo = b - bHi;
    const double p = a * b;
    const double err = ((aHi * bHi - p) + aHi * bLo + aLo * bHi) + aLo * bLo;
    return {p, err};
}

inline DoubleDouble operator+(const DoubleDouble& a, const DoubleDouble& b) noexcept {
    const DoubleDouble s = twoSum(a.hi, b.hi);
    const DoubleDouble t = twoSum(a.lo, b.lo);
    DoubleDouble r = quickTwoSum(s.hi, s.lo + t.hi);
    return quickTwoSum(r.hi, r.lo + t.lo);
}

inline DoubleDouble operator-(const DoubleDouble& a) noexcept {
    return {-a.hi, -a.lo};
}

inline DoubleDouble operator-(const DoubleDouble& a, const DoubleDouble& b) noexcept {
    return a + (-b);
}

inline DoubleDouble operator*(const DoubleDouble& a, const DoubleDouble& b) noexcept {
    const DoubleDouble p = twoProduct(a.hi, b.hi);
    return quickTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

inline DoubleDouble operator*(double a, const DoubleDouble& b) noexcept {
    const DoubleDouble p = twoProduct(a, b.hi);
    return quickTwoSum(p.hi, p.lo + a * b.lo);
}

// The square root, one Newton step from the double's: s + (a - s^2) / (2 s).
inline DoubleDouble sqrt(const DoubleDouble& a) noexcept {
    const double s = std::sqrt(a.hi);
    if (!(s > 0)) return {s, 0.0};
    const DoubleDouble square = twoProduct(s, s);
    const double residual = ((a.hi - square.hi) - square.lo) + a.lo;
    return quickTwoSum(s, residual / (s + s));
}

}  // namespace lorvane::detail
