#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-3-Clause
"""Speed of the lorvane ufuncs against their references, on 10^6 elements:

  BesselK1      per element, against scipy.special.k1 (the peer a NumPy user
                has at hand) and against the C loop;
  prices        NIG_Call_BS_style per element on one thread, against the C
                loop over the same inputs (bench/array_loop_bench.cpp, run
                by this script), and with the array split across threads;
  ctypes        the fallback backend, for scale (on a slice of the array).

Inputs repeat bench/array_inputs.h exactly. Times are CPU time of the
process (wall time for the threads), the least of several rounds, each
round timing a ufunc and its C reference one after the other.

Usage (after building the release preset):
    PYTHONPATH=build/release/python /usr/bin/python3 bench/python_ufuncs.py \\
        [--c-bench build/release/bin/array_loop_bench] [--repeat 5] [--price-rounds 2]
"""
import argparse
import concurrent.futures
import json
import math
import os
import subprocess
import time

import numpy as np
import scipy.special

import lorvane
from lorvane import ctypes_binding

N = 1000000
PHI, PLASTIC = 0.6180339887498949, 0.7548776662466927
MU = 0.18734833553500491


def frac(step):
    return np.mod(np.arange(N, dtype=np.float64) * step, 1.0)


def best(f, repeat, clock=time.process_time):
    """The least time of repeat runs, by default in CPU time of this process,
    which other work on a shared machine disturbs less than wall time."""
    times = []
    for _ in range(repeat):
        t = clock()
        f()
        times.append(clock() - t)
    return min(times)


def c_loop(binary, name):
    """Seconds of CPU per element of one C loop (Google Benchmark's rate
    counters divide by CPU time)."""
    out = subprocess.run([binary, "--benchmark_format=json", "--benchmark_filter=" + name],
                         check=True, capture_output=True, text=True).stdout
    return json.loads(out)["benchmarks"][0]["per_element"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--c-bench", default=os.path.join("build", "release", "bin", "array_loop_bench"))
    parser.add_argument("--repeat", type=int, default=5, help="rounds for BesselK1")
    parser.add_argument("--price-rounds", type=int, default=2, help="rounds for the prices")
    args = parser.parse_args()
    print("lorvane backend:", lorvane.backend, lorvane.library_path)

    # Each measurement alternates with its C reference, round after round,
    # and the least time of each counts.
    x = 0.1 + 50.0 * frac(PHI)
    out = np.empty_like(x)
    t_ours = t_scipy = t_c_k1 = math.inf
    for _ in range(args.repeat):
        t_ours = min(t_ours, best(lambda: lorvane.BesselK1(x, out=out), 3) / N)
        t_scipy = min(t_scipy, best(lambda: scipy.special.k1(x, out=out), 3) / N)
        t_c_k1 = min(t_c_k1, c_loop(args.c_bench, "BM_BesselK1Loop"))

    K = 60.0 + 80.0 * frac(PHI)
    T = 0.05 + 2.0 * frac(PLASTIC)
    price = lambda k, t, o: lorvane.NIG_Call_BS_style(100.0, k, t, 0.03, 15.0, -5.0, 0.5, MU, 5.0, out=o)
    t_price = t_c_price = math.inf
    for _ in range(args.price_rounds):
        t_price = min(t_price, best(lambda: price(K, T, out), 1) / N)
        t_c_price = min(t_c_price, c_loop(args.c_bench, "BM_PriceLoop"))

    # Python threads share the array: wall time.
    threads = os.cpu_count() or 1
    def split():
        with concurrent.futures.ThreadPoolExecutor(threads) as pool:
            parts = np.array_split(np.arange(N), threads)
            list(pool.map(lambda p: price(K[p[0]:p[-1] + 1], T[p[0]:p[-1] + 1], out[p[0]:p[-1] + 1]), parts))
    t_one_wall = best(lambda: price(K, T, out), 1, time.perf_counter) / N
    t_split = best(split, 1, time.perf_counter) / N

    shared = os.environ.get("LORVANE_SHARED_LIBRARY") or os.path.join(os.path.dirname(args.c_bench),
                                                                      "liblorvane.so")
    lib = ctypes_binding.load(shared)
    xs = x[:20000]
    t_ctypes = best(lambda: lib.BesselK1(xs), 3) / xs.size

    print("| measurement | time per element | reference | ratio |")
    print("|---|---|---|---|")
    print("| `BesselK1` ufunc vs `scipy.special.k1` | %.1f ns | %.1f ns | %.2f |"
          % (t_ours * 1e9, t_scipy * 1e9, t_ours / t_scipy))
    print("| `BesselK1` ufunc vs C loop | %.1f ns | %.1f ns | %.2f |"
          % (t_ours * 1e9, t_c_k1 * 1e9, t_ours / t_c_k1))
    print("| price ufunc, one thread, vs C loop (rate ratio) | %.2f µs | %.2f µs | %.3f |"
          % (t_price * 1e6, t_c_price * 1e6, t_c_price / t_price))
    print("| price ufunc over %d Python threads vs one (wall time, speed-up) | %.2f µs | %.2f µs | %.2f× |"
          % (threads, t_split * 1e6, t_one_wall * 1e6, t_one_wall / t_split))
    print("| `BesselK1` through ctypes (fallback) | %.0f ns | %.1f ns (ufunc) | %.0f× |"
          % (t_ctypes * 1e9, t_ours * 1e9, t_ctypes / t_ours))


if __name__ == "__main__":
    main()
