#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-3-Clause
"""Fit the NIG law to a return series and see why it was chosen.

Reads a CSV file (lines starting with # are comments) and takes one column:
log-returns, or with --prices closing prices turned into log-returns. Fits
the NIG law by maximum likelihood (lorvane.nig.fit) and the normal law
beside it, prints both laws, their log-likelihoods and the value-at-risk
and expected shortfall at 1 % and 5 %, and with --plot saves the fitted
densities over the returns' histogram on a log scale, with a
quantile-quantile plot of the returns against each law.

Usage (from the repository, after building the release preset):
    PYTHONPATH=build/release/python /usr/bin/python3 examples/fit_returns.py \\
        examples/data/sample_returns.csv --column log_return --plot docs/fit_returns.png
    ... examples/fit_returns.py examples/data/sample_returns.csv --column close --prices
"""
import argparse
import sys

import numpy as np
import pandas as pd
from scipy import stats

import lorvane


def read_returns(path, column, prices):
    table = pd.read_csv(path, comment="#", skipinitialspace=True)
    if column is None:
        numeric = [c for c in table.columns if pd.api.types.is_numeric_dtype(table[c])]
        if not numeric:
            raise ValueError("%s has no numeric column" % path)
        column = numeric[-1]
    if column not in table.columns:
        raise ValueError("%s has no column %r (columns: %s)"
                         % (path, column, ", ".join(map(str, table.columns))))
    values = pd.to_numeric(table[column], errors="coerce").to_numpy(dtype=np.float64)
    bad = np.flatnonzero(~np.isfinite(values))
    if bad.size:
        raise ValueError("%s: column %r has %d value(s) that are not numbers, first on data "
                         "row %d" % (path, column, bad.size, bad[0] + 1))
    if prices:
        if np.any(values <= 0):
            raise ValueError("%s: column %r has a price <= 0, first on data row %d"
                             % (path, column, np.flatnonzero(values <= 0)[0] + 1))
        values = np.diff(np.log(values))
    return values, column


def summary(law, normal, x, out=sys.stdout):
    n_ll = float(np.sum(normal.logpdf(x)))
    out.write("%d returns\n" % x.size)
    out.write("NIG law:    alpha = %.6g, beta = %.6g, delta = %.6g, mu = %.6g\n" % law.args)
    out.write("            log-likelihood %.8g (%d iterations, %s)\n" % (
        law.log_likelihood, law.iterations, "converged" if law.converged else "NOT converged"))
    out.write("normal law: mean = %.6g, sd = %.6g; log-likelihood %.8g\n"
              % (normal.mean(), normal.std(), n_ll))
    out.write("%-8s %12s %12s %12s %12s\n" % ("level", "VaR NIG", "VaR normal", "ES NIG",
                                               "ES normal"))
    for p in (0.01, 0.05):
        tail = normal.ppf(p)
        es_normal = -(normal.mean() - normal.std() * stats.norm.pdf(stats.norm.ppf(p)) / p)
        out.write("%-8s %12.6g %12.6g %12.6g %12.6g\n" % (
            "%g %%" % (100 * p), law.value_at_risk(p), -tail, law.expected_shortfall(p),
            es_normal))


def plot(law, normal, x, path, title):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    figure, (density, qq) = plt.subplots(1, 2, figsize=(11.5, 4.6))
    counts, edges = np.histogram(x, bins=90, density=True)
    centres = 0.5 * (edges[:-1] + edges[1:])
    shown = counts > 0
    density.bar(centres[shown], counts[shown], width=np.diff(edges)[shown], color="0.8",
                edgecolor="0.6", lw=0.4, label="returns (histogram)")
    spread = x.max() - x.min()
    grid = np.linspace(x.min() - 0.1 * spread, x.max() + 0.1 * spread, 600)
    density.plot(grid, law.pdf(grid), color="C0", lw=1.8, label="NIG fit")
    density.plot(grid, normal.pdf(grid), color="C3", lw=1.4, ls="--", label="normal fit")
    density.set_yscale("log")
    density.set_ylim(0.02 / (x.size * np.diff(edges).mean()), counts.max() * 3)
    density.set_xlabel("log-return")
    density.set_ylabel("density (log scale)")
    density.set_title("density: the tails decide", fontsize=10)
    density.legend(fontsize=8)

    # Quantile-quantile: each sorted return against the law's quantile at its
    # plotting position, the upper half through isf so far quantiles keep
    # their digits.
    n = x.size
    p = (np.arange(1, n + 1) - 0.5) / n
    nig_q = np.where(p <= 0.5, law.ppf(np.minimum(p, 0.5)), law.isf(np.minimum(1 - p, 0.5)))
    normal_q = normal.ppf(p)
    ordered = np.sort(x)
    lo, hi = min(ordered[0], nig_q[0], normal_q[0]), max(ordered[-1], nig_q[-1], normal_q[-1])
    qq.plot([lo, hi], [lo, hi], color="0.5", lw=0.8)
    qq.plot(normal_q, ordered, ".", color="C3", ms=3, label="against the normal fit")
    qq.plot(nig_q, ordered, ".", color="C0", ms=3, label="against the NIG fit")
    qq.set_xlabel("quantile of the fitted law")
    qq.set_ylabel("return (sorted)")
    qq.set_title("quantile-quantile", fontsize=10)
    qq.legend(fontsize=8)
    qq.grid(alpha=0.3)
    figure.suptitle(title, fontsize=10)
    figure.tight_layout()
    figure.savefig(path, dpi=110)
    plt.close(figure)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("file", help="CSV file with a column of log-returns or prices")
    parser.add_argument("--column", help="the column (default: the last numeric one)")
    parser.add_argument("--prices", action="store_true",
                        help="the column holds prices: fit their log-returns")
    parser.add_argument("--plot", nargs="?", const="fit_returns.png", metavar="PNG",
                        help="save the densities and the quantile-quantile plot "
                             "(default file fit_returns.png)")
    args = parser.parse_args(argv)
    try:
        x, column = read_returns(args.file, args.column, args.prices)
        law = lorvane.nig.fit(x)
    except ValueError as error:
        parser.exit(1, "%s\n" % error)
    normal = stats.norm(x.mean(), x.std())  # the normal law's maximum likelihood
    summary(law, normal, x)
    if args.plot:
        what = "log-returns of the prices in column %s" if args.prices else "returns in column %s"
        plot(law, normal, x, args.plot, "%d %s of %s: NIG(alpha %.3g, beta %.3g, delta %.3g, "
             "mu %.3g) against the normal law" % (x.size, what % column,
                                                 args.file.split("/")[-1], *law.args))
        print("plot saved to %s" % args.plot)


if __name__ == "__main__":
    main()
