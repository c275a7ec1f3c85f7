#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-3-Clause
"""Price a book of European call options on a Dask cluster.

The book is a folder of CSV partitions (INPUT/*.csv), each with a header
naming S, K, T, r, alpha, beta, delta and optionally mu and upper, in any
order among other columns, as for `lorvane price`. Every partition is priced
by the lorvane ufuncs inside dask.dataframe.map_partitions, one task per
partition, and written to OUTPUT under the same file name, with every input
column as it was, mu and upper where the book lacks them, and a price
column. The numbers are read and written exactly (17 significant digits
round-trip), so the prices are the doubles `lorvane price` gives. Where the
book lacks them, mu is worked out once per distinct (r, alpha, beta, delta)
and upper once per distinct law and maturity in each partition, not per row.

By default the work runs on a distributed.LocalCluster on this machine, one
single-threaded worker process per core (--workers to change); with
--scheduler ADDRESS it runs on an existing cluster. Before any work is
submitted every worker is asked to import lorvane and must have the client's
version; a worker that cannot, a scheduler that cannot be reached or one
without workers stops the run within seconds with a message that names the
worker and the fix (docs/dask.md). While the book is priced a progress line
goes to stderr. A cell that is not a number stops the run with its
partition, line and column; the partitions are written to a temporary folder
next to OUTPUT that is renamed to OUTPUT only when all of them are done, so
a failed run leaves no output.

Exit status: 0 on success, 2 for a bad book, 1 for a cluster that cannot run
it.

Usage:
    python3 examples/price_book_dask.py INPUT OUTPUT [--scheduler tcp://host:8786]
        [--workers N] [--tol TOL] [--timeout SECONDS]
"""
import argparse
import csv
import glob
import os
import shutil
import sys
import tempfile
import time

import dask.dataframe as dd
import numpy as np
import pandas as pd
from distributed import Client, LocalCluster, wait

import lorvane

OPTION_COLUMNS = ["S", "K", "T", "r", "alpha", "beta", "delta", "mu", "upper"]
REQUIRED = OPTION_COLUMNS[:7]
FIX = ("start the workers with the Python that has lorvane installed "
       "(/path/to/env/bin/python -m distributed.cli.dask_worker ADDRESS), or give them the "
       "package's folder on PYTHONPATH; see docs/dask.md")
BAD_BOOK = "bad book: "  # the prefix of a worker's error that is the book's fault


class ClusterError(Exception):
    """The cluster cannot run the book (exit status 1)."""


# ---------------------------------------------------------------- the package

def package_identity():
    """What this interpreter's lorvane is: its version where the package has
    one, and a SHA-256 over its files (names and contents, bytecode caches
    left out), which tells two builds of the same version apart. Runs on the
    client and on every worker, so it imports lorvane itself and reports a
    failure instead of raising."""
    import hashlib
    import os
    import socket
    import sys
    identity = {"host": socket.gethostname(), "python": sys.executable}
    try:
        import lorvane
    except Exception as e:  # ImportError, or a broken build's OSError
        identity["error"] = "cannot import lorvane (%s: %s)" % (type(e).__name__, e)
        return identity
    folder = os.path.dirname(os.path.abspath(lorvane.__file__))
    digest = hashlib.sha256()
    for root, dirs, names in os.walk(folder):
        dirs[:] = sorted(d for d in dirs if d != "__pycache__")
        for name in sorted(names):
            if name.endswith((".pyc", ".pyo")):
                continue
            path = os.path.join(root, name)
            digest.update(os.path.relpath(path, folder).encode() + b"\0")
            with open(path, "rb") as f:
                digest.update(hashlib.sha256(f.read()).digest())
    identity.update(version=getattr(lorvane, "__version__", None), digest=digest.hexdigest(),
                    folder=folder, ufuncs=getattr(lorvane, "ufuncs", None) is not None)
    return identity


def mismatch(client_id, worker_id):
    """Why a worker's lorvane will not do, or None."""
    if "error" in worker_id:
        return worker_id["error"]
    if not worker_id["ufuncs"]:
        return "its lorvane at %s has no ufuncs (built without NumPy)" % worker_id["folder"]
    if client_id["version"] is not None or worker_id["version"] is not None:
        if worker_id["version"] != client_id["version"]:
            return "its lorvane at %s is version %s, the client's is %s" % (
                worker_id["folder"], worker_id["version"], client_id["version"])
    elif worker_id["digest"] != client_id["digest"]:
        return "its lorvane at %s is another build than the client's at %s" % (
            worker_id["folder"], client_id["folder"])
    return None


def check_workers(client, timeout):
    """Every worker imports lorvane at the client's version, or ClusterError
    naming each one that does not, within `timeout` seconds."""
    try:
        client.wait_for_workers(1, timeout=timeout)
    except (TimeoutError, OSError) as e:
        raise ClusterError("the scheduler %s has no workers after %g s (%s); start some with "
                           "`python -m distributed.cli.dask_worker %s` from the environment "
                           "that has lorvane (docs/dask.md)"
                           % (client.scheduler.address, timeout, type(e).__name__,
                              client.scheduler.address))
    workers = client.scheduler_info()["workers"]
    # One task pinned to each worker: a worker that cannot even take it (hung,
    # or gone) is reported by the timeout instead of waited for.
    futures = {addr: client.submit(package_identity, pure=False, workers=[addr],
                                   allow_other_workers=False, key="lorvane-check-%s" % addr)
               for addr in workers}
    try:
        wait(list(futures.values()), timeout=timeout)
    except TimeoutError:
        pass  # the workers that did not answer are named below
    mine = package_identity()
    problems = []
    for addr, future in sorted(futures.items()):
        label = addr + ("" if workers[addr].get("name") in (None, addr)
                        else " (name %s)" % workers[addr]["name"])
        if future.status != "finished":
            why = ("did not answer within %g s" % timeout if future.status == "pending"
                   else "failed the check (%s)" % future.exception())
        else:
            why = mismatch(mine, future.result())
            if why:
                why += " [python %s on %s]" % (future.result()["python"], future.result()["host"])
        future.cancel()
        if why:
            problems.append("worker %s: %s" % (label, why))
    if problems:
        raise ClusterError("%d of %d workers cannot price the book:\n  %s\nfix: %s"
                           % (len(problems), len(workers), "\n  ".join(problems), FIX))
    return len(workers)


# --------------------------------------------------------------- the pricing

def values(frame, column, where):
    """The column as doubles: the text as written, read by Python's float()
    (correctly rounded, as the command line's strtod). A cell that is not a
    number raises ValueError naming its partition, line and column."""
    out = np.empty(len(frame), dtype=np.float64)
    for i, text in enumerate(frame[column]):
        try:
            out[i] = float(text)
        except ValueError:
            raise ValueError("%s%s: line %d: %s: not a number: %r"
                             % (BAD_BOOK, where[0], where[1](i), column, text)) from None
    return out


def line_of_row(path):
    """A function from a row's position to its line in the file: the header
    is line 1, and a quoted cell may span several lines, so the lines are
    counted by the CSV reader (only when a cell is bad)."""
    starts = []
    with open(path, newline="") as f:
        reader = csv.reader(f, skipinitialspace=True)
        start = 1
        for record in reader:
            if record:  # blank lines are no rows, as for pandas
                starts.append(start)
            start = reader.line_num + 1
    return lambda i: starts[i + 1] if i + 1 < len(starts) else i + 2


def fmt(array):
    return ["%.17g" % v if np.isfinite(v) else ("nan" if np.isnan(v) else ("inf" if v > 0 else "-inf"))
            for v in array]


def once_per_distinct(function, *columns):
    """function(*columns) worked out once per distinct row of the columns,
    told apart by their bits, so each row gets the very double a call with
    its own arguments gives."""
    keys = np.stack([np.ascontiguousarray(c).view(np.uint64) for c in columns], axis=1)
    distinct, inverse = np.unique(keys, axis=0, return_inverse=True)
    results = function(*[np.ascontiguousarray(distinct[:, j]).view(np.float64)
                         for j in range(len(columns))])
    return np.asarray(results, dtype=np.float64)[inverse.reshape(-1)]


def price_partition(frame, tol, files, partition_info=None):
    """One partition, all columns as text: the option columns worked out and
    priced with the ufuncs, the other columns left as they are."""
    path = files[partition_info["number"]] if partition_info else "partition"
    where = (os.path.basename(path), lambda i: line_of_row(path)(i) if partition_info else i + 2)
    v = {c: values(frame, c, where) for c in OPTION_COLUMNS if c in frame.columns}
    out = frame.copy()
    if "mu" not in v:
        v["mu"] = once_per_distinct(lorvane.ufuncs.martingale_mu,
                                    v["r"], v["alpha"], v["beta"], v["delta"])
        out["mu"] = fmt(v["mu"])
    if "upper" not in v:
        v["upper"] = once_per_distinct(
            lambda a, b, d, m, t: lorvane.ufuncs.safe_upper(a, b, d, m, t, tol),
            v["alpha"], v["beta"], v["delta"], v["mu"], v["T"])
        out["upper"] = fmt(v["upper"])
    out["price"] = fmt(lorvane.ufuncs.NIG_Call_BS_style(*[v[c] for c in OPTION_COLUMNS]))
    return out


def wait_with_progress(client, futures, timeout, every=2.0):
    """Wait for the partitions, a progress line on stderr every `every`
    seconds; a cluster left without workers for `timeout` seconds is an
    error instead of a wait without end."""
    start = time.monotonic()
    no_workers_since = None
    while True:
        try:
            wait(futures, timeout=every)
        except TimeoutError:
            pass
        done = sum(f.status == "finished" for f in futures)
        failed = [f for f in futures if f.status in ("error", "cancelled")]
        if failed:
            failed[0].result()  # raises the worker's exception here
        print("price_book_dask: %d/%d partitions priced, %.0f s"
              % (done, len(futures), time.monotonic() - start), file=sys.stderr, flush=True)
        if done == len(futures):
            return
        if client.scheduler_info()["workers"]:
            no_workers_since = None
        elif no_workers_since is None:
            no_workers_since = time.monotonic()
        elif time.monotonic() - no_workers_since > timeout:
            raise ClusterError("the cluster has had no workers for %g s with %d partitions left"
                               % (timeout, len(futures) - done))


def prepare_output(output_dir):
    """A fresh folder next to OUTPUT for the partitions (on the same file
    system, so that the final rename is atomic)."""
    output_dir = os.path.abspath(output_dir)
    if os.path.exists(output_dir) and (not os.path.isdir(output_dir) or os.listdir(output_dir)):
        raise SystemExit("price_book_dask: %s exists and is not an empty folder; "
                         "remove it or name another" % output_dir)
    parent = os.path.dirname(output_dir)
    os.makedirs(parent, exist_ok=True)
    return tempfile.mkdtemp(prefix="." + os.path.basename(output_dir) + ".partial-", dir=parent)


def price_book(client, input_dir, output_dir, tol, timeout):
    files = sorted(os.path.abspath(f) for f in glob.glob(os.path.join(input_dir, "*.csv")))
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
    priced = book.map_partitions(price_partition, tol, files, meta=meta)
    staging = prepare_output(output_dir)
    try:
        names = [os.path.basename(f) for f in files]
        writes = priced.to_csv(os.path.join(staging, "*"), name_function=lambda i: names[i],
                               index=False, compute=False)
        futures = client.compute(writes)
        try:
            wait_with_progress(client, futures, timeout)
        finally:
            client.cancel(futures)
        if os.path.isdir(output_dir):
            os.rmdir(output_dir)  # empty, as prepare_output checked
        os.rename(staging, os.path.abspath(output_dir))
    except BaseException:
        shutil.rmtree(staging, ignore_errors=True)
        raise
    return len(files)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("input", help="folder of CSV partitions")
    parser.add_argument("output", help="folder for the priced partitions (must not exist, or be empty)")
    parser.add_argument("--scheduler", metavar="ADDRESS",
                        help="address of a running Dask scheduler (default: a LocalCluster)")
    parser.add_argument("--workers", type=int, default=os.cpu_count() or 1,
                        help="worker processes of the LocalCluster (default: one per core)")
    parser.add_argument("--tol", type=float, default=lorvane.SAFE_UPPER_TOL,
                        help="tail mass for a worked-out upper (default 1e-12)")
    parser.add_argument("--timeout", type=float, default=10.0, metavar="SECONDS",
                        help="how long to wait for the scheduler, for workers and for their "
                             "answer to the package check (default 10)")
    args = parser.parse_args(argv)
    if lorvane.ufuncs is None:
        raise SystemExit("price_book_dask: lorvane was installed without its ufuncs "
                         "(tools/install-python.sh)")
    cluster = client = None
    try:
        if args.scheduler:
            try:
                client = Client(args.scheduler, timeout=args.timeout)
            except (OSError, TimeoutError) as e:
                raise ClusterError("cannot reach the scheduler at %s within %g s (%s)"
                                   % (args.scheduler, args.timeout, e))
        else:
            cluster = LocalCluster(n_workers=args.workers, threads_per_worker=1,
                                   dashboard_address=None)
            client = Client(cluster)
        n_workers = check_workers(client, args.timeout)
        print("price_book_dask: %d workers have lorvane %s" % (
            n_workers, getattr(lorvane, "__version__", "(this build)")), file=sys.stderr)
        n = price_book(client, args.input, args.output, args.tol, args.timeout)
        print("price_book_dask: priced %d partitions into %s" % (n, args.output), file=sys.stderr)
    except ClusterError as e:
        print("price_book_dask: %s" % e, file=sys.stderr)
        return 1
    except ValueError as e:
        if not str(e).startswith(BAD_BOOK):
            raise
        print("price_book_dask: %s" % str(e)[len(BAD_BOOK):], file=sys.stderr)
        return 2
    finally:
        if client is not None:
            client.close()
        if cluster is not None:
            cluster.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
