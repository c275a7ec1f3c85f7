#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-3-Clause
"""Writes examples/data/sample_returns.csv: a synthetic daily price series
for examples/fit_returns.py, its log-returns drawn from a known NIG law.

The law (per trading day): alpha 55, beta -6, delta 0.011, mu 0.0016: a
mean of about 0.04 % and a standard deviation of about 1.4 % a day (22 %
a year), skewed to the left, excess kurtosis about 5, as a stock index.
2 500 business days from 2015-01-02, closing at 100 the day before; each
return is mu + beta Z + sqrt(Z) N with Z inverse Gaussian (mean
delta/gamma, shape delta^2) and N standard normal, from NumPy's generator
with a fixed seed. Columns: date, close (rounded to cents) and log_return
(the law's draw, 10 significant digits).

Usage:
    PYTHONPATH=build/release/python /usr/bin/python3 tools/gen/gen_sample_returns.py \\
        > examples/data/sample_returns.csv
"""
import sys

import numpy as np

ALPHA, BETA, DELTA, MU = 55.0, -6.0, 0.011, 0.0016
DAYS = 2500


def main():
    rng = np.random.default_rng(20150102)
    gamma = np.sqrt(ALPHA * ALPHA - BETA * BETA)
    z = rng.wald(DELTA / gamma, DELTA * DELTA, DAYS)
    returns = MU + BETA * z + np.sqrt(z) * rng.standard_normal(DAYS)
    returns = np.array([float("%.10g" % x) for x in returns])
    close = 100.0 * np.exp(np.cumsum(returns))
    dates = np.busday_offset("2015-01-02", np.arange(DAYS), roll="forward")
    out = sys.stdout
    out.write("# Synthetic daily closes: log-returns from NIG(alpha=55, beta=-6, delta=0.011, "
              "mu=0.0016) per day (tools/gen/gen_sample_returns.py)\n")
    out.write("date,close,log_return\n")
    for d, c, x in zip(dates, close, returns):
        out.write("%s,%.2f,%.10g\n" % (d, c, x))


if __name__ == "__main__":
    main()
