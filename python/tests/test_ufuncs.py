# SPDX-License-Identifier: BSD-3-Clause
"""The ufuncs of the compiled extension against the C functions of the shared
module (called one element at a time through ctypes, the fallback backend),
bit for bit, over broadcasting, out=, integer and float32 input, NaN and
infinities, and from several Python threads at once; the loops release the
GIL.

Needs LORVANE_SHARED_LIBRARY, the shared module to compare with (set by
CTest); skipped when the extension is not built.
"""
import concurrent.futures
import os
import unittest

import numpy as np

import lorvane
from lorvane import ctypes_binding

SHARED = os.environ.get("LORVANE_SHARED_LIBRARY")


def special_values(n, low, high, seed):
    rng = np.random.default_rng(seed)
    x = rng.uniform(low, high, n)
    x[::17] = np.nan
    x[1::19] = np.inf
    x[2::23] = -np.inf
    x[3::29] = 0.0
    return x


def law_grid(n, seed):
    """Arguments of the NIG functions: admissible laws, and laws with
    alpha < |beta| or beta + 1 > alpha, NaN and infinities mixed in."""
    rng = np.random.default_rng(seed)
    alpha = rng.uniform(0.5, 40.0, n)
    beta = rng.uniform(-1.2, 1.2, n) * alpha
    delta = rng.uniform(0.01, 3.0, n)
    mu = rng.uniform(-0.5, 0.5, n)
    for a in (alpha, beta, delta, mu):
        a[rng.integers(0, n, n // 40)] = np.nan
        a[rng.integers(0, n, n // 80)] = np.inf
    return alpha, beta, delta, mu


def assert_bit_identical(test, got, expected, what):
    got = np.asarray(got, dtype=np.float64)
    expected = np.asarray(expected, dtype=np.float64)
    test.assertEqual(got.shape, expected.shape, what)
    same = (got.view(np.uint64) == expected.view(np.uint64)) | (np.isnan(got) & np.isnan(expected))
    bad = np.flatnonzero(~same.ravel())
    test.assertEqual(bad.size, 0, "%s: %d differ, first at %s: %r != %r" % (
        what, bad.size, bad[:1], got.ravel()[bad[:1]], expected.ravel()[bad[:1]]))


@unittest.skipIf(lorvane.ufuncs is None or not SHARED, "the extension or the shared module is absent")
class UfuncsMatchTheCFunctions(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.c = ctypes_binding.load(SHARED)
        cls.u = lorvane.ufuncs

    def test_every_function_over_special_values(self):
        x = special_values(3000, -40.0, 40.0, 1)
        for name in ("cdfN", "BesselK1"):
            assert_bit_identical(self, getattr(self.u, name)(x), getattr(self.c, name)(x), name)
        alpha, beta, delta, mu = law_grid(2000, 2)
        points = special_values(2000, -3.0, 3.0, 3)
        assert_bit_identical(self, self.u.pdfNIG(points, alpha, beta, delta, mu),
                             self.c.pdfNIG(points, alpha, beta, delta, mu), "pdfNIG")
        assert_bit_identical(self, self.u.theIntegrand_BS_style(alpha, beta, delta, mu, points),
                             self.c.theIntegrand_BS_style(alpha, beta, delta, mu, points),
                             "theIntegrand_BS_style")
        alpha, beta, delta, mu = law_grid(300, 4)
        rng = np.random.default_rng(5)
        S, K = 100.0, rng.uniform(50.0, 150.0, 300)
        T, upper = rng.uniform(0.01, 3.0, 300), rng.uniform(-1.0, 8.0, 300)
        assert_bit_identical(self, self.u.NIG_Call_BS_style(S, K, T, 0.03, alpha, beta, delta, mu, upper),
                             self.c.NIG_Call_BS_style(S, K, T, 0.03, alpha, beta, delta, mu, upper),
                             "NIG_Call_BS_style")

    def test_broadcasting_and_out(self):
        strikes = np.array([80.0, 100.0, 120.0])
        maturities = np.array([[0.25], [1.0]])
        args = (100.0, strikes, maturities, 0.03, 15.0, -5.0, 0.5, 0.18734833553500493, 5.0)
        expected = self.c.NIG_Call_BS_style(*args)
        out = np.full((2, 3), -1.0)
        returned = lorvane.NIG_Call_BS_style(*args, out=out)
        self.assertIs(returned, out)
        assert_bit_identical(self, out, expected, "out=")
        # A strided output and a transposed input.
        x = np.linspace(0.1, 20.0, 24).reshape(4, 6)
        wide = np.zeros((6, 8))
        lorvane.BesselK1(x.T, out=wide[:, ::2])
        assert_bit_identical(self, wide[:, ::2], self.c.BesselK1(x.T), "strided out=")
        self.assertTrue((wide[:, 1::2] == 0).all())

    def test_integer_and_float32_input_is_cast_to_float64(self):
        ints = np.arange(-5, 6, dtype=np.int32)
        got = lorvane.cdfN(ints)
        self.assertEqual(got.dtype, np.float64)
        assert_bit_identical(self, got, self.c.cdfN(ints.astype(np.float64)), "int32")
        f32 = np.linspace(0.05, 30.0, 101, dtype=np.float32)
        assert_bit_identical(self, lorvane.BesselK1(f32), self.c.BesselK1(f32.astype(np.float64)),
                             "float32")
        assert_bit_identical(self, lorvane.pdfNIG(np.arange(3), 15, -5, 1, 0),
                             self.c.pdfNIG(np.arange(3.0), 15.0, -5.0, 1.0, 0.0), "int scalars")

    def test_the_same_results_from_eight_threads(self):
        alpha, beta, delta, mu = law_grid(20000, 6)
        x = special_values(20000, -2.0, 2.0, 7)
        expected = self.u.pdfNIG(x, alpha, beta, delta, mu)
        strikes = np.linspace(60.0, 140.0, 4000)
        expected_prices = self.u.NIG_Call_BS_style(100.0, strikes, 0.5, 0.03, 15.0, -5.0, 0.5, 0.18, 5.0)

        def work(_):
            return (self.u.pdfNIG(x, alpha, beta, delta, mu),
                    self.u.NIG_Call_BS_style(100.0, strikes, 0.5, 0.03, 15.0, -5.0, 0.5, 0.18, 5.0))

        with concurrent.futures.ThreadPoolExecutor(8) as pool:
            for density, prices in pool.map(work, range(16)):
                assert_bit_identical(self, density, expected, "pdfNIG from a thread")
                assert_bit_identical(self, prices, expected_prices, "prices from a thread")
        assert_bit_identical(self, expected_prices[::400],
                             self.c.NIG_Call_BS_style(100.0, strikes[::400], 0.5, 0.03, 15.0, -5.0, 0.5,
                                                      0.18, 5.0), "prices")

    def test_the_loop_runs_without_the_gil(self):
        # While one thread prices 20000 options, this one keeps counting: it
        # could not if the loop held the GIL.
        import threading
        strikes = np.linspace(60.0, 140.0, 20000)
        finished = threading.Event()
        worker = threading.Thread(target=lambda: (self.u.NIG_Call_BS_style(
            100.0, strikes, 1.0, 0.03, 15.0, -5.0, 0.5, 0.18, 5.0), finished.set()))
        counted = 0
        worker.start()
        while not finished.is_set():
            counted += 1
        worker.join()
        self.assertGreater(counted, 100000)

    def test_worked_out_inputs_over_arrays(self):
        alpha = np.array([15.0, 6.0, 2.0, 1.0])
        beta = np.array([-5.0, -1.0, 0.5, 0.5])  # the last: beta + 1 > alpha
        mu = lorvane.martingale_mu(0.03, alpha, beta, 0.5)
        for i in range(4):
            self.assertTrue(np.array_equal(mu[i], lorvane.martingale_mu(0.03, alpha[i], beta[i], 0.5),
                                           equal_nan=True))
        upper = lorvane.safe_upper(alpha, beta, 0.5, mu, 1.0)
        self.assertTrue(np.isnan(upper[3]))
        for i in range(3):
            self.assertEqual(upper[i], lorvane.safe_upper(alpha[i], beta[i], 0.5, mu[i], 1.0,
                                                          lorvane.SAFE_UPPER_TOL))


class FallbackMatchesTheDefault(unittest.TestCase):
    """The package loaded with LORVANE_LIBRARY uses the ctypes backend and
    gives the same results as the default one."""

    @unittest.skipIf(not SHARED, "LORVANE_SHARED_LIBRARY is not set")
    def test_same_results_in_a_fresh_interpreter(self):
        import subprocess
        import sys
        code = ("import lorvane, numpy as np; "
                "x = np.linspace(-3, 3, 61); "
                "print(lorvane.backend); "
                "print(repr(lorvane.pdfNIG(x, 15.0, -5.0, 0.5, 0.1).tolist())); "
                "print(repr(lorvane.NIG_Call_BS_style(100.0, 100.0, 1.0, 0.03, 15.0, -5.0, 0.5, 0.18, 5.0))); "
                "print(repr(lorvane.martingale_mu(0.03, 15.0, -5.0, 0.5)))")
        env = dict(os.environ, LORVANE_LIBRARY=SHARED)
        out = subprocess.run([sys.executable, "-c", code], env=env, check=True,
                             capture_output=True, text=True).stdout.split("\n")
        self.assertEqual(out[0], "ctypes")
        x = np.linspace(-3, 3, 61)
        self.assertEqual(out[1], repr(lorvane.pdfNIG(x, 15.0, -5.0, 0.5, 0.1).tolist()))
        self.assertEqual(out[2], repr(lorvane.NIG_Call_BS_style(100.0, 100.0, 1.0, 0.03, 15.0, -5.0,
                                                                0.5, 0.18, 5.0)))
        self.assertEqual(out[3], repr(lorvane.martingale_mu(0.03, 15.0, -5.0, 0.5)))


if __name__ == "__main__":
    unittest.main()
