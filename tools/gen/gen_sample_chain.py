#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-3-Clause
"""Writes examples/data/sample_chain.csv: a synthetic chain of option quotes
for examples/calibrate_chain.py, from a known NIG law with quote noise.

The law (per year): alpha 9, beta -3.5, delta 0.35 (about 22 % volatility,
skewed to the left, as an equity index). Spot 100, rate 3 %, dividend
yield 1.5 %. Six maturities from one month to three years, 15 strikes each
over +-2.5 standard deviations of log-moneyness around the forward; puts
below the forward and calls above, as a desk quotes them. Each implied
volatility carries noise of 0.15 volatility points (normal, fixed seed) and
is rounded to 0.01 points.

Usage (after building the release preset):
    PYTHONPATH=build/release/python /usr/bin/python3 tools/gen/gen_sample_chain.py \\
        > examples/data/sample_chain.csv
"""
import sys

import numpy as np

import lorvane

ALPHA, BETA, DELTA = 9.0, -3.5, 0.35
S, R, Q = 100.0, 0.03, 0.015
MATURITIES = [1 / 12, 0.25, 0.5, 1.0, 2.0, 3.0]
NOISE = 0.0015


def main():
    rng = np.random.default_rng(20240611)
    T = np.repeat(MATURITIES, 15)
    forward = S * np.exp((R - Q) * T)
    sd = 0.22 * np.sqrt(T)
    K = np.round(forward * np.exp(np.tile(np.linspace(-2.5, 2.5, 15), len(MATURITIES)) * sd), 2)
    kind = np.where(K < forward, "put", "call")
    price = np.where(kind == "call", lorvane.call(S, K, T, R, ALPHA, BETA, DELTA, q=Q),
                     lorvane.put(S, K, T, R, ALPHA, BETA, DELTA, q=Q))
    vol = lorvane.implied_vol(price, S, K, T, R, q=Q, kind=kind, errors="raise")
    quoted = np.round(vol + rng.normal(0.0, NOISE, vol.size), 4)
    out = sys.stdout
    out.write("# Synthetic quotes: NIG(alpha=9, beta=-3.5, delta=0.35) per year, S=100, "
              "r=0.03, q=0.015, vol noise 0.0015 (tools/gen/gen_sample_chain.py)\n")
    out.write("T,K,type,vol\n")
    for t, k, c, v in zip(T, K, kind, quoted):
        out.write("%.10g,%.2f,%s,%.4f\n" % (t, k, c, v))


if __name__ == "__main__":
    main()
