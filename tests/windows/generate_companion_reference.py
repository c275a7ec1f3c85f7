#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-3-Clause
"""Writes a C++ header with companion functions on a table of arguments,
evaluated by the native x86-64 Linux build of liblorvane_companion.so.

The Windows host (tests/windows/companion_host.cpp) calls the same functions
in lorvane_companion.dll and compares. A function the native library does
not have yet is left out of the table (and named in the header's comment);
the DLL's export table is checked against the headers on its own
(tests/binary/check_companion_dll.py).

Usage: generate_companion_reference.py build/library/bin/liblorvane_companion.so companion_reference.h
"""
import ctypes
import math
import sys

NAN = float("nan")
INF = float("inf")
CALL, PUT = 0, 1

# A desk's law per year and one with a heavy left tail.
LAWS = ((15.0, -3.0, 0.5), (6.0, -2.5, 0.9))
MARKETS = ((100.0, 0.03, 0.01), (250.0, 0.05, 0.0))  # S, r, q


def cases():
    """(name, double arguments, kind or None)."""
    for alpha, beta, delta in LAWS:
        yield "lorvane_martingale_mu", (0.03, alpha, beta, delta), None
        for T in (1.0 / 365.0, 0.25, 5.0):
            yield "lorvane_safe_upper", (alpha, beta, delta, 0.02, T, 1e-12), None
            yield "lorvane_safe_lower", (alpha, beta, delta, 0.02, T, 1e-12), None
    # Prices and Greeks: worked-out drift and limits (NaN), and given ones;
    # in, at and out of the money; a day, a quarter, five years.
    for (alpha, beta, delta), (S, r, q) in zip(LAWS, MARKETS):
        for T in (1.0 / 365.0, 0.25, 5.0):
            for moneyness in (0.7, 1.0, 1.3):
                K = S * moneyness
                yield "lorvane_nig_call", (S, K, T, r, q, alpha, beta, delta, NAN, NAN), None
                yield "lorvane_nig_put", (S, K, T, r, q, alpha, beta, delta, NAN, NAN), None
                for kind in (CALL, PUT):
                    for greek in ("delta", "gamma", "theta", "rho", "d_alpha", "d_beta", "d_delta"):
                        yield f"lorvane_nig_{greek}", (S, K, T, r, q, alpha, beta, delta, NAN, NAN), kind
        yield "lorvane_nig_call", (S, S, 1.0, r, q, alpha, beta, delta, 0.01, 2.0), None
        yield "lorvane_nig_put", (S, S, 1.0, r, q, alpha, beta, delta, 0.01, -2.0), None
    # Outside the domain: NaN.
    yield "lorvane_nig_call", (100.0, 100.0, 1.0, 0.03, 0.0, 1.0, 2.0, 0.5, NAN, NAN), None
    yield "lorvane_nig_put", (100.0, -1.0, 1.0, 0.03, 0.0, 15.0, -3.0, 0.5, NAN, NAN), None
    # Black-Scholes: prices, vega, and implied volatility back from a price,
    # far out of the money and at a tiny volatility; no-arbitrage violations.
    for S, K, T, sigma in ((100.0, 100.0, 1.0, 0.2), (100.0, 300.0, 0.5, 0.4), (100.0, 60.0, 1.0 / 365.0, 0.15),
                           (100.0, 101.0, 2.0, 0.001), (100.0, 100.0, 30.0, 3.0)):
        yield "lorvane_bs_vega", (S, K, T, 0.02, 0.01, sigma), None
        for kind in (CALL, PUT):
            yield "lorvane_bs_price", (S, K, T, 0.02, 0.01, sigma), kind
    for price, S, K, T, kind in ((8.4, 100.0, 100.0, 1.0, CALL), (0.0123, 100.0, 300.0, 0.5, CALL),
                                 (1e-9, 100.0, 60.0, 1.0 / 365.0, PUT), (7.7, 100.0, 100.0, 1.0, PUT),
                                 (0.5, 100.0, 50.0, 1.0, CALL), (120.0, 100.0, 100.0, 1.0, CALL)):
        yield "lorvane_bs_implied_vol", (price, S, K, T, 0.02, 0.01), kind
        yield "lorvane_bs_implied_vol_status", (price, S, K, T, 0.02, 0.01), kind
    # The law as a distribution: body and both tails.
    law = (15.0, -3.0, 0.5, 0.04)
    for x in (-3.0, -0.5, 0.0, 0.3, 2.0):
        for name in ("pdf", "logpdf", "cdf", "sf"):
            yield f"lorvane_nig_{name}", (x,) + law, None
    for p in (1e-200, 1e-6, 0.01, 0.5, 0.99):
        for name in ("ppf", "isf"):
            yield f"lorvane_nig_{name}", (p,) + law, None
    for p in (0.01, 0.05):
        yield "lorvane_nig_value_at_risk", (p,) + law, None
        yield "lorvane_nig_expected_shortfall", (p,) + law, None
    for name in ("mean", "variance", "skewness", "excess_kurtosis"):
        yield f"lorvane_nig_{name}", law, None


INT_RESULT = {"lorvane_bs_implied_vol_status"}


class FitResult(ctypes.Structure):
    _fields_ = [("alpha", ctypes.c_double), ("beta", ctypes.c_double), ("delta", ctypes.c_double),
                ("mu", ctypes.c_double), ("log_likelihood", ctypes.c_double),
                ("relative_gradient", ctypes.c_double), ("iterations", ctypes.c_int),
                ("converged", ctypes.c_int), ("status", ctypes.c_int)]


def fit_case(library):
    """A sample of 400 skewed, heavy-tailed values (a fixed recipe, no random
    generator) and the native build's fit of it; None without a fit."""
    if not hasattr(library, "lorvane_nig_fit"):
        return None
    sample = []
    u = 0.5
    for i in range(400):
        u = (u * 3.7 + 0.1234567) % 1.0  # a fixed sequence spread over (0, 1)
        z = math.log(u / (1.0 - u))       # logistic: heavier tails than the normal law
        sample.append(0.01 * z - 0.004 * z * z / (1.0 + abs(z)) + 0.0005)
    result = FitResult()
    array = (ctypes.c_double * len(sample))(*sample)
    library.lorvane_nig_fit.argtypes = [ctypes.POINTER(ctypes.c_double), ctypes.c_size_t, ctypes.POINTER(FitResult)]
    library.lorvane_nig_fit.restype = ctypes.c_int
    library.lorvane_nig_fit(array, len(sample), ctypes.byref(result))
    return sample, (result.alpha, result.beta, result.delta, result.mu, result.log_likelihood, result.iterations,
                    result.status)


def literal(x):
    if math.isnan(x):
        return "notANumber"
    if math.isinf(x):
        return "infinity" if x > 0 else "-infinity"
    return x.hex()


def main():
    library = ctypes.CDLL(sys.argv[1])
    rows, missing = [], []
    for name, arguments, kind in cases():
        if not hasattr(library, name):
            if name not in missing:
                missing.append(name)
            continue
        function = getattr(library, name)
        function.argtypes = [ctypes.c_double] * len(arguments) + ([ctypes.c_int] if kind is not None else [])
        function.restype = ctypes.c_int if name in INT_RESULT else ctypes.c_double
        value = float(function(*arguments, *([kind] if kind is not None else [])))
        rows.append((name, arguments, kind, value))
    fit = fit_case(library)
    with open(sys.argv[2], "w") as out:
        out.write("// Generated by tests/windows/generate_companion_reference.py from the native\n")
        out.write(f"// x86-64 Linux build {sys.argv[1]}.\n")
        if missing:
            out.write("// Not in that build (left out): " + ", ".join(missing) + ".\n")
        out.write("#pragma once\n\n#include <limits>\n\nnamespace lorvane::companion_reference {\n\n")
        out.write("inline constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();\n")
        out.write("inline constexpr double infinity = std::numeric_limits<double>::infinity();\n\n")
        out.write("struct Case {\n    const char* name;\n    int doubleCount;  // then the kind, if kind >= 0\n"
                  "    double arguments[10];\n    int kind;\n    bool intResult;\n    double expected;\n};\n\n")
        out.write("inline constexpr Case cases[] = {\n")
        for name, arguments, kind, value in rows:
            args = ", ".join(literal(a) for a in arguments)
            out.write(f"    {{\"{name}\", {len(arguments)}, {{{args}}}, {-1 if kind is None else kind}, "
                      f"{'true' if name in INT_RESULT else 'false'}, {literal(value)}}},\n")
        out.write("};\n\n")
        if fit is not None:
            sample, result = fit
            out.write("#define LORVANE_HAVE_FIT_REFERENCE 1\n")
            out.write("// A sample and its maximum-likelihood fit: alpha, beta, delta, mu,\n"
                      "// log-likelihood; then iterations and status.\n")
            out.write("inline constexpr double fitSample[] = {" + ", ".join(literal(x) for x in sample) + "};\n")
            out.write("inline constexpr double fitExpected[] = {" +
                      ", ".join(literal(x) for x in result[:5]) + "};\n")
            out.write(f"inline constexpr int fitIterations = {result[5]}, fitStatus = {result[6]};\n\n")
        out.write("}  // namespace lorvane::companion_reference\n")


if __name__ == "__main__":
    main()
