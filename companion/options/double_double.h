// SPDX-License-Identifier: BSD-3-Clause
// Double-double arithmetic for the few quantities of the implied volatility
// that must be known beyond double precision: ln(F/K) when ln(S/K) and
// (r - q) T nearly cancel, and the normalisation of the price. The
// error-free sums and products are companion/double_double.h's; here the
// names the implied volatility uses, division, the square root, the
// exponential and the logarithm.
#pragma once

#include <cmath>

#include "companion/double_double.h"
#include "companion/options/double_double_tables.h"
#include "special/libm.h"

namespace lorvane::detail {

// The sum with |a| >= |b|.
inline DoubleDouble fastTwoSum(double a, double b) noexcept { return quickTwoSum(a, b); }

inline DoubleDouble ddAdd(DoubleDouble a, DoubleDouble b) noexcept { return a + b; }

inline DoubleDouble ddMul(DoubleDouble a, DoubleDouble b) noexcept { return a * b; }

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
