# SPDX-License-Identifier: BSD-3-Clause
"""The ufuncs of lorvane._companion against the companion library's C
functions called through ctypes, bit for bit, over samples that mix
admissible arguments with out-of-domain ones, NaN and infinities; the kind
argument's integer handling; and the loops running without the GIL.
"""
import threading

import numpy as np
import pytest

from companion_c import Companion, assert_bit_identical, library_path

companion = pytest.importorskip("lorvane._companion")
PATH = library_path()
pytestmark = pytest.mark.skipif(PATH is None, reason="the shared companion library is not found "
                                "(set LORVANE_SHARED_LIBRARY or LORVANE_COMPANION_LIBRARY)")


@pytest.fixture(scope="module")
def c():
    return Companion(PATH)


def spoil(rng, *arrays):
    """NaN and infinities at a few random places of each array."""
    for a in arrays:
        n = a.size
        a[rng.integers(0, n, max(n // 40, 1))] = np.nan
        a[rng.integers(0, n, max(n // 80, 1))] = np.inf
        a[rng.integers(0, n, max(n // 80, 1))] = -np.inf
    return arrays


def laws(n, seed, tilted=False):
    """alpha, beta, delta, mu: mostly laws, some with alpha < |beta| (or,
    for options, beta + 1 >= alpha), NaN and infinities mixed in."""
    rng = np.random.default_rng(seed)
    alpha = np.exp(rng.uniform(np.log(0.5), np.log(80.0), n))
    beta = rng.uniform(-1.1, 1.1, n) * alpha - (0.5 if tilted else 0.0)
    delta = np.exp(rng.uniform(np.log(1e-3), np.log(3.0), n))
    mu = rng.uniform(-0.3, 0.3, n)
    delta[::53] = -delta[::53]
    return spoil(rng, alpha, beta, delta, mu)


def market(n, seed):
    """S, K (10 % to 1000 % of S), T (one day to 30 years), r, q."""
    rng = np.random.default_rng(seed)
    S = np.full(n, 100.0)
    K = 100.0 * np.exp(rng.uniform(np.log(0.1), np.log(10.0), n))
    T = np.exp(rng.uniform(np.log(1 / 365), np.log(30.0), n))
    r = rng.uniform(-0.01, 0.08, n)
    q = rng.uniform(0.0, 0.05, n)
    K[::61] = 0.0
    return spoil(rng, S, K, T, r, q)


DISTRIBUTION_POINT_FUNCTIONS = ["nig_pdf", "nig_logpdf", "nig_cdf", "nig_sf"]
DISTRIBUTION_PROBABILITY_FUNCTIONS = ["nig_ppf", "nig_isf", "nig_value_at_risk",
                                      "nig_expected_shortfall"]
MOMENTS = ["nig_mean", "nig_variance", "nig_skewness", "nig_excess_kurtosis"]


def need(c, name):
    assert hasattr(companion, name), "the extension has no %s" % name
    assert name in c.available, "the C library has no lorvane_%s" % name


@pytest.mark.parametrize("name", DISTRIBUTION_POINT_FUNCTIONS)
def test_distribution_at_points(c, name):
    need(c, name)
    alpha, beta, delta, mu = laws(600, 1)
    rng = np.random.default_rng(2)
    # The body, and far tails out to 10^4 scales.
    x = mu + delta * np.sinh(rng.uniform(-10.0, 10.0, 600))
    spoil(rng, x)
    assert_bit_identical(getattr(companion, name)(x, alpha, beta, delta, mu),
                         c.scalar(name, x, alpha, beta, delta, mu), name)


@pytest.mark.parametrize("name", DISTRIBUTION_PROBABILITY_FUNCTIONS)
def test_distribution_at_probabilities(c, name):
    need(c, name)
    alpha, beta, delta, mu = laws(300, 3)
    rng = np.random.default_rng(4)
    p = 10.0 ** rng.uniform(-300.0, 0.0, 300)
    p[::7] = rng.uniform(0.0, 1.0, p[::7].size)
    p[:6] = [0.0, 1.0, -0.1, 1.5, 0.5, 5e-324]
    assert_bit_identical(getattr(companion, name)(p, alpha, beta, delta, mu),
                         c.scalar(name, p, alpha, beta, delta, mu), name)


@pytest.mark.parametrize("name", MOMENTS)
def test_moments(c, name):
    need(c, name)
    alpha, beta, delta, mu = laws(400, 5)
    assert_bit_identical(getattr(companion, name)(alpha, beta, delta, mu),
                         c.scalar(name, alpha, beta, delta, mu), name)


def test_worked_out_inputs(c):
    alpha, beta, delta, mu = laws(300, 6, tilted=True)
    T = np.exp(np.random.default_rng(7).uniform(np.log(1 / 365), np.log(30.0), 300))
    r = np.linspace(-0.01, 0.08, 300)
    assert_bit_identical(companion.martingale_mu(r, alpha, beta, delta),
                         c.scalar("martingale_mu", r, alpha, beta, delta), "martingale_mu")
    for name in ("safe_upper", "safe_lower"):
        for tol in (1e-12, 1e-6):
            assert_bit_identical(getattr(companion, name)(alpha, beta, delta, mu, T, tol),
                                 c.scalar(name, alpha, beta, delta, mu, T, tol), name)


@pytest.mark.parametrize("name", ["nig_call", "nig_put"])
def test_prices(c, name):
    S, K, T, r, q = market(240, 8)
    alpha, beta, delta, mu = laws(240, 9, tilted=True)
    # Half with mu and the limit worked out (NaN), half given.
    mu[::2] = np.nan
    limit = np.where(np.arange(240) % 3 == 0, np.nan,
                     np.random.default_rng(10).uniform(-3.0, 3.0, 240))
    assert_bit_identical(getattr(companion, name)(S, K, T, r, q, alpha, beta, delta, mu, limit),
                         c.scalar(name, S, K, T, r, q, alpha, beta, delta, mu, limit), name)


def test_greeks(c):
    S, K, T, r, q = market(120, 11)
    alpha, beta, delta, mu = laws(120, 12, tilted=True)
    mu[::2] = np.nan
    limit = np.where(np.arange(120) % 3 == 0, np.nan,
                     np.random.default_rng(13).uniform(-3.0, 3.0, 120))
    kind = np.arange(120) % 2
    kind[::17] = 2  # not a kind: every field NaN
    got = companion.nig_greeks(S, K, T, r, q, alpha, beta, delta, mu, limit, kind)
    expected = c.greeks(S, K, T, r, q, alpha, beta, delta, mu, limit, kind)
    for i, field in enumerate(("price", "delta", "gamma", "theta", "rho", "d_alpha", "d_beta",
                               "d_delta")):
        assert_bit_identical(got[i], expected[i], "greeks: " + field)
    assert np.all(np.isnan(np.array(got)[:, ::17]))


def test_black_scholes(c):
    S, K, T, r, q = market(400, 14)
    rng = np.random.default_rng(15)
    sigma = np.exp(rng.uniform(np.log(1e-3), np.log(5.0), 400))
    sigma[::37] = -0.1
    kind = rng.integers(0, 2, 400)
    kind[::41] = 7
    price = c.scalar("bs_price", S, K, T, r, q, sigma, kind)
    assert_bit_identical(companion.bs_price(S, K, T, r, q, sigma, kind), price, "bs_price")
    assert_bit_identical(companion.bs_vega(S, K, T, r, q, sigma),
                         c.scalar("bs_vega", S, K, T, r, q, sigma), "bs_vega")
    # Prices inside the bounds, and some pushed outside them.
    price = np.where(np.arange(400) % 9 == 0, price * 3.0 + 1.0, price)
    price[1::13] = -1.0
    for name in ("bs_implied_vol", "bs_implied_vol_status"):
        assert_bit_identical(getattr(companion, name)(price, S, K, T, r, q, kind),
                             c.scalar(name, price, S, K, T, r, q, kind), name)


def test_kind_takes_python_and_numpy_integers():
    args = (100.0, 90.0, 0.5, 0.03, 0.01, 0.2)
    call = companion.bs_price(*args, 0)
    assert companion.bs_price(*args, np.int32(0)) == call
    assert companion.bs_price(*args, np.array([0, 1], dtype=np.uint8))[0] == call
    # A value beyond the range of a C int is no kind at all, not a
    # truncated one (2**32 would truncate to 0, a call).
    assert np.isnan(companion.bs_price(*args, 2 ** 32))
    with pytest.raises(TypeError):
        companion.bs_price(*args, 0.0)  # a float is not a kind


def test_the_loops_run_without_the_gil():
    # While one thread prices options with worked-out limits, this one
    # keeps counting: it could not if the loop held the GIL.
    strikes = np.linspace(60.0, 140.0, 40000)
    finished = threading.Event()
    worker = threading.Thread(target=lambda: (companion.nig_call(
        100.0, strikes, 1.0, 0.03, 0.0, 15.0, -5.0, 0.5, np.nan, np.nan), finished.set()))
    counted = 0
    worker.start()
    while not finished.is_set():
        counted += 1
    worker.join()
    assert counted > 1000


def test_fit_and_log_likelihood(c):
    need(c, "nig_fit")
    x = np.random.default_rng(16).standard_t(4, 3000) * 0.01
    got = companion.nig_fit(x)
    expected = c.fit(x)
    for field in ("alpha", "beta", "delta", "mu", "log_likelihood", "relative_gradient"):
        assert_bit_identical(got[field], getattr(expected, field), "fit: " + field)
    assert (got["iterations"], got["converged"], got["status"]) == (
        expected.iterations, bool(expected.converged), expected.status)
    assert got["message"] and got["converged"]
    # A strided array is copied to a contiguous one first.
    wide = np.repeat(x, 2)
    assert companion.nig_fit(wide[::2])["alpha"] == got["alpha"]
    assert companion.nig_log_likelihood(x, got["alpha"], got["beta"], got["delta"],
                                        got["mu"]) == pytest.approx(got["log_likelihood"],
                                                                    rel=1e-14)
    assert companion.nig_fit(x[:3])["status"] == -1
    with pytest.raises(ValueError):
        companion.nig_fit(x.reshape(100, 30))


def test_the_fit_runs_without_the_gil():
    x = np.random.default_rng(17).standard_t(5, 300000) * 0.01
    finished = threading.Event()
    worker = threading.Thread(target=lambda: (companion.nig_fit(x), finished.set()))
    counted = 0
    worker.start()
    while not finished.is_set():
        counted += 1
    worker.join()
    assert counted > 1000
