#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-3-Clause
"""Writes the command-line tool's test inputs to tests/data/cli/:

  returns.csv  1 000 daily log-returns drawn from NIG(alpha 60, beta -8,
               delta 0.012, mu 0.0021) as a normal variance-mean mixture
               (NumPy's inverse Gaussian), seed 20240611, and the prices
               100 e^(cumulative return) they make;
  chain.csv    a chain of quotes of the law (alpha 12, beta -4, delta 0.6)
               per year with S 100, r 0.03, q 0.01: 3 maturities x 7
               strikes, puts below the forward and calls above, each
               quoted as the Black-Scholes implied volatility of its NIG
               price (the companion library's, so that a calibration must
               give the law back).

Usage: /usr/bin/python3 tools/gen/gen_cli_fixtures.py build/release/bin/liblorvane_companion.so
"""
import ctypes
import math
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "tests", "data", "cli")


def returns():
    alpha, beta, delta, mu = 60.0, -8.0, 0.012, 0.0021
    gamma = math.sqrt(alpha * alpha - beta * beta)
    rng = np.random.default_rng(20240611)
    # X = mu + beta V + sqrt(V) Z with V ~ IG(mean delta/gamma, shape delta^2).
    v = rng.wald(delta / gamma, delta * delta, size=1000)
    x = mu + beta * v + np.sqrt(v) * rng.standard_normal(1000)
    prices = 100.0 * np.exp(np.concatenate(([0.0], np.cumsum(x))))
    with open(os.path.join(OUT, "returns.csv"), "w") as f:
        f.write(f"# {len(x)} daily log-returns from NIG({alpha}, {beta}, {delta}, {mu}); "
                "written by tools/gen/gen_cli_fixtures.py\n")
        f.write("date,ret,close\n")
        f.write(f"0,,{prices[0]!r}\n")
        for day, (r, p) in enumerate(zip(x, prices[1:]), start=1):
            f.write(f"{day},{r!r},{p!r}\n")


def chain(library):
    lib = ctypes.CDLL(library)
    d = ctypes.c_double
    lib.lorvane_nig_call.argtypes = [d] * 10
    lib.lorvane_nig_put.argtypes = [d] * 10
    lib.lorvane_nig_call.restype = lib.lorvane_nig_put.restype = d
    lib.lorvane_bs_implied_vol.argtypes = [d] * 6 + [ctypes.c_int]
    lib.lorvane_bs_implied_vol.restype = d
    S, r, q = 100.0, 0.03, 0.01
    alpha, beta, delta = 12.0, -4.0, 0.6
    nan = float("nan")
    with open(os.path.join(OUT, "chain.csv"), "w") as f:
        f.write(f"# quotes of NIG({alpha}, {beta}, {delta}) per year, S {S}, r {r}, q {q}; "
                "written by tools/gen/gen_cli_fixtures.py\n")
        f.write("T,K,type,vol\n")
        for T in (0.1, 0.5, 2.0):
            forward = S * math.exp((r - q) * T)
            for m in (0.7, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5):
                K = round(forward * m, 2)
                put = K < forward
                price = (lib.lorvane_nig_put if put else lib.lorvane_nig_call)(S, K, T, r, q, alpha, beta, delta,
                                                                              nan, nan)
                vol = lib.lorvane_bs_implied_vol(price, S, K, T, r, q, 1 if put else 0)
                f.write(f"{T!r},{K!r},{'put' if put else 'call'},{vol!r}\n")


if __name__ == "__main__":
    returns()
    chain(sys.argv[1])
