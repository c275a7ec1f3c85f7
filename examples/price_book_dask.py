#!/usr/bin/env python3
"""Price a book of European call options on a Dask cluster.

The book is a folder of CSV partitions (INPUT/*.csv), each with a header
naming S, K, T, r, alpha, beta, delta and optionally mu and upper, in any
order among other columns, as for `lorvane price`. Every partition is priced
by the lorvane ufuncs inside dask.dataframe.map_partitions, one task per
partition, and written to OUTPUT under the same file name, with every input
column as it was, mu and upper where the book lacks them, and a price
column. The numbers are read and written exactly (17 significant digits
round-trip), so the prices are the doubles `lorvane price` gives.

By default the work runs on a distributed.LocalCluster on this machine, one
single-threaded worker process per core (--workers to change); with
--scheduler ADDRESS it runs on an existing cluster, whose workers must be
able to import lorvane (tools/install-python.sh on each host, or a shared
environment).

Usage:
    python3 examples/price_book_dask.py INPUT OUTPUT [--scheduler tcp://host:8786]
        [--workers N] [--tol TOL]
"""
import argparse
import glob
import os
import sys

import dask.dataframe as dd
import numpy as np
import pandas as pd
from distributed import Client, LocalCluster

import lorvane

OPTION_COLUMNS = ["S", "K", "T", "r", "alpha", "beta", "delta", "mu", "upper"]
REQUIRED = OPTION_COLUMNS[:7]


def values(frame, column):
    # The text as written, read by Python's float(): correctly rounded, as
    # the command line's strtod.
    return np.array([float(v) for v in frame[column]], dtype=np.float64)


def fmt(array):
    return ["%.17g" % v if np.isfinite(v) else ("nan" if np.isnan(v) else ("inf" if v > 0 else "-inf"))
            for v in array]


def price_partition(frame, tol):
    """One partition, all columns as text: the option columns worked out and
    priced with the ufuncs, the other columns left as they are."""
    v = {c: values(frame, c) for c in OPTION_COLUMNS if c in frame.columns}
    out = frame.copy()
    if "mu" not in v:
        v["mu"] = lorvane.ufuncs.martingale_mu(v["r"], v["alpha"], v["beta"], v["delta"])
        out["mu"] = fmt(v["mu"])
    if "upper" not in v:
        v["upper"] = lorvane.ufuncs.safe_upper(v["alpha"], v["beta"], v["delta"], v["mu"], v["T"], tol)
        out["upper"] = fmt(v["upper"])
    out["price"] = fmt(lorvane.ufuncs.NIG_Call_BS_style(*[v[c] for c in OPTION_COLUMNS]))
    return out


def price_book(input_dir, output_dir, tol):
    files = sorted(glob.glob(os.path.join(input_dir, "*.csv")))
    if not files:
        raise SystemExit("price_book_dask: no CSV partitions in %s" % input_dir)
    # One partition per file, every column as text.
    book = dd.read_csv(files, dtype=str, keep_default_na=False, blocksize=None,
                       skipinitialspace=True)
    columns = [c.strip() for c in book.columns]
    book.columns = columns
    missing = [c for c in REQUIRED if c not in columns]
    if missing:
        raise SystemExit("price_book_dask: the header has no column %s" % missing[0])
    meta = book._meta.copy()
    for c in ("mu", "upper", "price"):
        if c not in columns or c == "price":
            meta[c] = pd.Series(dtype=object)
    priced = book.map_partitions(price_partition, tol, meta=meta)
    os.makedirs(output_dir, exist_ok=True)
    names = [os.path.basename(f) for f in files]
    priced.to_csv(os.path.join(output_dir, "*"), name_function=lambda i: names[i], index=False)
    return len(files)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("input", help="folder of CSV partitions")
    parser.add_argument("output", help="folder for the priced partitions")
    parser.add_argument("--scheduler", metavar="ADDRESS",
                        help="address of a running Dask scheduler (default: a LocalCluster)")
    parser.add_argument("--workers", type=int, default=os.cpu_count() or 1,
                        help="worker processes of the LocalCluster (default: one per core)")
    parser.add_argument("--tol", type=float, default=lorvane.SAFE_UPPER_TOL,
                        help="tail mass for a worked-out upper (default 1e-12)")
    args = parser.parse_args(argv)
    if lorvane.ufuncs is None:
        raise SystemExit("price_book_dask: lorvane was installed without its ufuncs "
                         "(tools/install-python.sh)")
    if args.scheduler:
        client = Client(args.scheduler)
        cluster = None
    else:
        cluster = LocalCluster(n_workers=args.workers, threads_per_worker=1, dashboard_address=None)
        client = Client(cluster)
    try:
        n = price_book(args.input, args.output, args.tol)
        print("priced %d partitions into %s" % (n, args.output), file=sys.stderr)
    finally:
        client.close()
        if cluster is not None:
            cluster.close()


if __name__ == "__main__":
    main()
