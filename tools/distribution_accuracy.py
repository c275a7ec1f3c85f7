#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-3-Clause
"""Accuracy of the NIG distribution functions against the committed mpmath
table (tests/data/nig_distribution_reference.csv), as the tables of
docs/distribution.md: the worst relative error of cdf and sf (each relative
to itself, values from 1e-290 up) and of the expected shortfall per group of
laws, the quantiles' round trip, and scipy.stats.norminvgauss on the same
rows for comparison.

Usage (after building the release preset):
    /usr/bin/python3 tools/distribution_accuracy.py \\
        [--library build/release/bin/liblorvane_companion.so] [--no-scipy]
"""
import argparse
import ctypes
import math
import os
import warnings
from decimal import Decimal

HERE = os.path.dirname(os.path.abspath(__file__))
TABLE = os.path.join(HERE, "..", "tests", "data", "nig_distribution_reference.csv")


def load(path):
    lib = ctypes.CDLL(path)
    for name in ("lorvane_nig_cdf", "lorvane_nig_sf", "lorvane_nig_ppf", "lorvane_nig_isf",
                 "lorvane_nig_pdf", "lorvane_nig_expected_shortfall"):
        f = getattr(lib, name)
        f.restype = ctypes.c_double
        f.argtypes = [ctypes.c_double] * 5
    return lib


def read_table():
    groups, rows, label = [], [], None
    with open(TABLE) as f:
        for line in f:
            line = line.strip()
            if line.startswith("# ") and not line.startswith("# NIG"):
                label = line[2:]
                groups.append(label)
                continue
            if not line or line.startswith("#") or line.startswith("kind"):
                continue
            fields = line.split(",")
            law = tuple(float.fromhex(v) for v in fields[1:5])
            rows.append((label, fields[0], law, float.fromhex(fields[5]), Decimal(fields[6]),
                         Decimal(fields[7])))
    return groups, rows


def rel(got, ref):
    if ref == 0:
        return 0.0 if got == 0 else math.inf
    return float(abs(Decimal(got) - ref) / abs(ref))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--library", default=os.path.join("build", "release", "bin", "liblorvane_companion.so"))
    parser.add_argument("--no-scipy", action="store_true")
    args = parser.parse_args()
    lib = load(args.library)
    scipy_stats = None
    if not args.no_scipy:
        import scipy.stats as scipy_stats
        warnings.simplefilter("ignore")
    groups, rows = read_table()
    floor = Decimal("1e-290")

    print("| law | points | worst cdf | worst sf | smallest value checked | scipy worst cdf | scipy worst sf | worst ES |")
    print("|---|---|---|---|---|---|---|---|")
    for group in groups:
        tail = [r for r in rows if r[0] == group and r[1] == "tail"]
        es = [r for r in rows if r[0] == group and r[1] == "es"]
        if not tail:
            continue
        worst = {"cdf": 0.0, "sf": 0.0, "scdf": 0.0, "ssf": 0.0, "es": 0.0}
        smallest = Decimal(1)
        for _, _, (a, b, d, m), x, cdf, sf in tail:
            for key, fn, ref in (("cdf", lib.lorvane_nig_cdf, cdf), ("sf", lib.lorvane_nig_sf, sf)):
                if ref >= floor:
                    worst[key] = max(worst[key], rel(fn(x, a, b, d, m), ref))
                    smallest = min(smallest, ref)
            if scipy_stats is not None:
                law = dict(a=a * d, b=b * d, loc=m, scale=d)
                for key, fn, ref in (("scdf", scipy_stats.norminvgauss.cdf, cdf),
                                     ("ssf", scipy_stats.norminvgauss.sf, sf)):
                    if ref >= floor:
                        v = float(fn(x, **law))
                        worst[key] = max(worst[key], rel(v, ref) if math.isfinite(v) else math.inf)
        for _, _, (a, b, d, m), p, _, shortfall in es:
            worst["es"] = max(worst["es"], rel(lib.lorvane_nig_expected_shortfall(p, a, b, d, m), shortfall))
        a, b, d, m = tail[0][2]
        print("| %s: (%g, %g, %g, %g) | %d | %.1e | %.1e | %.0e | %s | %s | %s |" % (
            group, a, b, d, m, len(tail), worst["cdf"], worst["sf"], float(smallest),
            "%.1e" % worst["scdf"] if scipy_stats else "", "%.1e" % worst["ssf"] if scipy_stats else "",
            "%.1e" % worst["es"] if es else ""))

    # Quantile round trips over p from 1e-300 to 1/2, both sides, every law.
    laws = sorted({r[2] for r in rows})
    levels = [10.0 ** -k for k in range(300, 0, -7)] + [0.01, 0.05, 0.1, 0.25, 0.4, 0.5]
    worst_plain, worst_allowed, count = 0.0, 0.0, 0
    for a, b, d, m in laws:
        for p in levels:
            for quantile, back in ((lib.lorvane_nig_ppf, lib.lorvane_nig_cdf),
                                   (lib.lorvane_nig_isf, lib.lorvane_nig_sf)):
                x = quantile(p, a, b, d, m)
                err = abs(back(x, a, b, d, m) - p) / p
                f = lib.lorvane_nig_pdf(x, a, b, d, m)
                allowed = max(1e-13, 4 * f * math.ulp(x) / p)
                worst_plain = max(worst_plain, err)
                worst_allowed = max(worst_allowed, err / allowed)
                count += 1
    print()
    print("quantile round trips: %d (ppf and isf, p from 1e-300 to 1/2, %d laws); worst |cdf(ppf(p)) - p| / p "
          "= %.1e; worst as a fraction of the bound max(1e-13, 4 f(x) ulp(x) / p) = %.2f" % (
              count, len(laws), worst_plain, worst_allowed))


if __name__ == "__main__":
    main()
