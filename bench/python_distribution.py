#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-3-Clause
"""Speed of lorvane.nig against scipy.stats.norminvgauss in one run:

  per element   pdf, cdf, sf and ppf of a daily-returns law at points spread
                over the body and both tails (scipy integrates the density
                for its cdf and sf and inverts its cdf for ppf, so it gets a
                subset of the same points);
  fit           lorvane.nig.fit against norminvgauss.fit on 2 000 returns
                drawn from the law, with the log-likelihood each reaches and
                its relative gradient (max_k |s_k d lnL / d theta_k| / n,
                s = (alpha, alpha, delta, sd), by central differences).

Times are CPU time of this process, the least of several rounds, each round
timing lorvane and scipy one after the other.

Usage (after building the release preset):
    PYTHONPATH=build/release/python /usr/bin/python3 bench/python_distribution.py \\
        [--repeat 5] [--scipy-points 400]
"""
import argparse
import math
import time
import warnings

import numpy as np
from scipy import stats

import lorvane

LAW = (55.0, -6.0, 0.011, 0.0016)  # per trading day: 22 % a year, skewed left


def best(f, repeat):
    times = []
    for _ in range(repeat):
        t = time.process_time()
        f()
        times.append(time.process_time() - t)
    return min(times)


def scipy_law(alpha, beta, delta, mu):
    return stats.norminvgauss(alpha * delta, beta * delta, loc=mu, scale=delta)


def relative_gradient(law, x):
    """max_k |s_k d lnL / d theta_k| / n, theta = (alpha, beta, delta, mu),
    scales s = (alpha, alpha, delta, the law's standard deviation), as the
    C fit reports it, by central differences (which resolve it down to
    about 1e-7 only: the log-likelihood's rounding)."""
    theta = np.array(law.args, dtype=float)
    scales = (law.alpha, law.alpha, law.delta, law.std())
    gradient = []
    for k in range(4):
        scale = scales[k]
        h = 1e-6 * scale
        up, down = theta.copy(), theta.copy()
        up[k] += h
        down[k] -= h
        slope = (lorvane.nig(*up).loglik(x) - lorvane.nig(*down).loglik(x)) / (2 * h)
        gradient.append(abs(slope) * scale / x.size)
    return max(gradient)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("--points", type=int, default=100000)
    parser.add_argument("--scipy-points", type=int, default=400)
    args = parser.parse_args()

    ours, theirs = lorvane.nig(*LAW), scipy_law(*LAW)
    rng = np.random.default_rng(1)
    # The body and both tails: quantiles at uniform levels, and points out to
    # 30 standard deviations.
    sd = ours.std()
    x = np.concatenate([ours.rvs(args.points // 2, random_state=rng),
                        ours.mean() + sd * rng.uniform(-30.0, 30.0, args.points - args.points // 2)])
    rng.shuffle(x)
    p = 10.0 ** rng.uniform(-12.0, math.log10(0.5), args.points)
    sub_x, sub_p = x[:args.scipy_points], p[:max(args.scipy_points // 10, 20)]

    rows = []
    for name, mine, peer, points in (
            ("pdf", lambda: ours.pdf(x), lambda: theirs.pdf(sub_x), (x, sub_x)),
            ("cdf", lambda: ours.cdf(x), lambda: theirs.cdf(sub_x), (x, sub_x)),
            ("sf", lambda: ours.sf(x), lambda: theirs.sf(sub_x), (x, sub_x)),
            ("ppf", lambda: ours.ppf(p), lambda: theirs.ppf(sub_p), (p, sub_p))):
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")  # scipy's integration warnings in the tails
            t_ours = best(mine, args.repeat) / points[0].size
            t_peer = best(peer, max(1, args.repeat // 2)) / points[1].size
        rows.append((name, t_ours, t_peer))

    print("NIG%s, per element (CPU time, least of %d rounds)\n" % (LAW, args.repeat))
    print("| function | lorvane.nig | scipy.stats.norminvgauss | scipy / lorvane |")
    print("|---|---:|---:|---:|")
    for name, t_ours, t_peer in rows:
        print("| %s | %.3g µs | %.3g µs | %.0f× |" % (name, t_ours * 1e6, t_peer * 1e6,
                                                   t_peer / t_ours))

    # The fit of 2 000 returns.
    sample = ours.rvs(2000, random_state=7)
    fitted = {}

    def fit_ours():
        fitted["ours"] = lorvane.nig.fit(sample)

    def fit_scipy():
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            a, b, loc, scale = stats.norminvgauss.fit(sample)
        fitted["scipy"] = lorvane.nig(a / scale, b / scale, scale, loc)

    t_ours = best(fit_ours, args.repeat)
    t_scipy = best(fit_scipy, max(1, args.repeat // 2))
    law_ours, law_scipy = fitted["ours"], fitted["scipy"]
    ll_ours, ll_scipy = law_ours.loglik(sample), law_scipy.loglik(sample)
    print("\nMaximum-likelihood fit of %d returns drawn from the law\n" % sample.size)
    print("| | lorvane.nig.fit | scipy.stats.norminvgauss.fit |")
    print("|---|---:|---:|")
    print("| time | %.3g ms | %.3g ms |" % (t_ours * 1e3, t_scipy * 1e3))
    print("| time / lorvane | 1 | %.0f× |" % (t_scipy / t_ours))
    print("| log-likelihood | %.12g | %.12g |" % (ll_ours, ll_scipy))
    print("| below lorvane's | | %.3g |" % (ll_ours - ll_scipy))
    print("| relative gradient | %.2g (reported %.2g) | %.2g |" % (
        relative_gradient(law_ours, sample), law_ours.relative_gradient,
        relative_gradient(law_scipy, sample)))
    print("| alpha, beta, delta, mu | %s | %s |" % (
        ", ".join("%.6g" % v for v in law_ours.args),
        ", ".join("%.6g" % v for v in law_scipy.args)))


if __name__ == "__main__":
    main()
