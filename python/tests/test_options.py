# SPDX-License-Identifier: BSD-3-Clause
"""lorvane.call, put, greeks, implied_vol and calibrate: the same numbers as
the C functions with the arguments where the header puts them, parity,
derivatives consistent with the prices, the bounds of implied volatility
named per quote, and calibration recovering known laws and naming bad
quotes."""
import inspect
import math
import warnings

import numpy as np
import pytest

import lorvane
from companion_c import Companion, assert_bit_identical, library_path

pytest.importorskip("lorvane._companion")
PATH = library_path()
needs_c = pytest.mark.skipif(PATH is None, reason="the shared companion library is not found")

LAW = dict(alpha=15.0, beta=-5.0, delta=0.5)
NAN = math.nan


@pytest.fixture(scope="module")
def c():
    return Companion(PATH)


def option_grid(n, seed):
    rng = np.random.default_rng(seed)
    K = 100.0 * np.exp(rng.uniform(np.log(0.1), np.log(10.0), n))
    T = rng.choice([1 / 365, 0.1, 1.0, 30.0], n)  # few maturities, many strikes
    alpha = rng.choice([15.0, 4.0], n)
    return K, T, alpha


@needs_c
@pytest.mark.parametrize("q", [0.0, 0.02])
def test_prices_match_the_c_functions_with_worked_out_inputs(c, q):
    K, T, alpha = option_grid(150, 1)
    assert_bit_identical(lorvane.call(100.0, K, T, 0.03, alpha, -1.5, 0.5, q=q),
                         c.scalar("nig_call", 100.0, K, T, 0.03, q, alpha, -1.5, 0.5, NAN, NAN),
                         "call")
    assert_bit_identical(lorvane.put(100.0, K, T, 0.03, alpha, -1.5, 0.5, q=q),
                         c.scalar("nig_put", 100.0, K, T, 0.03, q, alpha, -1.5, 0.5, NAN, NAN),
                         "put")
    # Given drift and limits go through unchanged.
    assert_bit_identical(lorvane.call(100.0, K, T, 0.03, alpha, -1.5, 0.5, q=q, mu=0.1, upper=2.0),
                         c.scalar("nig_call", 100.0, K, T, 0.03, q, alpha, -1.5, 0.5, 0.1, 2.0),
                         "call, mu and upper given")
    assert_bit_identical(lorvane.put(100.0, K, T, 0.03, alpha, -1.5, 0.5, q=q, mu=0.1, lower=-2.0),
                         c.scalar("nig_put", 100.0, K, T, 0.03, q, alpha, -1.5, 0.5, 0.1, -2.0),
                         "put, mu and lower given")


@needs_c
def test_greeks_match_the_c_function(c):
    K, T, alpha = option_grid(60, 2)
    kind = np.where(np.arange(60) % 2 == 0, "call", "put")
    codes = (np.arange(60) % 2).astype(np.int64)
    got = lorvane.greeks(100.0, K, T, 0.03, alpha, -1.5, 0.5, q=0.01, kind=kind)
    expected = c.greeks(100.0, K, T, 0.03, 0.01, alpha, -1.5, 0.5, NAN, NAN, codes)
    names = ("price", "delta", "gamma", "theta", "rho", "d_alpha", "d_beta", "d_delta")
    assert set(got) == set(names)
    for i, name in enumerate(names):
        assert_bit_identical(got[name], expected[i], name)
    given = lorvane.greeks(100.0, K[:10], T[:10], 0.03, alpha[:10], -1.5, 0.5, q=0.01, mu=0.05,
                           upper=1.5)
    expected = c.greeks(100.0, K[:10], T[:10], 0.03, 0.01, alpha[:10], -1.5, 0.5, 0.05, 1.5, 0)
    for i, name in enumerate(names):
        assert_bit_identical(given[name], expected[i], name + ", mu and upper given")


def test_call_without_dividend_is_the_module_call():
    # (Strikes below the upper limit: beyond it the companion's call is 0,
    # an empty interval.)
    mu = lorvane.martingale_mu(0.03, 15.0, -5.0, 0.5)
    for T in (1 / 365, 1.0, 30.0):
        upper = lorvane.safe_upper(15.0, -5.0, 0.5, mu, T)
        for K in (10.0, 100.0, 200.0):
            assert lorvane.call(100.0, K, T, 0.03, **LAW) == lorvane.NIG_Call_BS_style(
                100.0, K, T, 0.03, 15.0, -5.0, 0.5, mu, upper)


def test_scalars_give_floats_and_arrays_broadcast():
    assert type(lorvane.call(100.0, 100.0, 1.0, 0.03, **LAW)) is float
    assert type(lorvane.greeks(100.0, 100.0, 1.0, 0.03, **LAW)["gamma"]) is float
    prices = lorvane.put(100.0, [[90.0, 100.0, 110.0]], [[0.25], [1.0]], 0.03, **LAW)
    assert prices.shape == (2, 3)
    assert prices[1, 1] == lorvane.put(100.0, 100.0, 1.0, 0.03, **LAW)
    assert math.isnan(lorvane.call(100.0, 100.0, 1.0, 0.03, alpha=2.0, beta=1.5, delta=0.5))


@pytest.mark.parametrize("q", [0.0, 0.04])
def test_put_call_parity_within_the_tail_mass(q):
    K = 100.0 * np.exp(np.linspace(np.log(0.1), np.log(10.0), 41))
    for T in (1 / 365, 0.5, 5.0, 30.0):
        for law in (LAW, dict(alpha=3.0, beta=-1.0, delta=0.2)):
            call = lorvane.call(100.0, K, T, 0.03, q=q, **law)
            put = lorvane.put(100.0, K, T, 0.03, q=q, **law)
            spot, strike = 100.0 * math.exp(-q * T), K * math.exp(-0.03 * T)
            bound = (2 * lorvane.options.TAIL_MASS + 1e-13) * np.maximum(spot, strike)
            assert np.all(np.abs(call - put - (spot - strike)) <= bound), (T, law)


def test_greeks_are_the_derivatives_of_the_price():
    S, K, T, r, q = 100.0, 95.0, 0.5, 0.03, 0.01
    mu = lorvane.martingale_mu(r - q, **LAW)
    upper = lorvane.safe_upper(LAW["alpha"], LAW["beta"], LAW["delta"], mu, T)

    def price(**change):
        # The limit held fixed, the drift worked out from the arguments.
        args = dict(S=S, K=K, T=T, r=r, q=q, **LAW)
        args.update(change)
        return lorvane.call(args["S"], args["K"], args["T"], args["r"], args["alpha"],
                            args["beta"], args["delta"], q=args["q"], upper=upper)

    g = lorvane.greeks(S, K, T, r, q=q, upper=upper, **LAW)
    cases = {"delta": ("S", S), "rho": ("r", r), "d_alpha": ("alpha", LAW["alpha"]),
             "d_beta": ("beta", LAW["beta"]), "d_delta": ("delta", LAW["delta"])}
    for greek, (name, value) in cases.items():
        h = 1e-5 * max(abs(value), 1e-2)
        difference = (price(**{name: value + h}) - price(**{name: value - h})) / (2 * h)
        assert g[greek] == pytest.approx(difference, rel=1e-6, abs=1e-9), greek
    h = 1e-4 * S
    second = (price(S=S + h) - 2 * price() + price(S=S - h)) / (h * h)
    assert g["gamma"] == pytest.approx(second, rel=1e-5)
    assert g["theta"] == pytest.approx(-(price(T=T + 1e-6) - price(T=T - 1e-6)) / 2e-6, rel=1e-6)
    # A given drift is held fixed. At the martingale drift the price does
    # not move with mu (the masses' motion at the strike cancels, to the
    # tail mass), so the two agree there; each matches its own difference.
    fixed = lorvane.greeks(S, K, T, r, q=q, mu=mu, upper=upper, **LAW)
    assert fixed["price"] == g["price"]
    assert fixed["rho"] == pytest.approx(g["rho"], rel=1e-9)
    h = 1e-5 * LAW["alpha"]
    moved = [lorvane.call(S, K, T, r, LAW["alpha"] + s, LAW["beta"], LAW["delta"], q=q, mu=mu,
                          upper=upper) for s in (h, -h)]
    assert fixed["d_alpha"] == pytest.approx((moved[0] - moved[1]) / (2 * h), rel=1e-6)
    # Away from it, a given drift's price moves with mu: rho includes only
    # the discounting, while the finite difference in r moves nothing else.
    off = lorvane.greeks(S, K, T, r, q=q, mu=mu + 0.05, upper=upper, **LAW)
    moved = [lorvane.call(S, K, T, r + s, **LAW, q=q, mu=mu + 0.05, upper=upper)
             for s in (1e-6, -1e-6)]
    assert off["rho"] == pytest.approx((moved[0] - moved[1]) / 2e-6, rel=1e-6)


def test_greeks_kinds_and_limits():
    calls = lorvane.greeks(100.0, [90.0, 110.0], 1.0, 0.03, **LAW)
    puts = lorvane.greeks(100.0, [90.0, 110.0], 1.0, 0.03, kind="put", **LAW)
    mixed = lorvane.greeks(100.0, [90.0, 110.0], 1.0, 0.03, kind=["call", "Put"], **LAW)
    assert mixed["delta"][0] == calls["delta"][0] and mixed["delta"][1] == puts["delta"][1]
    # Call and put deltas differ by e^(-qT) (parity), gammas agree.
    assert np.allclose(calls["delta"] - puts["delta"], 1.0, atol=1e-11)
    assert np.allclose(calls["gamma"], puts["gamma"], rtol=1e-9)
    with pytest.raises(TypeError, match="lower"):
        lorvane.greeks(100.0, 100.0, 1.0, 0.03, lower=-2.0, **LAW)
    with pytest.raises(TypeError, match="upper"):
        lorvane.greeks(100.0, 100.0, 1.0, 0.03, upper=2.0, kind="put", **LAW)
    with pytest.raises(ValueError, match="straddle"):
        lorvane.greeks(100.0, 100.0, 1.0, 0.03, kind="straddle", **LAW)
    with pytest.raises(ValueError, match="element 1"):
        lorvane.greeks(100.0, [90.0, 110.0], 1.0, 0.03, kind=["call", "cal"], **LAW)


def test_implied_vol_inverts_black_scholes():
    from lorvane import _companion
    rng = np.random.default_rng(3)
    n = 300
    T = np.exp(rng.uniform(np.log(1 / 365), np.log(10.0), n))
    sigma = np.exp(rng.uniform(np.log(0.05), np.log(1.5), n))
    # Strikes within 5 standard deviations, where the price carries the
    # volatility's digits.
    K = 100.0 * np.exp(rng.uniform(-5.0, 5.0, n) * sigma * np.sqrt(T))
    kind = np.where(K > 100.0, "call", "put")  # out of the money
    price = _companion.bs_price(100.0, K, T, 0.03, 0.01, sigma, (kind == "put").astype(np.int64))
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        vol = lorvane.implied_vol(price, 100.0, K, T, 0.03, q=0.01, kind=kind)
    assert np.allclose(vol, sigma, rtol=1e-12)
    nig_price = lorvane.call(100.0, 100.0, 1.0, 0.03, **LAW)
    assert type(lorvane.implied_vol(nig_price, 100.0, 100.0, 1.0, 0.03)) is float


def test_implied_vol_names_quotes_outside_the_bounds():
    price = [10.0, 120.0, 1.0, 5.0, -1.0]
    K = [100.0, 100.0, 80.0, 100.0, 100.0]
    kind = ["call", "call", "call", "put", "put"]
    with pytest.warns(lorvane.QuoteWarning) as caught:
        vol = lorvane.implied_vol(price, 100.0, K, 1.0, 0.03, kind=kind)
    assert np.isfinite(vol[[0, 3]]).all() and np.isnan(vol[[1, 2, 4]]).all()
    message = str(caught[0].message)
    assert "3 quote(s)" in message
    assert "quote 1: call price 120 is at or above the discounted spot" in message
    assert "quote 2: call price 1 is below its intrinsic value 22.36" in message
    assert "quote 4: put price -1 is below its intrinsic value 0" in message
    assert "quote 0" not in message and "quote 3" not in message
    with pytest.raises(ValueError, match="quote 1: call price 120"):
        lorvane.implied_vol(price, 100.0, K, 1.0, 0.03, kind=kind, errors="raise")
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        assert math.isnan(lorvane.implied_vol(120.0, 100.0, 100.0, 1.0, 0.03, errors="ignore"))
    with pytest.raises(ValueError, match="the quote: put price 200"):
        lorvane.implied_vol(200.0, 100.0, 100.0, 1.0, 0.03, kind="put", errors="raise")
    with pytest.raises(ValueError, match="errors"):
        lorvane.implied_vol(10.0, 100.0, 100.0, 1.0, 0.03, errors="coerce")


def test_implied_vol_of_a_price_at_its_intrinsic_value_is_zero():
    assert lorvane.implied_vol(0.0, 100.0, 150.0, 1.0, 0.03, errors="raise") == 0.0
    assert lorvane.implied_vol(0.0, 100.0, 50.0, 1.0, 0.03, kind="put", errors="raise") == 0.0


# ---------------------------------------------------------------------------
# Calibration

def chain(law, S=100.0, r=0.03, q=0.0, quantity="vol"):
    """Noiseless quotes of a known law: 6 maturities x 15 strikes, puts
    below the forward and calls above, as a desk quotes them."""
    T = np.repeat([1 / 12, 0.25, 0.5, 1.0, 2.0, 5.0], 15)
    forward = S * np.exp((r - q) * T)
    K = forward * np.exp(np.tile(np.linspace(-1.0, 1.0, 15), 6) * 0.25 * np.sqrt(T))
    kind = np.where(K < forward, "put", "call")
    price = np.where(kind == "call", lorvane.call(S, K, T, r, q=q, **law),
                     lorvane.put(S, K, T, r, q=q, **law))
    quotes = {"T": T, "K": K, "type": kind}
    if quantity == "vol":
        quotes["vol"] = lorvane.implied_vol(price, S, K, T, r, q=q, kind=kind, errors="raise")
    else:
        quotes["price"] = price
    return quotes


@pytest.mark.parametrize("law, q", [(dict(alpha=15.0, beta=-5.0, delta=0.5), 0.0),
                                    (dict(alpha=6.0, beta=-3.5, delta=0.25), 0.02)])
def test_calibration_recovers_the_law_from_every_start(law, q):
    fit = lorvane.calibrate(chain(law, q=q), 100.0, 0.03, q=q)
    assert isinstance(fit, lorvane.CalibrationResult)
    assert len(fit.starts) > 1
    for start in fit.starts:
        for name in ("alpha", "beta", "delta"):
            assert start[name] == pytest.approx(law[name], rel=1e-6), (start["start"], name)
    assert fit.converged and fit.rmse < 1e-9 and fit.iterations > 0
    assert fit.mu == lorvane.martingale_mu(0.03 - q, fit.alpha, fit.beta, fit.delta)
    assert fit.residuals.shape == (90,) and np.all(np.abs(fit.residuals) < 1e-8)
    horizon = fit.law(0.5)
    assert horizon.delta == fit.delta * 0.5 and horizon.mu == fit.mu * 0.5


def test_calibration_reaches_the_optimum_from_far_starts():
    # A nearly normal wide law, and a law at the edge of the domain
    # (alpha barely above |beta + 1|, a tiny delta).
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        fit = lorvane.calibrate(chain(LAW), 100.0, 0.03,
                                starts=[(500.0, 0.0, 50.0), (1.01, -0.9, 0.001)])
    for start in fit.starts:
        assert start["converged"]
        assert (start["alpha"], start["beta"], start["delta"]) == pytest.approx(
            (15.0, -5.0, 0.5), rel=1e-6)


def test_calibration_to_weighted_prices():
    law = dict(alpha=8.0, beta=-2.0, delta=0.3)
    quotes = chain(law, quantity="price")
    quotes["weight"] = np.where(np.arange(90) % 3 == 0, 0.0, 1.0)
    # Quotes with weight 0 do not count, however wrong.
    quotes["price"] = np.where(quotes["weight"] == 0.0, quotes["price"] * 1.05, quotes["price"])
    fit = lorvane.calibrate(quotes, 100.0, 0.03, target="price", starts=[(15.0, -5.0, 0.5)])
    assert (fit.alpha, fit.beta, fit.delta) == pytest.approx((8.0, -2.0, 0.3), rel=1e-6)
    assert fit.rmse < 1e-9 and fit.target == "price"
    assert np.all(np.abs(fit.residuals[1::3]) < 1e-8)
    assert np.all(np.abs(fit.residuals[::3]) > 1e-6)


def test_calibration_of_a_noisy_chain_from_a_data_frame():
    pd = pytest.importorskip("pandas")
    law = dict(alpha=10.0, beta=-3.0, delta=0.4)
    quotes = pd.DataFrame(chain(law))
    quotes["vol"] += np.random.default_rng(4).normal(0.0, 0.002, 90)
    fit = lorvane.calibrate(quotes, 100.0, 0.03)
    assert fit.converged
    assert 0.001 < fit.rmse < 0.003  # about the noise
    assert fit.residuals.std() == pytest.approx(fit.rmse, rel=0.05)
    assert fit.alpha == pytest.approx(10.0, rel=0.3) and fit.beta == pytest.approx(-3.0, rel=0.3)


def test_calibration_names_bad_quotes():
    pd = pytest.importorskip("pandas")
    quotes = pd.DataFrame(chain(LAW, quantity="price"))
    quotes.index = ["q%02d" % i for i in range(90)]
    calls, puts = quotes.index[quotes.type == "call"], quotes.index[quotes.type == "put"]
    quotes.loc[calls[0], "price"] = 150.0         # above the spot
    quotes.loc[puts[0], "price"] = -0.5           # a negative price
    quotes.loc[calls[-1], "price"] = 0.0          # out of the money: no time value
    with pytest.raises(ValueError) as error:
        lorvane.calibrate(quotes, 100.0, 0.03)
    message = str(error.value)
    assert "row %r: call price 150 is at or above the discounted spot" % calls[0] in message
    assert "row %r: put price -0.5 is below its intrinsic value 0" % puts[0] in message
    assert "row %r: call price 0 equals its intrinsic value" % calls[-1] in message

    deep = pd.DataFrame({"T": [1.0, 1.0], "K": [50.0, 100.0], "type": ["call", "call"],
                         "price": [40.0, 10.0]}, index=["itm", "atm"])
    with pytest.raises(ValueError, match=r"row 'itm': call price 40 is below its intrinsic "
                                         r"value 51\.4"):
        lorvane.calibrate(deep, 100.0, 0.03)


@pytest.mark.parametrize("change, expected", [
    (lambda d: d.pop("K"), "need a column 'K'"),
    (lambda d: d.pop("vol"), "'vol' or 'price'"),
    (lambda d: d["type"].__setitem__(4, "straddle"), "row 4: type 'straddle'"),
    (lambda d: d["T"].__setitem__(7, -1.0), "row 7: maturity T = -1.0"),
    (lambda d: d["vol"].__setitem__(2, 0.0), "row 2: vol 0.0 is not positive"),
    (lambda d: d["vol"].__setitem__(3, np.nan), "row 3: neither vol nor price"),
    (lambda d: d.__setitem__("weight", -np.ones(90)), "row 0: weight -1.0"),
    (lambda d: d.__setitem__("K", d["K"][:10]), "column 'K' has shape"),
])
def test_calibration_rejects_malformed_chains(change, expected):
    quotes = {k: np.array(v) for k, v in chain(LAW).items()}
    quotes["type"] = list(quotes["type"])
    change(quotes)
    with pytest.raises(ValueError, match=expected.replace("(", r"\(").replace(")", r"\)")):
        lorvane.calibrate(quotes, 100.0, 0.03)


def test_calibration_warns_of_vertical_spread_arbitrage():
    quotes = chain(LAW, quantity="price")
    calls = np.flatnonzero(quotes["type"] == "call")[:2]
    quotes["price"] = quotes["price"].copy()
    quotes["price"][calls[1]] = quotes["price"][calls[0]] + 0.5
    with pytest.warns(lorvane.QuoteWarning, match="rows %d and %d .*call price rises with the "
                      "strike" % tuple(calls)):
        lorvane.calibrate(quotes, 100.0, 0.03, starts=[(15.0, -5.0, 0.5)], max_evaluations=5)


def test_calibration_refuses_chains_no_law_can_fit():
    quotes = {"T": [1.0, 1.0, 1.0, 1.0], "K": [90.0, 100.0, 110.0, 120.0], "type": ["call"] * 4,
              "vol": [0.22, 0.2, 0.19, 0.185]}
    # Three parameters need three quotes that count.
    two = {k: v[:2] for k, v in quotes.items()}
    with pytest.raises(ValueError, match=r"2 quote\(s\) with a positive weight cannot determine"):
        lorvane.calibrate(two, 100.0, 0.03)
    with pytest.raises(ValueError, match=r"2 quote\(s\) with a positive weight"):
        lorvane.calibrate(dict(quotes, weight=[1.0, 1.0, 0.0, 0.0]), 100.0, 0.03)
    # A rate so large that e^((r - q) T) is no double: no law prices a quote
    # (the fit used to come back "converged" with stand-in errors).
    with pytest.raises(ValueError, match=r"row 0: \(r - q\) T = 10000000000.0 lies beyond"):
        lorvane.calibrate(quotes, 100.0, 1e10)
    # Just inside that range every quote is deep in the money with a vega
    # of 0: no start reaches a law with a volatility error for any quote.
    with pytest.raises(RuntimeError, match=r"gives no error \(price or implied volatility\) for "
                                           r"quote\(s\) 0, 1, 2, 3"):
        lorvane.calibrate(quotes, 100.0, 699.9)


def test_calibration_arguments():
    quotes = chain(LAW)
    with pytest.raises(ValueError, match="target"):
        lorvane.calibrate(quotes, 100.0, 0.03, target="premium")
    with pytest.raises(ValueError, match="start 0"):
        lorvane.calibrate(quotes, 100.0, 0.03, starts=[(1.0, 0.5, 0.1)])
    with pytest.raises(ValueError, match="S must be positive"):
        lorvane.calibrate(quotes, -100.0, 0.03)
    with pytest.raises(TypeError, match="DataFrame or a mapping"):
        lorvane.calibrate([[1.0, 100.0]], 100.0, 0.03)


def test_signatures_show_the_real_parameters():
    def parameters(function):
        return [(p.name, p.kind.name, p.default) for p in
                inspect.signature(function).parameters.values()]

    positional = [(n, "POSITIONAL_OR_KEYWORD", inspect.Parameter.empty)
                  for n in ("S", "K", "T", "r", "alpha", "beta", "delta")]
    assert parameters(lorvane.call) == positional + [
        ("q", "KEYWORD_ONLY", 0.0), ("mu", "KEYWORD_ONLY", None), ("upper", "KEYWORD_ONLY", None)]
    assert parameters(lorvane.put)[-1] == ("lower", "KEYWORD_ONLY", None)
    assert parameters(lorvane.greeks)[-1] == ("kind", "KEYWORD_ONLY", "call")
    assert [p[0] for p in parameters(lorvane.implied_vol)] == [
        "price", "S", "K", "T", "r", "q", "kind", "errors"]
    assert [p[0] for p in parameters(lorvane.calibrate)][:6] == [
        "quotes", "S", "r", "q", "target", "starts"]
    for function in (lorvane.call, lorvane.put, lorvane.greeks, lorvane.implied_vol,
                     lorvane.calibrate):
        doc = inspect.getdoc(function)
        assert "Parameters\n----------" in doc and "Examples\n--------" in doc, function
