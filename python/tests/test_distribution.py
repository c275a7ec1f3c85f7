# SPDX-License-Identifier: BSD-3-Clause
"""lorvane.nig: the frozen law against mpmath at 40 digits (a committed
table, tools/gen/gen_nig_python_reference.py) over the body, far tails,
heavy, narrow and skewed laws; against scipy.stats.norminvgauss where scipy
is accurate; quantiles round-trip; samples with the law's moments; the fit
at the maximum and recovering a known law; errors that say what is wrong.
"""
import csv
import inspect
import math
import os

import numpy as np
import pytest

pytest.importorskip("lorvane._companion")
import lorvane  # noqa: E402

REFERENCE = os.path.join(os.path.dirname(__file__), "data", "nig_distribution_reference.csv")
DAILY = lorvane.nig(55.0, -6.0, 0.011, 0.0016)


def reference_rows():
    with open(REFERENCE, newline="") as f:
        lines = [line for line in f if not line.startswith("#")]
    rows = []
    for r in csv.DictReader(lines):
        law = tuple(float(r[k]) for k in ("alpha", "beta", "delta", "mu"))
        rows.append((r["case"], r["function"], law, float(r["argument"]), float(r["value"])))
    return rows


def rows_of(*functions):
    return [pytest.param(*row, id="%s-%s-%r" % (row[0], row[1], row[3]))
            for row in reference_rows() if row[1] in functions]


# ---- against mpmath ---------------------------------------------------------

@pytest.mark.parametrize("case, function, law, x, expected", rows_of("logpdf"))
def test_logpdf_against_mpmath(case, function, law, x, expected):
    got = lorvane.nig(*law).logpdf(x)
    assert abs(got - expected) <= 1e-14 * max(abs(expected), 1.0), (got, expected)


@pytest.mark.parametrize("case, function, law, x, expected", rows_of("cdf", "sf"))
def test_cdf_and_sf_against_mpmath(case, function, law, x, expected):
    got = getattr(lorvane.nig(*law), function)(x)
    if expected < 1e-290:
        assert 0.0 <= got <= 2e-290
    else:
        # Each tail relative to itself, however small.
        assert abs(got - expected) <= 1e-13 * expected, (got, expected, got / expected - 1)


@pytest.mark.parametrize("case, function, law, p, expected", rows_of("ppf", "isf"))
def test_quantiles_against_mpmath(case, function, law, p, expected):
    law = lorvane.nig(*law)
    got = getattr(law, function)(p)
    # What cdf(ppf(p)) = p within 1e-13 p allows in x, or the spacing of
    # doubles at the quantile.
    allowed = 1e-13 * p / law.pdf(expected) + 4 * math.ulp(expected)
    assert abs(got - expected) <= allowed, (got, expected, allowed)
    if function == "ppf":
        assert law.value_at_risk(p) == -got


@pytest.mark.parametrize("case, function, law, p, expected", rows_of("expected_shortfall"))
def test_expected_shortfall_against_mpmath(case, function, law, p, expected):
    got = lorvane.nig(*law).expected_shortfall(p)
    assert abs(got - expected) <= 1e-12 * abs(expected), (got, expected)


def test_the_reference_covers_the_ranges_users_meet():
    rows = reference_rows()
    cases = {r[0] for r in rows}
    assert {"heavy", "narrow", "skewed", "left-skewed", "daily", "wide-skewed"} <= cases
    tails = [r[4] for r in rows if r[1] in ("cdf", "sf")]
    assert min(tails) < 1e-280 and max(tails) > 0.99
    assert {"ppf", "isf", "expected_shortfall", "logpdf"} <= {r[1] for r in rows}


# ---- against scipy where scipy is accurate -------------------------------

SCIPY_LAWS = [(1.5, 0.3, 1.0, 0.2), (55.0, -6.0, 0.011, 0.0016), (4.0, -3.0, 0.5, 0.1)]


@pytest.mark.parametrize("law", SCIPY_LAWS)
def test_body_against_scipy(law):
    stats = pytest.importorskip("scipy.stats")
    ours = lorvane.nig(*law)
    theirs = stats.norminvgauss(law[0] * law[2], law[1] * law[2], loc=law[3], scale=law[2])
    x = ours.mean() + ours.std() * np.linspace(-5.0, 5.0, 21)
    assert np.allclose(ours.pdf(x), theirs.pdf(x), rtol=1e-12, atol=0)
    assert np.allclose(ours.logpdf(x), theirs.logpdf(x), rtol=1e-12, atol=1e-13)
    # scipy integrates the density numerically: about 1e-8 at best.
    assert np.allclose(ours.cdf(x), theirs.cdf(x), rtol=1e-7, atol=1e-12)
    assert np.allclose(ours.sf(x), theirs.sf(x), rtol=1e-7, atol=1e-12)


@pytest.mark.parametrize("law", SCIPY_LAWS)
def test_moments_against_scipy(law):
    stats = pytest.importorskip("scipy.stats")
    ours = lorvane.nig(*law)
    theirs = stats.norminvgauss(law[0] * law[2], law[1] * law[2], loc=law[3], scale=law[2])
    assert np.allclose(ours.stats("mvsk"), theirs.stats("mvsk"), rtol=1e-12, atol=1e-15)
    assert ours.stats() == ours.stats("mv") == (ours.mean(), ours.var())
    assert ours.std() == math.sqrt(ours.var())
    for order in range(5):
        assert ours.moment(order) == pytest.approx(float(theirs.moment(order)), rel=1e-9)
    # to_scipy gives scipy's law with the mapped parameters.
    assert ours.to_scipy().kwds == {"loc": law[3], "scale": law[2]}
    assert ours.to_scipy().args == (law[0] * law[2], law[1] * law[2])


def test_far_tail_where_scipy_fails():
    # scipy's cdf at x = 1500 for this law is 0.127; the truth is
    # 1 - 6.354e-11 (mpmath).
    law = lorvane.nig(0.1, 0.09, 1.0)
    assert law.sf(1500.0) == pytest.approx(6.354357899116684e-11, rel=1e-13)
    assert law.cdf(1500.0) == pytest.approx(1 - 6.354357899116684e-11, rel=1e-15)


# ---- quantiles -------------------------------------------------------------

@pytest.mark.parametrize("law", [(55.0, -6.0, 0.011, 0.0016), (1.0, 0.0, 1.0, 0.0),
                                 (10.0, 9.99, 0.5, 0.0), (0.001, 0.0005, 1.0, 0.0),
                                 (50.0, 10.0, 1e-6, 0.01)])
def test_quantiles_round_trip_over_the_whole_range(law):
    law = lorvane.nig(*law)
    p = np.concatenate([10.0 ** -np.linspace(290, 1, 59), np.linspace(0.15, 0.5, 8)])
    for quantile, tail in ((law.ppf, law.cdf), (law.isf, law.sf)):
        x = quantile(p)
        assert np.all(np.isfinite(x))
        spacing = 4 * law.pdf(x) * np.spacing(np.abs(x)) / p
        assert np.all(np.abs(tail(x) - p) <= np.maximum(1e-13, spacing) * p)
    assert np.all(np.diff(law.ppf(p)) > 0) and np.all(np.diff(law.isf(p)) < 0)
    assert law.ppf(0.0) == -math.inf and law.ppf(1.0) == math.inf
    assert law.isf(0.0) == math.inf and law.isf(1.0) == -math.inf
    assert np.isnan(law.ppf(-0.1)) and np.isnan(law.isf(1.1)) and np.isnan(law.ppf(math.nan))
    assert law.median() == law.ppf(0.5)
    low, high = law.interval(0.9)
    assert (low, high) == (law.ppf((1 - 0.9) / 2), law.isf((1 - 0.9) / 2))


def test_risk_measures():
    p = np.array([0.05, 0.01, 1e-4])
    var, es = DAILY.value_at_risk(p), DAILY.expected_shortfall(p)
    assert np.array_equal(var, -DAILY.ppf(p))
    assert np.all(es > var) and np.all(np.diff(es) > 0)
    assert np.isnan(DAILY.value_at_risk(0.0)) and np.isnan(DAILY.expected_shortfall(1.0))
    # The sample's shortfall agrees with the law's.
    x = DAILY.rvs(size=400000, random_state=5)
    tail = np.sort(x)[:4000]
    assert -tail.mean() == pytest.approx(es[1], rel=0.02)


# ---- the frozen law ----------------------------------------------------------

def test_methods_are_vectorised():
    law = lorvane.nig(15.0, -5.0, 0.5, 0.1)
    assert type(law.pdf(0.0)) is float and type(law.cdf(0)) is float
    x = np.linspace(-2.0, 2.0, 12).reshape(3, 4)
    assert law.cdf(x).shape == (3, 4)
    assert law.cdf(x)[1, 2] == law.cdf(x[1, 2])
    assert law.pdf([0.0, 1.0]).shape == (2,)
    # Parameters may be arrays too, broadcast against the points.
    laws = lorvane.nig([15.0, 30.0], -5.0, 0.5)
    assert laws.cdf([[0.0], [0.1]]).shape == (2, 2)
    assert laws.cdf(0.1)[1] == lorvane.nig(30.0, -5.0, 0.5).cdf(0.1)


@pytest.mark.parametrize("args, message", [
    ((1.0, 1.0, 1.0), r"alpha must exceed \|beta\|"),
    ((1.0, -2.0, 1.0), r"alpha must exceed \|beta\|"),
    ((1.0, 0.0, 0.0), "delta must be positive"),
    ((1.0, 0.0, -1.0), "delta must be positive"),
    ((math.nan, 0.0, 1.0), "alpha must be finite"),
    ((1.0, 0.0, 1.0, math.inf), "mu must be finite"),
    (([2.0, 1.0], 1.5, 1.0), r"alpha must exceed \|beta\|"),
])
def test_parameters_outside_the_law_are_refused(args, message):
    with pytest.raises(ValueError, match=message):
        lorvane.nig(*args)


def test_samples_have_the_law_s_moments():
    n = 400000
    x = DAILY.rvs(size=n, random_state=np.random.default_rng(11))
    gamma = math.sqrt(55.0 ** 2 - 6.0 ** 2)
    mean = 0.0016 + 0.011 * -6.0 / gamma
    var = 0.011 * 55.0 ** 2 / gamma ** 3
    skew = 3 * -6.0 / (55.0 * math.sqrt(0.011 * gamma))
    kurt = 3 * (1 + 4 * 36.0 / 55.0 ** 2) / (0.011 * gamma)
    assert abs(x.mean() - mean) < 5 * math.sqrt(var / n)
    assert abs(x.var() - var) < 5 * var * math.sqrt((kurt + 2) / n)
    centred = (x - x.mean()) / x.std()
    assert np.mean(centred ** 3) == pytest.approx(skew, abs=0.1)
    assert np.mean(centred ** 4) - 3 == pytest.approx(kurt, rel=0.15)


def test_samples_follow_the_distribution_function():
    stats = pytest.importorskip("scipy.stats")
    for law in (DAILY, lorvane.nig(1.0, 0.9, 0.2, -1.0), lorvane.nig(0.5, 0.0, 2.0)):
        x = law.rvs(size=20000, random_state=3)
        assert stats.kstest(x, law.cdf).pvalue > 1e-3


def test_random_states():
    law = lorvane.nig(2.0, 0.5, 1.0)
    assert np.array_equal(law.rvs(5, random_state=1), law.rvs(5, random_state=1))
    assert law.rvs((2, 3), random_state=np.random.default_rng(2)).shape == (2, 3)
    assert law.rvs(4, random_state=np.random.RandomState(3)).shape == (4,)
    assert type(law.rvs(random_state=4)) is float
    assert lorvane.nig([2.0, 3.0], 0.5, 1.0).rvs(random_state=5).shape == (2,)
    with pytest.raises(TypeError, match="random_state"):
        law.rvs(3, random_state="seed")


def test_signatures_and_documentation():
    assert str(inspect.signature(lorvane.nig)) == "(alpha, beta, delta, mu=0.0)"
    assert str(inspect.signature(lorvane.nig.fit)) == "(data, *, start=None)"
    assert str(inspect.signature(lorvane.nig.rvs)) == "(self, size=None, random_state=None)"
    doc = inspect.getdoc(lorvane.nig)
    assert "norminvgauss" in doc and "a = alpha delta" in doc.replace("``", "")
    for name in ("pdf", "logpdf", "cdf", "sf", "ppf", "isf", "mean", "var", "std", "stats", "rvs",
                 "value_at_risk", "expected_shortfall", "fit"):
        assert inspect.getdoc(getattr(lorvane.nig, name)), name


# ---- the fit ---------------------------------------------------------------

def standard_errors(law, x):
    """Standard errors of (alpha, beta, delta, mu) from the observed
    information: the log-likelihood's Hessian by central differences."""
    theta = np.array(law.args)
    steps = 1e-3 * np.array([law.alpha, law.alpha, law.delta, law.delta])

    def loglik(t):
        return lorvane.nig(*t).loglik(x)

    hessian = np.empty((4, 4))
    for i in range(4):
        for j in range(4):
            e_i, e_j = np.eye(4)[i] * steps[i], np.eye(4)[j] * steps[j]
            hessian[i, j] = (loglik(theta + e_i + e_j) - loglik(theta + e_i - e_j)
                             - loglik(theta - e_i + e_j) + loglik(theta - e_i - e_j)) / (
                                 4 * steps[i] * steps[j])
    return np.sqrt(np.diag(np.linalg.inv(-hessian)))


@pytest.mark.parametrize("truth", [(55.0, -6.0, 0.011, 0.0016), (2.0, 0.8, 1.5, -0.5)])
def test_fit_recovers_a_known_law(truth):
    x = lorvane.nig(*truth).rvs(size=20000, random_state=17)
    law = lorvane.nig.fit(x)
    assert isinstance(law, lorvane.nig)
    assert law.converged and law.relative_gradient < 1e-10 and law.iterations > 0
    assert law.log_likelihood == pytest.approx(law.loglik(x), rel=1e-13)
    assert law.log_likelihood == pytest.approx(float(np.sum(law.logpdf(x))), rel=1e-12)
    se = standard_errors(law, x)
    assert np.all(np.abs(np.array(law.args) - truth) < 5 * se), (law.args, truth, se)
    assert "log_likelihood=" in repr(law)


def test_fit_reaches_the_maximum_from_any_start_and_beats_scipy():
    stats = pytest.importorskip("scipy.stats")
    x = DAILY.rvs(size=2000, random_state=23)
    law = lorvane.nig.fit(x)
    for start in [(20.0, 0.0, 0.005, 0.0), (150.0, -30.0, 0.03, 0.004)]:
        other = lorvane.nig.fit(x, start=start)
        assert other.log_likelihood == pytest.approx(law.log_likelihood, rel=1e-12)
        assert np.allclose(other.args, law.args, rtol=1e-6)
    a, b, loc, scale = stats.norminvgauss.fit(x)
    theirs = lorvane.nig(a / scale, b / scale, scale, loc).loglik(x)
    assert law.log_likelihood >= theirs - 1e-9 * abs(theirs)
    # Nearby laws are all lower: the fit is at the maximum.
    for k in range(4):
        for factor in (1 - 1e-4, 1 + 1e-4):
            moved = list(law.args)
            moved[k] = moved[k] * factor if moved[k] != 0 else 1e-8
            assert lorvane.nig(*moved).loglik(x) <= law.log_likelihood


@pytest.mark.parametrize("data, message", [
    ([0.01, -0.02, 0.03], "fewer than 4"),
    ([[0.01, 0.02], [0.03, 0.04]], "one-dimensional"),
    ([0.01, np.nan, 0.02, 0.03, -0.01], "1 non-finite value.*nan at index 1"),
    ([0.01, 0.02, np.inf, 0.03, -np.inf], "2 non-finite value.*inf at index 2, -inf at index 4"),
    ([0.5] * 10, "equal"),
])
def test_fit_refuses_samples_it_cannot_fit(data, message):
    with pytest.raises(ValueError, match=message):
        lorvane.nig.fit(data)


def test_fit_refuses_a_start_outside_the_law():
    x = DAILY.rvs(size=100, random_state=1)
    with pytest.raises(ValueError, match=r"alpha must exceed \|beta\|"):
        lorvane.nig.fit(x, start=(1.0, 2.0, 0.01, 0.0))
    with pytest.raises(ValueError, match="start must be"):
        lorvane.nig.fit(x, start=(1.0, 0.0, 0.01))


def test_fit_takes_lists_and_pandas_series():
    pd = pytest.importorskip("pandas")
    x = DAILY.rvs(size=500, random_state=2)
    from_series = lorvane.nig.fit(pd.Series(x, index=np.arange(500) * 3))
    assert from_series.args == lorvane.nig.fit(list(x)).args
