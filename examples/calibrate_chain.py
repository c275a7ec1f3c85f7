#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-3-Clause
"""Calibrate the NIG law to a chain of option quotes and show its smile.

Reads a CSV chain with the columns T (years), K, type (call/put), vol
(Black-Scholes implied volatility, a fraction) or price, and optionally
weight; lines starting with # are comments. Fits (alpha, beta, delta) with
lorvane.calibrate, the drift following the martingale condition, prints the
fitted law and the fit report, and with --plot saves the implied-volatility
smile per maturity: the quotes against the fitted law.

Usage (from the repository, after building the release preset):
    PYTHONPATH=build/release/python /usr/bin/python3 examples/calibrate_chain.py \\
        examples/data/sample_chain.csv --spot 100 --rate 0.03 --dividend 0.015 \\
        --plot docs/calibrated_smile.png
"""
import argparse
import math
import sys

import numpy as np
import pandas as pd

import lorvane


def fitted_smile(fit, S, r, q, T, strikes):
    """The fitted law's implied volatilities at the strikes (out-of-the-money
    options: puts below the forward, calls above)."""
    forward = S * math.exp((r - q) * T)
    kind = np.where(strikes < forward, "put", "call")
    law = dict(alpha=fit.alpha, beta=fit.beta, delta=fit.delta)
    price = np.where(kind == "call", lorvane.call(S, strikes, T, r, q=q, **law),
                     lorvane.put(S, strikes, T, r, q=q, **law))
    return lorvane.implied_vol(price, S, strikes, T, r, q=q, kind=kind, errors="ignore")


def report(fit, quotes, out=sys.stdout):
    unit = "vol points" if fit.target == "vol" else "price"
    scale = 100.0 if fit.target == "vol" else 1.0
    out.write("fitted law (per year): alpha = %.10g, beta = %.10g, delta = %.10g, mu = %.10g\n"
              % (fit.alpha, fit.beta, fit.delta, fit.mu))
    out.write("rmse: %.4g %s over %d quotes; %d iterations, %s (start %d of %d)\n" % (
        fit.rmse * scale, unit, len(quotes), fit.iterations,
        "converged" if fit.converged else "NOT converged", fit.best_start + 1, len(fit.starts)))
    worst = np.argsort(-np.abs(fit.residuals))[:3]
    for i in worst:
        row = quotes.iloc[i]
        out.write("  largest error: row %s (T = %.4g, K = %g, %s): %+.3g %s\n" % (
            quotes.index[i], row["T"], row["K"], row["type"], fit.residuals[i] * scale, unit))


def plot(fit, quotes, S, r, q, path):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    maturities = np.unique(quotes["T"].to_numpy())
    columns = min(3, len(maturities))
    rows = math.ceil(len(maturities) / columns)
    figure, axes = plt.subplots(rows, columns, figsize=(4.2 * columns, 3.4 * rows), squeeze=False)
    vols = quotes["vol"] if "vol" in quotes else None
    for ax, T in zip(axes.ravel(), maturities):
        chosen = quotes[quotes["T"] == T]
        K = chosen["K"].to_numpy()
        if vols is not None and chosen["vol"].notna().all():
            quoted = chosen["vol"].to_numpy()
        else:
            quoted = lorvane.implied_vol(chosen["price"].to_numpy(), S, K, T, r, q=q,
                                         kind=chosen["type"].to_numpy(), errors="ignore")
        grid = np.linspace(K.min(), K.max(), 200)
        ax.plot(grid, 100 * fitted_smile(fit, S, r, q, T, grid), color="C0", lw=1.6,
                label="fitted NIG law")
        for kind, marker, colour in (("put", "v", "C3"), ("call", "^", "C2")):
            mine = chosen["type"].str.lower().to_numpy() == kind
            ax.plot(K[mine], 100 * quoted[mine], marker, color=colour, ms=5, ls="none",
                    label="%s quotes" % kind)
        forward = S * math.exp((r - q) * T)
        ax.axvline(forward, color="0.7", lw=0.8, ls="--")
        ax.set_title("T = %.3g year%s" % (T, "" if T == 1 else "s"), fontsize=10)
        ax.set_xlabel("strike")
        ax.set_ylabel("implied volatility (%)")
        ax.grid(alpha=0.3)
    for ax in axes.ravel()[len(maturities):]:
        ax.set_visible(False)
    axes[0, 0].legend(fontsize=8)
    figure.suptitle("NIG law calibrated to %d quotes: alpha = %.3g, beta = %.3g, delta = %.3g "
                    "(rmse %.2g vol points); dashed: forward"
                    % (len(quotes), fit.alpha, fit.beta, fit.delta,
                       fit.rmse * (100 if fit.target == "vol" else 1)), fontsize=10)
    figure.tight_layout()
    figure.savefig(path, dpi=110)
    plt.close(figure)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("chain", help="CSV file of quotes (T, K, type, vol or price[, weight])")
    parser.add_argument("--spot", type=float, required=True, help="spot S")
    parser.add_argument("--rate", type=float, required=True,
                        help="rate per year, continuously compounded")
    parser.add_argument("--dividend", type=float, default=0.0,
                        help="dividend yield per year (default 0)")
    parser.add_argument("--target", choices=("vol", "price"), default="vol",
                        help="fit implied volatilities (default) or prices")
    parser.add_argument("--plot", nargs="?", const="calibrated_smile.png", metavar="PNG",
                        help="save the smile per maturity (default file calibrated_smile.png)")
    args = parser.parse_args(argv)
    quotes = pd.read_csv(args.chain, comment="#", skipinitialspace=True)
    try:
        fit = lorvane.calibrate(quotes, args.spot, args.rate, q=args.dividend, target=args.target)
    except ValueError as error:
        parser.exit(1, "%s: %s\n" % (args.chain, error))
    report(fit, quotes)
    if args.plot:
        plot(fit, quotes, args.spot, args.rate, args.dividend, args.plot)
        print("smile saved to %s" % args.plot)


if __name__ == "__main__":
    main()
