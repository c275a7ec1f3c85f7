#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-3-Clause
"""CPU time of one partition of examples/price_book_dask.py without mu and
upper: the worked-out inputs once per distinct law and maturity (as the
example does) against once per row, on the same frame, with a check that
both give the same text. Run with the built package on PYTHONPATH:

    PYTHONPATH=build/release/python python3 bench/price_book_dask_partition.py [ROWS]
"""
import io
import os
import sys
import time

import numpy as np
import pandas as pd

EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples")
sys.path.insert(0, EXAMPLES)
import price_book_dask as example  # noqa: E402
from test_price_book_dask import partition  # noqa: E402


def per_row(function, *columns):
    return function(*columns)


def best_cpu(f, repeats=3):
    best = float("inf")
    for _ in range(repeats):
        start = time.process_time()
        result = f()
        best = min(best, time.process_time() - start)
    return best, result


def main():
    rows = int(sys.argv[1]) if len(sys.argv) > 1 else 20000
    frame = pd.read_csv(io.StringIO(partition(1, rows)), dtype=str, keep_default_na=False)
    distinct = len(frame[["alpha", "beta", "delta", "T"]].drop_duplicates())
    t_distinct, a = best_cpu(lambda: example.price_partition(frame, 1e-12, [], None))
    once = example.once_per_distinct
    example.once_per_distinct = per_row
    try:
        t_row, b = best_cpu(lambda: example.price_partition(frame, 1e-12, [], None))
    finally:
        example.once_per_distinct = once
    assert a.equals(b), "the two ways give different text"
    print("%d rows, %d distinct (law, maturity): per row %.3f s, per distinct %.3f s CPU, "
          "%.1fx" % (rows, distinct, t_row, t_distinct, t_row / t_distinct))


if __name__ == "__main__":
    np.seterr(all="ignore")
    main()
