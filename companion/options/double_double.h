// Unevaluated sums hi + lo of two doubles (about 106 bits), for the few
// quantities of the implied volatility that must be known beyond double
// precision: ln(F/K) when ln(S/K) and (r - q) T nearly cancel, and the
// normalisation of the price. Error-free transformations (Knuth's two-sum,
// the product's rounding error by fma), not the compiler's contraction,
// which the build turns off.
#pragma once

#include <cmath>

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

inline DoubleDouble twoProduct(double a, double b) noexcept {
    const double p = a * b;
    return {p, std::fma(a, b, -p)};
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

// e^a to about 2^-100 relative for |a| up to several hundred: a = n ln 2 +
// 256 r, a Taylor series for e^r (|r| < 0.0014), squared eight times.
inline DoubleDouble ddExp(DoubleDouble a) noexcept {
    constexpr DoubleDouble ln2 = {0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56};
    const double n = std::nearbyint(a.hi / ln2.hi);
    const DoubleDouble reduced = ddAdd(a, ddMul(ln2, -n));
    const DoubleDouble r = {std::ldexp(reduced.hi, -8), std::ldexp(reduced.lo, -8)};
    // 1 + r + r^2/2! + ... + r^11/11!, by Horner from the highest power.
    static constexpr DoubleDouble inverseFactorials[] = {
        {0x1.ae64567f544e4p-26, -0x1.c062e06d1f209p-80},  // 1/11!
        {0x1.27e4fb7789f5cp-22, 0x1.cbbc05b4fa99ap-76},   // 1/10!
        {0x1.71de3a556c734p-19, -0x1.c154f8ddc6c00p-73},  // 1/9!
        {0x1.a01a01a01a01ap-16, 0x1.a01a01a01a01ap-76},   // 1/8!
        {0x1.a01a01a01a01ap-13, 0x1.a01a01a01a01ap-73},   // 1/7!
        {0x1.6c16c16c16c17p-10, -0x1.f49f49f49f49fp-65},  // 1/6!
        {0x1.1111111111111p-7, 0x1.1111111111111p-63},    // 1/5!
        {0x1.5555555555555p-5, 0x1.5555555555555p-59},    // 1/4!
        {0x1.5555555555555p-3, 0x1.5555555555555p-57},    // 1/3!
        {0x1.0000000000000p-1, 0.0},                      // 1/2!
        {1.0, 0.0},                                       // 1/1!
        {1.0, 0.0},                                       // 1/0!
    };
    DoubleDouble sum = inverseFactorials[0];
    for (int k = 1; k < 12; ++k) sum = ddAdd(ddMul(sum, r), inverseFactorials[k]);
    for (int i = 0; i < 8; ++i) sum = ddMul(sum, sum);
    const int e = static_cast<int>(n);
    return {std::ldexp(sum.hi, e), std::ldexp(sum.lo, e)};
}

// ln(m) for m > 0 to about 2^-100 relative: the library's logarithm of
// the leading part, corrected by one Newton step, ln(m) = x0 + ln(m e^-x0),
// whose argument is 1 + y with y of the order of the logarithm's rounding.
inline DoubleDouble ddLog(DoubleDouble m) noexcept {
    const double x0 = libm::log(m.hi);
    const DoubleDouble y = ddAdd(ddMul(m, ddExp({-x0, 0.0})), {-1.0, 0.0});
    return fastTwoSum(x0, y.hi - 0.5 * (y.hi * y.hi) + y.lo);
}

}  // namespace lorvane::detail
