#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-3-Clause
"""Reference prices and masses over a scan of market inputs.

Seven laws (per unit of time), maturities from half a day to ten years,
strikes from 30 % to 300 % of the spot and upper limits from 3 to 30: the
narrow laws of short horizons, deep in- and out-of-the-money strikes and
generous upper limits together with the ordinary cases. For each option the
truncated call price S P1 - K exp(-r T) P2 and its two masses, P2 of
NIG(alpha, beta, delta T, mu T) on [ln(K/S), upper] and P1 the same with
beta + 1, are integrated by mpmath's tanh-sinh quadrature of the exact density
at 30 digits.

The interval is cut at the mode of each law (a root of the derivative of the
log-density, found with mpmath's K0 and K1) and at geometrically growing
distances from it, starting at a quarter of the law's narrowest scale (delta
for a law whose core is Cauchy-like, the standard deviation for a
near-normal one): every piece then holds at most one decade or so of the
density's variation, so that no piece hides the peak from the rule.

Inputs are written as hexadecimal floats, the exact doubles the C++ test
passes; ln(K/S), delta T and mu T are formed exactly from them.

Usage: python3 tools/gen/gen_nig_scan_reference.py [OUTPUT.csv] [--jobs N]
(about ten minutes on two cores; the output is checked in as
tests/data/nig_scan_reference.csv)
"""
import argparse
import multiprocessing
import os
import sys

import mpmath
from mpmath import mp, mpf

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen_nig_reference import density, hexes, fmt, martingale_mu  # noqa: E402

DIGITS = 30

# alpha, beta, delta per unit of time: from heavy-tailed, low-volatility
# laws to near-normal ones.
LAWS = [
    (15.0, -5.0, 0.5),
    (8.0, -3.0, 0.25),
    (3.0, -1.0, 0.05),
    (6.0, -1.0, 0.6),
    (2.5, -0.5, 0.4),
    (25.0, -2.0, 1.2),
    (60.0, 0.0, 3.0),
]
MATURITIES = [0.5 / 365, 1 / 365, 1 / 52, 1 / 12, 0.25, 1.0, 10.0]
STRIKES = [30.0, 50.0, 80.0, 95.0, 100.0, 105.0, 150.0, 300.0]
UPPERS = [3.0, 10.0, 30.0]
SPOT = 100.0
RATE = 0.03


def cases():
    for alpha, beta, delta in LAWS:
        mu = martingale_mu(RATE, alpha, beta, delta)
        for T in MATURITIES:
            for K in STRIKES:
                for upper in UPPERS:
                    yield (SPOT, K, T, RATE, alpha, beta, delta, mu, upper)


def mode(alpha, beta, delta, mu):
    """The mode: where beta = (d/q)(alpha K0(alpha q)/K1(alpha q) + 2/q),
    d = x - mu. The root lies between d = 0 and the mean's offset
    delta beta / gamma, where the right-hand side changes sign."""
    if beta == 0:
        return mu
    gamma = mpmath.sqrt(alpha * alpha - beta * beta)

    def slope(d):
        q = mpmath.sqrt(d * d + delta * delta)
        z = alpha * q
        return beta - (d / q) * (alpha * mpmath.besselk(0, z) / mpmath.besselk(1, z) + 2 / q)

    a, b = mpf(0), delta * beta / gamma
    return mu + mpmath.findroot(slope, (a, b), solver="anderson")


def cuts(alpha, beta, delta, mu, lower, upper):
    gamma = mpmath.sqrt(alpha * alpha - beta * beta)
    sd = mpmath.sqrt(delta * alpha * alpha / gamma ** 3)
    scale = min(delta, sd) / 4
    centre = mode(alpha, beta, delta, mu)
    points = {lower, upper}
    reach = upper - lower
    step = scale
    candidates = [centre]
    while step < reach:
        candidates += [centre - step, centre + step]
        step *= 3
    for c in candidates:
        if lower < c < upper:
            points.add(c)
    return sorted(points)


def mass(alpha, beta, delta, mu, lower, upper):
    points = cuts(alpha, beta, delta, mu, lower, upper)
    value, error = mpmath.quad(lambda t: density(t, alpha, beta, delta, mu), points,
                               error=True, maxdegree=10)
    if error > mpf(10) ** -(DIGITS - 6):
        raise RuntimeError("quadrature error %s for %s on [%s, %s]" %
                           (error, (alpha, beta, delta, mu), lower, upper))
    return value


def price_row(inputs):
    mp.dps = DIGITS
    inputs = [float(v) for v in inputs]
    S, K, T, r, alpha, beta, delta, mu, upper = (mpf(v) for v in inputs)
    lower = mpmath.log(K / S)
    p1 = mass(alpha, beta + 1, delta * T, mu * T, lower, upper)
    p2 = mass(alpha, beta, delta * T, mu * T, lower, upper)
    price = S * p1 - K * mpmath.exp(-r * T) * p2
    return "%s,%s,%s,%s\n" % (hexes(inputs), fmt(price), fmt(p1), fmt(p2))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output", nargs="?", default="tests/data/nig_scan_reference.csv")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    args = parser.parse_args()
    if args.jobs < 1:
        parser.error("--jobs must be at least 1")
    rows = list(cases())
    with multiprocessing.Pool(args.jobs) as pool, open(args.output, "w") as out:
        out.write("# Truncated NIG call prices over a scan of laws, maturities, strikes and "
                  "upper limits; masses by mpmath tanh-sinh quadrature at %d digits, cut at "
                  "the mode; generated by python3 tools/gen/gen_nig_scan_reference.py\n" % DIGITS)
        out.write("S,K,T,r,alpha,beta,delta,mu,upper,price,p1,p2\n")
        for line in pool.imap(price_row, rows, chunksize=4):
            out.write(line)


if __name__ == "__main__":
    main()
