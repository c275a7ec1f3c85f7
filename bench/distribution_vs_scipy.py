#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-3-Clause
"""Speed of the NIG distribution functions and fit against one call price
and against scipy.stats.norminvgauss, in one run:

  C          bench/distribution_bench.cpp (Google Benchmark, CPU time per
             element, the least of its repetitions): cdf, sf, ppf, ES, one
             call price NIG_Call_BS_style, the fit of 2000 returns;
  scipy      scipy.stats.norminvgauss.cdf, .ppf and .fit on the same
             inputs (CPU time of this process, the least of several rounds);
  ctypes     the shared companion's cdf called from Python one value at a
             time, for scale.

The inputs are those of the C benchmark: the quantiles 1e-6 ... 1 - 1e-6 of
NIG(60, -6, 0.012, 0.0012) (daily returns) and NIG(15, -5, 0.5, 0), and the
2000 returns of tests/data/nig_fit_sample.csv. The fit's relative gradient
(max over the parameters of |scale x d lnL / d parameter| / n, scales alpha,
alpha, delta and the law's standard deviation) is printed for both fits, at
scipy's point by central differences of lorvane_nig_log_likelihood.

Usage (after building the release preset):
    /usr/bin/python3 bench/distribution_vs_scipy.py \\
        [--c-bench build/release/bin/distribution_bench] \\
        [--library build/release/bin/liblorvane_companion.so] [--rounds 3]
"""
import argparse
import ctypes
import json
import math
import os
import subprocess
import time

import numpy as np
import scipy.stats

LAWS = [(60.0, -6.0, 0.012, 0.0012), (15.0, -5.0, 0.5, 0.0)]
LEVELS = [1e-6, 1e-4, 0.01, 0.05, 0.25, 0.5, 0.75, 0.95, 0.99, 0.9999, 1 - 1e-6]
HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLE = os.path.join(HERE, "..", "tests", "data", "nig_fit_sample.csv")


class FitResult(ctypes.Structure):
    _fields_ = [("alpha", ctypes.c_double), ("beta", ctypes.c_double), ("delta", ctypes.c_double),
                ("mu", ctypes.c_double), ("log_likelihood", ctypes.c_double),
                ("relative_gradient", ctypes.c_double), ("iterations", ctypes.c_int),
                ("converged", ctypes.c_int), ("status", ctypes.c_int)]


def load(path):
    lib = ctypes.CDLL(path)
    for name in ("lorvane_nig_cdf", "lorvane_nig_ppf", "lorvane_nig_pdf"):
        f = getattr(lib, name)
        f.restype = ctypes.c_double
        f.argtypes = [ctypes.c_double] * 5
    lib.lorvane_nig_log_likelihood.restype = ctypes.c_double
    lib.lorvane_nig_log_likelihood.argtypes = [ctypes.POINTER(ctypes.c_double), ctypes.c_size_t] + [
        ctypes.c_double] * 4
    lib.lorvane_nig_fit.argtypes = [ctypes.POINTER(ctypes.c_double), ctypes.c_size_t,
                                    ctypes.POINTER(FitResult)]
    return lib


def least(f, rounds):
    best = math.inf
    for _ in range(rounds):
        t = time.process_time()
        f()
        best = min(best, time.process_time() - t)
    return best


def c_bench(binary, rounds):
    out = subprocess.run([binary, "--benchmark_format=json", "--benchmark_repetitions=%d" % rounds,
                          "--benchmark_min_time=0.2"], check=True, capture_output=True, text=True).stdout
    times = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        name = b["run_name"].replace("BM_", "")
        value = b["per_element"] if "per_element" in b else b["cpu_time"] * 1e-3  # ms -> s
        times[name] = min(times.get(name, math.inf), value)
    return times


def relative_gradient(lib, x, law):
    """Central differences of the log-likelihood, scaled as the fit's."""
    arr = np.ascontiguousarray(x, dtype=float)
    ptr = arr.ctypes.data_as(ctypes.POINTER(ctypes.c_double))
    a, b, d, m = law
    gamma = math.sqrt(a * a - b * b)
    sd = math.sqrt(d / gamma) * a / gamma
    scales = [a, a, d, sd]
    worst = 0.0
    for k in range(4):
        h = 1e-6 * scales[k]
        up, down = list(law), list(law)
        up[k] += h
        down[k] -= h
        g = (lib.lorvane_nig_log_likelihood(ptr, len(arr), *up) -
             lib.lorvane_nig_log_likelihood(ptr, len(arr), *down)) / (2 * h)
        worst = max(worst, abs(g * scales[k]) / len(arr))
    return worst


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--c-bench", default=os.path.join("build", "release", "bin", "distribution_bench"))
    parser.add_argument("--library", default=os.path.join("build", "release", "bin", "liblorvane_companion.so"))
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    lib = load(args.library)

    c = c_bench(args.c_bench, args.rounds)

    points = [(law, lib.lorvane_nig_ppf(p, *law), p) for law in LAWS for p in LEVELS]
    n = len(points)

    def scipy_cdf():
        for (a, b, d, m), x, _ in points:
            scipy.stats.norminvgauss.cdf(x, a * d, b * d, loc=m, scale=d)

    ppf_failures = []

    def scipy_ppf():
        ppf_failures.clear()
        for (a, b, d, m), _, p in points:
            try:
                scipy.stats.norminvgauss.ppf(p, a * d, b * d, loc=m, scale=d)
            except RuntimeError:  # its root finder gives up at some levels
                ppf_failures.append(p)

    def ctypes_cdf():
        for law, x, _ in points:
            lib.lorvane_nig_cdf(x, *law)

    t_scipy_cdf = least(scipy_cdf, args.rounds) / n
    t_scipy_ppf = least(scipy_ppf, 1) / n
    t_ctypes_cdf = least(lambda: [ctypes_cdf() for _ in range(100)], args.rounds) / (100 * n)

    x = np.loadtxt(SAMPLE, comments="#", skiprows=4)
    arr = np.ascontiguousarray(x)
    result = FitResult()
    lib.lorvane_nig_fit(arr.ctypes.data_as(ctypes.POINTER(ctypes.c_double)), len(arr), ctypes.byref(result))
    fitted = {}

    def scipy_fit():
        fitted["law"] = scipy.stats.norminvgauss.fit(x)

    t_scipy_fit = least(scipy_fit, args.rounds)
    a, b, loc, scale = fitted["law"]
    scipy_law = (a / scale, b / scale, scale, loc)
    ll_scipy = lib.lorvane_nig_log_likelihood(arr.ctypes.data_as(ctypes.POINTER(ctypes.c_double)),
                                              len(arr), *scipy_law)

    def us(v):
        return "%.2f µs" % (v * 1e6)

    print("| per element | lorvane (C) | one call price | ratio to price | scipy.stats.norminvgauss | scipy / lorvane |")
    print("|---|---|---|---|---|---|")
    price = c["CallPrice"]
    print("| cdf | %s | %s | %.2f | %s | %.0f× |" % (us(c["Cdf"]), us(price), c["Cdf"] / price,
                                                 us(t_scipy_cdf), t_scipy_cdf / c["Cdf"]))
    print("| sf | %s | %s | %.2f | | |" % (us(c["Sf"]), us(price), c["Sf"] / price))
    print("| ppf | %s (%.2f× cdf) | %s | %.2f | %s%s | %.0f× |" % (
        us(c["Ppf"]), c["Ppf"] / c["Cdf"], us(price), c["Ppf"] / price, us(t_scipy_ppf),
        " (fails at %d of %d levels)" % (len(ppf_failures), n) if ppf_failures else "",
        t_scipy_ppf / c["Ppf"]))
    print("| expected shortfall | %s | %s | %.2f | | |" % (us(c["ExpectedShortfall"]), us(price),
                                                         c["ExpectedShortfall"] / price))
    print("| cdf through ctypes, one value per call | %s | | | | |" % us(t_ctypes_cdf))
    print()
    print("| fit of 2000 returns | time | log-likelihood | relative gradient |")
    print("|---|---|---|---|")
    print("| lorvane_nig_fit | %.2f ms | %.9f | %.1e (%s, %d iterations) |" % (
        c["Fit2000"] * 1e3, result.log_likelihood, result.relative_gradient,
        "maximum" if result.status == 0 else "status %d" % result.status, result.iterations))
    print("| scipy.stats.norminvgauss.fit | %.1f ms | %.9f | %.1e |" % (
        t_scipy_fit * 1e3, ll_scipy, relative_gradient(lib, x, scipy_law)))
    print()
    print("fit: lorvane takes %.4f of scipy's time; its log-likelihood is %.3e higher" % (
        c["Fit2000"] / t_scipy_fit, result.log_likelihood - ll_scipy))


if __name__ == "__main__":
    main()
