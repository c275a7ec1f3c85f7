// SPDX-License-Identifier: BSD-3-Clause
// Unevaluated sums hi + lo of two doubles (about 106 bits), for the few
// quantities of the implied volatility that must be known beyond double
// precision: ln(F/K) when ln(S/K) and (r - q) T nearly cancel, and the
// normalisation of the price. Error-free transformations (Knuth's two-sum,
// the product's rounding error by fma), not the compiler's contraction,
// which the build turns off.
#pragma once

#include <cmath>

#include "companion/options/double_double_tables.h"
#include "special/libm.h"

namespace lorvane::detail {

struct DoubleDouble {
    double hi, lo;
};

inline DoubleDouble twoSum(double a, double b) noexcept {
    const double s = a + b;
    const double bb = s - a;
    const double e = (a - (s - bb)) + (b - bb);
    return {s, e};
}

inline DoubleDouble fastTwoSum(double a, double b) noexcept {  // |a| >= |b|
    const double s = a + b;
    return {s, b - (s - a)};
}

// Dekker's split of a double into two halves of 26 bits, whose products are
// exact in double (SSE2 arithmetic, no contraction): the product's rounding
// error without fma, which is a slow software routine on 32-bit x86.
inline void dekkerSplit(double a, double& high, double& low) noexcept {
    constexpr double splitter = 134217729.0;  // 2^27 + 1
    const double t = splitter * a;
    high = t - (t - a);
    low = a - high;
}

inline DoubleDouble twoProduct(double a, double b) noexcept {
    const double p = a * b;
    double ah, al, bh, bl;
    dekkerSplit(a, ah, al);
    dekkerSplit(b, bh, bl);
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

inline DoubleDouble ddAdd(DoubleDouble a, DoubleDouble b) noexcept {
    const DoubleDouble s = twoSum(a.hi, b.hi);
    const DoubleDouble t = twoSum(a.lo, b.lo);
    DoubleDouble r = fastTwoSum(s.hi, s.lo + t.hi);
    return fastTwoSum(r.hi, r.lo + t.lo);
}

inline DoubleDouble ddMul(DoubleDouble a, DoubleDouble b) noexcept {
    const DoubleDouble p = twoProduct(a.hi, b.hi);
    return fastTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

inline DoubleDouble ddMul(DoubleDouble a, double b) noexcept {
    const DoubleDouble p = twoProduct(a.hi, b);
    return fastTwoSum(p.hi, p.lo + a.lo * b);
}

inline DoubleDouble ddDiv(DoubleDouble a, DoubleDouble b) noexcept {
    const double q1 = a.hi / b.hi;
    const DoubleDouble r = ddAdd(a, ddMul(b, -q1));
    const double q2 = r.hi / b.hi;
    return fastTwoSum(q1, q2);
}

inline DoubleDouble ddSqrt(DoubleDouble a) noexcept {
    const double s = std::sqrt(a.hi);
    const DoubleDouble sq = twoProduct(s, s);
    const double correction = ((a.hi - sq.hi) - sq.lo + a.lo) / (s + s);
    return fastTwoSum(s, correction);
}

// e^a to about 2^-72 relative (a thousandth of an ulp is all its callers
// need) for |a| up to several hundred: a = n ln 2 + k/32 + r with
// |r| <= 1/64 and e^(k/32) from a table; e^r = 1 + r + r^2/2 +
// r^3 (1/3! + r/4! + ... + r^7/10!), the first three terms to twice the
// precision, the rest (below 7e-7) in double.
inline DoubleDouble ddExp(DoubleDouble a) noexcept {
    constexpr DoubleDouble ln2 = {0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56};
    if (a.hi == 0) return {1.0, 0.0};
    // NaN, infinities and results beyond the double range: the plain exponential.
    if (!(std::fabs(a.hi) < 700.0)) return {libm::exp(a.hi), 0.0};
    const double n = std::nearbyint(a.hi / ln2.hi);
    const DoubleDouble reduced = ddAdd(a, ddMul(ln2, -n));  // |reduced| <= 0.35
    const double k = std::nearbyint(reduced.hi * 32.0);
    const DoubleDouble r = fastTwoSum(reduced.hi - k / 32.0, reduced.lo);  // exact difference
    double tail = inverseFactorials[0].hi;  // 1/10!
    for (int i = 1; i <= 7; ++i) tail = tail * r.hi + inverseFactorials[i].hi;  // ... + 1/3!
    const double cube = r.hi * r.hi * r.hi;
    const DoubleDouble half = twoProduct(0.5 * r.hi, r.hi);  // r^2 / 2, exact
    DoubleDouble sum = ddAdd(fastTwoSum(1.0, r.hi), {half.hi, half.lo + r.lo * (1.0 + r.hi)});
    sum = ddAdd(sum, {cube * tail, 0.0});
    const DoubleDoubleConstant& t = expOf32nds[static_cast<int>(k) + 12];
    sum = ddMul(sum, DoubleDouble{t.hi, t.lo});
    const int e = static_cast<int>(n);
    return {std::ldexp(sum.hi, e), std::ldexp(sum.lo, e)};
}

// ln(m) for m > 0 to about 2^-72 relative: the library's logarithm of
// the leading part, corrected by one Newton step, ln(m) = x0 + ln(m e^-x0),
// whose argument is 1 + y with y of the order of the logarithm's rounding.
inline DoubleDouble ddLog(DoubleDouble m) noexcept {
    const double x0 = libm::log(m.hi);
    if (!std::isfinite(x0)) return {x0, 0.0};
    const DoubleDouble y = ddAdd(ddMul(m, ddExp({-x0, 0.0})), {-1.0, 0.0});
    return fastTwoSum(x0, y.hi - 0.5 * (y.hi * y.hi) + y.lo);
}

}  // namespace lorvane::detail
