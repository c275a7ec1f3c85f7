# SPDX-License-Identifier: BSD-3-Clause
"""The functions the lorvane module exports, as module/exports.inc lists them:
(name, ordinal, arity, arguments, description). Written from that list by
cmake -DPYTHON_OUTPUT=python/lorvane/_exports.py -P cmake/ExportList.cmake;
the test suite checks that it is up to date."""

EXPORTS = (
    ("cdfN", 1, 1, "x", "standard normal distribution function"),
    ("BesselK1", 2, 1, "x", "modified Bessel function K1"),
    ("pdfNIG", 3, 5, "x, alpha, beta, delta, mu", "NIG density at x"),
    ("theIntegrand_BS_style", 4, 5, "alpha, beta, delta, mu, x", "NIG kernel K1(alpha q) e^(beta x) / q"),
    ("NIG_Call_BS_style", 5, 9, "S, K, T, r, alpha, beta, delta, mu, upper", "European call price under NIG"),
)
