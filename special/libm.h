// SPDX-License-Identifier: BSD-3-Clause
// The C math library's exp, log and hypot (and, for the companion's
// Black-Scholes functions, erfc), called so that their results depend only
// on their arguments. The library calls these through libm::exp, libm::log,
// libm::hypot and libm::erfc, and no other C math function with an inexact
// result (sqrt compiles to the SSE2 instruction).
//
// The library's own arithmetic is SSE2 double and ignores the x87 control
// word. The C math library of 32-bit x86 and of MinGW-w64 on x86-64,
// however, evaluates exp, log and hypot on the x87 unit in extended
// precision and rounds once at the end. A thread may run with the precision
// control lowered to double (Windows sets it so, and hosts change it under a
// loaded module); there glibc's exp is off by up to about 20 units in the
// last place. On those platforms each call here raises the precision control
// to extended for its duration and puts the caller's control word back
// afterwards. The control word is per thread, so this touches no shared
// state. On x86-64 glibc they call the cores of exp and log directly (see
// below); elsewhere these are the plain calls.
//
// Only the library's own calls are affected: a program linking the library
// keeps its own exp, log and hypot. tests/binary/check_x87_free.py checks
// the compiled objects: no other inexact C math call, and every call to one
// of these three inside a control-word change.
#pragma once

#include <cmath>
#include <cstdint>

// Every source of the library includes this header; the build undoes a
// user's -ffast-math for the library (cmake/CompilerOptions.cmake).
#if defined(__FAST_MATH__) || (defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__)
#error "the library must be compiled without -ffast-math: its results rely on IEEE infinities, NaN and operation order"
#endif

#if (defined(__i386__) || (defined(__MINGW32__) && defined(__x86_64__))) && defined(__GNUC__)
#define LORVANE_LIBM_ON_X87 1
#endif

namespace lorvane::detail::libm {

#if defined(LORVANE_LIBM_ON_X87)

namespace x87 {

constexpr std::uint16_t precisionControlMask = 0x0300;
constexpr std::uint16_t extendedPrecision = 0x0300;

inline std::uint16_t controlWord() noexcept {
    std::uint16_t word;
    __asm__ __volatile__("fnstcw %0" : "=m"(word));
    return word;
}

inline std::uint16_t withExtendedPrecision(std::uint16_t word) noexcept {
    return static_cast<std::uint16_t>((word & ~precisionControlMask) | extendedPrecision);
}

// Loads the control word and passes the values through the same statement.
// Built without errno, the compiler treats exp, log and hypot as pure and
// could move a call across a control-word write; tying the arguments to the
// raising write and the result to the restoring one keeps the call between.
inline void loadControlWord(const std::uint16_t& word, double& value) noexcept {
    __asm__ __volatile__("fldcw %1" : "+x"(value) : "m"(word));
}

inline void loadControlWord(const std::uint16_t& word, double& first, double& second) noexcept {
    __asm__ __volatile__("fldcw %2" : "+x"(first), "+x"(second) : "m"(word));
}

// f(arguments...) with the precision control raised to extended for the
// call, and the caller's control word back for the result.
template <class Function, class... Arguments>
inline double atExtendedPrecision(Function f, Arguments... arguments) noexcept {
    const std::uint16_t caller = controlWord();
    const std::uint16_t extended = withExtendedPrecision(caller);
    loadControlWord(extended, arguments...);
    double result = f(arguments...);
    loadControlWord(caller, result);
    return result;
}

}  // namespace x87

// A constant argument is left to the compiler, which evaluates the call at
// build time as it does on every platform.
inline double exp(double x) noexcept {
    if (__builtin_constant_p(x)) return std::exp(x);
    return x87::atExtendedPrecision([](double v) { return std::exp(v); }, x);
}

inline double log(double x) noexcept {
    if (__builtin_constant_p(x)) return std::log(x);
    return x87::atExtendedPrecision([](double v) { return std::log(v); }, x);
}

inline double hypot(double x, double y) noexcept {
    if (__builtin_constant_p(x) && __builtin_constant_p(y)) return std::hypot(x, y);
    return x87::atExtendedPrecision([](double u, double v) { return std::hypot(u, v); }, x, y);
}

// The companion library's Black-Scholes functions need erfc.
inline double erfc(double x) noexcept {
    if (__builtin_constant_p(x)) return std::erfc(x);
    const std::uint16_t caller = x87::controlWord();
    const std::uint16_t extended = x87::withExtendedPrecision(caller);
    x87::loadControlWord(extended, x);
    double result = std::erfc(x);
    x87::loadControlWord(caller, result);
    return result;
}

#elif defined(__GLIBC__) && defined(__x86_64__) && !defined(__clang__)

// glibc's exp and log are wrappers that call the core routine and then set
// errno on overflow and underflow; the library never reads errno, and the
// wrapper's extra call and tests cost about a tenth of a density. The cores
// stay exported under their versioned names (the same routines, chosen for
// the processor in the same way), so the library binds to them directly:
// the results are the very same doubles.

}  // namespace lorvane::detail::libm

extern "C" double lorvane_glibc_exp_core(double) noexcept;
extern "C" double lorvane_glibc_log_core(double) noexcept;
__asm__(".symver lorvane_glibc_exp_core,__exp_finite@GLIBC_2.15");
__asm__(".symver lorvane_glibc_log_core,__log_finite@GLIBC_2.15");

namespace lorvane::detail::libm {

inline double exp(double x) noexcept {
    if (__builtin_constant_p(x)) return std::exp(x);
    return lorvane_glibc_exp_core(x);
}
inline double log(double x) noexcept {
    if (__builtin_constant_p(x)) return std::log(x);
    return lorvane_glibc_log_core(x);
}
inline double hypot(double x, double y) noexcept {
    return std::hypot(x, y);
}
inline double erfc(double x) noexcept {
    return std::erfc(x);
}

#else

inline double exp(double x) noexcept {
    return std::exp(x);
}
inline double log(double x) noexcept {
    return std::log(x);
}
inline double hypot(double x, double y) noexcept {
    return std::hypot(x, y);
}
inline double erfc(double x) noexcept {
    return std::erfc(x);
}

#endif

}  // namespace lorvane::detail::libm
