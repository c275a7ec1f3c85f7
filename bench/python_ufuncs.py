#!/usr/bin/env python3
"""Speed of the lorvane ufuncs against their references, on 10^6 elements:

  BesselK1      per element, against scipy.special.k1 (the peer a NumPy user
                has at hand) and against the C loop;
  prices        NIG_Call_BS_style per element on one thread, against the C
                loop over the same inputs (bench/array_loop_bench.cpp, run
                by this script), and with the array split across threads;
  ctypes        the fallback backend, for scale (on a slice of the array).

Inputs repeat bench/array_inputs.h exactly. Best of --repeat runs.

Usage (after building the release preset):
    PYTHONPATH=build/release/python /usr/bin/python3 bench/python_ufuncs.py \\
        [--c-bench build/release/bin/array_loop_bench] [--repeat 5]
"""
import argparse
import concurrent.futures
import json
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


def best(f, repeat):
    times = []
    for _ in range(repeat):
        t = time.perf_counter()
        f()
        times.append(time.perf_counter() - t)
    return min(times)


def c_loop(binary):
    out = subprocess.run([binary, "--benchmark_format=json"], check=True, capture_output=True,
                         text=True).stdout
    return {b["name"].split("/")[0]: b["per_element"] for b in json.loads(out)["benchmarks"]}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--c-bench", default=os.path.join("build", "release", "bin", "array_loop_bench"))
    parser.add_argument("--repeat", type=int, default=5)
    args = parser.parse_args()
    print("lorvane backend:", lorvane.backend, lorvane.library_path)

    x = 0.1 + 50.0 * frac(PHI)
    out = np.empty_like(x)
    t_ours = best(lambda: lorvane.BesselK1(x, out=out), args.repeat) / N
    t_scipy = best(lambda: scipy.special.k1(x, out=out), args.repeat) / N

    K = 60.0 + 80.0 * frac(PHI)
    T = 0.05 + 2.0 * frac(PLASTIC)
    price = lambda k, t, o: lorvane.NIG_Call_BS_style(100.0, k, t, 0.03, 15.0, -5.0, 0.5, MU, 5.0, out=o)
    t_price = best(lambda: price(K, T, out), max(1, args.repeat // 2)) / N

    threads = os.cpu_count() or 1
    def split():
        with concurrent.futures.ThreadPoolExecutor(threads) as pool:
            parts = np.array_split(np.arange(N), threads)
            list(pool.map(lambda p: price(K[p[0]:p[-1] + 1], T[p[0]:p[-1] + 1], out[p[0]:p[-1] + 1]), parts))
    t_split = best(split, max(1, args.repeat // 2)) / N

    shared = os.environ.get("LORVANE_SHARED_LIBRARY") or os.path.join(os.path.dirname(args.c_bench),
                                                                      "liblorvane.so")
    lib = ctypes_binding.load(shared)
    xs = x[:20000]
    t_ctypes = best(lambda: lib.BesselK1(xs), 1) / xs.size

    c = c_loop(args.c_bench)
    print("| measurement | time per element | reference | ratio |")
    print("|---|---|---|---|")
    print("| `BesselK1` ufunc vs `scipy.special.k1` | %.1f ns | %.1f ns | %.2f |"
          % (t_ours * 1e9, t_scipy * 1e9, t_ours / t_scipy))
    print("| `BesselK1` ufunc vs C loop | %.1f ns | %.1f ns | %.2f |"
          % (t_ours * 1e9, c["BM_BesselK1Loop"] * 1e9, t_ours / c["BM_BesselK1Loop"]))
    print("| price ufunc, one thread, vs C loop (rate ratio) | %.2f µs | %.2f µs | %.3f |"
          % (t_price * 1e6, c["BM_PriceLoop"] * 1e6, c["BM_PriceLoop"] / t_price))
    print("| price ufunc over %d Python threads vs one | %.2f µs | %.2f µs | %.2f× |"
          % (threads, t_split * 1e6, t_price * 1e6, t_price / t_split))
    print("| `BesselK1` through ctypes (fallback) | %.0f ns | %.1f ns (ufunc) | %.0f× |"
          % (t_ctypes * 1e9, t_ours * 1e9, t_ctypes / t_ours))


if __name__ == "__main__":
    main()
