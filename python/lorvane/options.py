# SPDX-License-Identifier: BSD-3-Clause
"""European options under the NIG law: calls and puts with a dividend yield,
Greeks and parameter sensitivities, Black-Scholes implied volatility, and
calibration of the law to a chain of quotes.

Units: the law's parameters (alpha, beta, delta, mu) are per year, rates r
and dividend yields q per year and continuously compounded, maturities T in
years, volatilities fractions per square-root year (0.2 is 20 %). The
log-return ln(S_T / S) over T follows NIG(alpha, beta, delta T, mu T).

Every function is vectorised: array arguments broadcast against each other
as in NumPy, scalars in give a Python float out. The numbers are the
companion library's (lorvane_options.h), element by element.
"""

import math
import numbers
import warnings
from collections.abc import Mapping
from dataclasses import dataclass, field

import numpy as np

from . import _companion
from ._results import plain as _plain

__all__ = ["call", "put", "greeks", "implied_vol", "calibrate", "CalibrationResult",
           "QuoteWarning", "TAIL_MASS"]

# The tail mass at which worked-out limits of integration are placed
# (LORVANE_OPTIONS_TAIL_MASS).
TAIL_MASS = 1e-12

_KIND_CODES = {"call": 0, "c": 0, "put": 1, "p": 1}
_KIND_NAMES = ("call", "put")
_GREEK_NAMES = ("price", "delta", "gamma", "theta", "rho", "d_alpha", "d_beta", "d_delta")

# lorvane_options.h status codes.
_OK, _BAD_INPUT, _BELOW_INTRINSIC, _ABOVE_MAXIMUM = 0, 1, 2, 3
# LORVANE_OPTIONS_MAX_LOCATION of lorvane_options.h: the largest |mu T| the
# library prices at (e^(mu T) must be a finite double).
_MAX_LOCATION = 700.0


class QuoteWarning(UserWarning):
    """A quote has no implied volatility (its price lies outside the
    no-arbitrage bounds, or an argument is outside its domain)."""


def _kind_codes(kind):
    """0 for a call, 1 for a put, from "call"/"put" (any case; "c"/"p"), a
    scalar or an array of them."""
    if isinstance(kind, str):
        code = _KIND_CODES.get(kind.strip().lower())
        if code is None:
            raise ValueError("kind must be 'call' or 'put', not %r" % kind)
        return code
    names = np.asarray(kind, dtype=object)
    codes = np.empty(names.shape, dtype=np.int64)
    for index, name in np.ndenumerate(names):
        code = _KIND_CODES.get(str(name).strip().lower()) if isinstance(name, str) else None
        if code is None:
            raise ValueError("kind must be 'call' or 'put'; element %s is %r"
                             % (index if names.ndim != 1 else index[0], name))
        codes[index] = code
    return codes


def _unique_rows(function, *columns):
    """function(*columns) evaluated once per distinct row of the broadcast
    columns (compared bit for bit) and spread back: the limits of
    integration cost tens of microseconds each, and a chain has few
    distinct laws and maturities."""
    columns = np.broadcast_arrays(*[np.asarray(c, dtype=np.float64) for c in columns])
    shape = columns[0].shape
    if columns[0].size <= 1:
        return function(*columns)
    table = np.stack([c.ravel() for c in columns], axis=1)
    rows, inverse = np.unique(table.view(np.uint64), axis=0, return_inverse=True)
    values = function(*rows.view(np.float64).T)
    return values[inverse.ravel()].reshape(shape)


def _drift(r, q, alpha, beta, delta, mu):
    """The drift as given, or the martingale drift for r - q (exactly what
    the C functions work out for a NaN mu)."""
    if mu is None:
        return _companion.martingale_mu(np.subtract(r, q), alpha, beta, delta)
    return np.asarray(mu, dtype=np.float64)


def _limit(codes, alpha, beta, delta, mu, T, upper, lower):
    """The limit of integration per element: upper for calls, lower for
    puts, given or worked out at TAIL_MASS (the same doubles as the C
    functions work out for a NaN limit)."""
    codes = np.asarray(codes)

    def worked_out(function):
        return _unique_rows(lambda a, b, d, m, t: function(a, b, d, m, t, TAIL_MASS),
                            alpha, beta, delta, mu, T)

    has_calls, has_puts = bool(np.any(codes == 0)), bool(np.any(codes == 1))
    up = (np.asarray(upper, dtype=np.float64) if upper is not None
          else worked_out(_companion.safe_upper) if has_calls else np.nan)
    low = (np.asarray(lower, dtype=np.float64) if lower is not None
           else worked_out(_companion.safe_lower) if has_puts else np.nan)
    return np.where(codes == 0, up, low)


def call(S, K, T, r, alpha, beta, delta, *, q=0.0, mu=None, upper=None):
    """European call price under the NIG law.

    ``S e^(-qT) P1 - K e^(-rT) P2``, with P2 the mass of the horizon law
    NIG(alpha, beta, delta T, mu T) and P1 that of its tilted law
    (beta + 1), both over [ln(K/S), upper].

    Parameters
    ----------
    S, K : array_like
        Spot and strike, positive, in the same currency unit.
    T : array_like
        Maturity in years, positive.
    r : array_like
        Risk-free rate per year, continuously compounded.
    alpha, beta, delta : array_like
        The law per year: alpha > abs(beta), alpha > abs(beta + 1) (the
        tilted law must exist), delta > 0.
    q : array_like, optional
        Continuous dividend yield per year (default 0).
    mu : array_like, optional
        Drift per year. By default the martingale drift for r - q,
        ``r - q - delta (sqrt(alpha^2 - beta^2) - sqrt(alpha^2 - (beta+1)^2))``,
        which makes the price risk-neutral.
    upper : array_like, optional
        Upper limit of integration (a log-return). By default the limit
        beyond which both laws leave at most ``TAIL_MASS`` (1e-12).

    Returns
    -------
    float or ndarray
        The price, in the unit of S; NaN where an argument is outside its
        domain. With q = 0 and mu, upper given, exactly
        ``lorvane.NIG_Call_BS_style(S, K, T, r, alpha, beta, delta, mu, upper)``.

    Examples
    --------
    >>> import lorvane
    >>> round(lorvane.call(100.0, 100.0, 1.0, 0.03, 15.0, -5.0, 0.5), 6)
    9.189797
    >>> lorvane.call(100.0, [90.0, 110.0], 0.5, 0.03, 15.0, -5.0, 0.5, q=0.01).shape
    (2,)
    """
    mu = _drift(r, q, alpha, beta, delta, mu)
    limit = _limit(0, alpha, beta, delta, mu, T, upper, None)
    return _plain(_companion.nig_call(S, K, T, r, q, alpha, beta, delta, mu, limit))


def put(S, K, T, r, alpha, beta, delta, *, q=0.0, mu=None, lower=None):
    """European put price under the NIG law.

    ``K e^(-rT) P2 - S e^(-qT) P1``, the masses of the horizon law and its
    tilted law over [lower, ln(K/S)]. Put-call parity holds to the tail
    mass cut at the limits: with both limits worked out,
    ``|call - put - (S e^(-qT) - K e^(-rT))| <= 2e-12 max(S e^(-qT), K e^(-rT))``
    plus about 1e-13 of the larger term.

    Parameters
    ----------
    S, K, T, r, alpha, beta, delta, q, mu : array_like
        As for :func:`call`.
    lower : array_like, optional
        Lower limit of integration (a log-return). By default the limit
        below which both laws leave at most ``TAIL_MASS`` (1e-12).

    Returns
    -------
    float or ndarray
        The price, in the unit of S; NaN where an argument is outside its
        domain.

    Examples
    --------
    >>> import lorvane
    >>> round(lorvane.put(100.0, 100.0, 1.0, 0.03, 15.0, -5.0, 0.5), 6)
    6.234351
    """
    mu = _drift(r, q, alpha, beta, delta, mu)
    limit = _limit(1, alpha, beta, delta, mu, T, None, lower)
    return _plain(_companion.nig_put(S, K, T, r, q, alpha, beta, delta, mu, limit))


def greeks(S, K, T, r, alpha, beta, delta, *, q=0.0, mu=None, upper=None, lower=None,
           kind="call"):
    """Greeks and parameter sensitivities of a call or put under the NIG law.

    Exact derivatives of the price of :func:`call` / :func:`put` (no finite
    differences): delta and gamma from the masses and the densities at
    ln(K/S), the others from the differentiated integrand in the same walk
    of the quadrature rule. The limits of integration are held fixed. A
    given mu is held fixed; a worked-out mu (the default) follows r, q and
    the law through the martingale condition, so rho includes dmu/dr = 1
    and d_alpha, d_beta, d_delta include the drift's motion (what a
    calibration under the martingale condition needs).

    Parameters
    ----------
    S, K, T, r, alpha, beta, delta, q, mu : array_like
        As for :func:`call`.
    upper, lower : array_like, optional
        The limit of integration of calls (upper) and of puts (lower); by
        default worked out at ``TAIL_MASS``.
    kind : str or array_like of str, optional
        "call" (default) or "put", per element.

    Returns
    -------
    dict of float or ndarray
        ``price``; ``delta`` dV/dS; ``gamma`` d2V/dS2; ``theta`` -dV/dT per
        year (divide by 365 for a calendar day); ``rho`` dV/dr per unit of
        rate (divide by 100 for one percentage point); ``d_alpha``,
        ``d_beta``, ``d_delta`` dV/dalpha, dV/dbeta, dV/ddelta. NaN where
        an argument is outside its domain.

    Examples
    --------
    >>> import lorvane
    >>> g = lorvane.greeks(100.0, 100.0, 1.0, 0.03, 15.0, -5.0, 0.5)
    >>> round(g["delta"], 6), round(g["gamma"], 6)
    (0.621614, 0.020055)
    """
    codes = _kind_codes(kind)
    if isinstance(codes, int):
        if codes == 0 and lower is not None:
            raise TypeError("greeks: lower= is the limit of a put; a call takes upper=")
        if codes == 1 and upper is not None:
            raise TypeError("greeks: upper= is the limit of a call; a put takes lower=")
    drift = _drift(r, q, alpha, beta, delta, mu)
    limit = _limit(codes, alpha, beta, delta, drift, T, upper, lower)
    # A NaN mu makes the C functions take the drift's motion into account.
    c_mu = np.nan if mu is None else drift
    values = _companion.nig_greeks(S, K, T, r, q, alpha, beta, delta, c_mu, limit, codes)
    return {name: _plain(value) for name, value in zip(_GREEK_NAMES, values)}


def _quote_name(index, labels):
    if labels is not None:
        return "row %r" % (labels[index[0]] if len(index) == 1 else index,)
    if len(index) == 0:
        return "the quote"
    return "quote %s" % (index[0] if len(index) == 1 else index,)


def _bound_reason(status, price, S, K, T, r, q, code):
    """Why a quote has no implied volatility, with the bound it breaks."""
    kind = _KIND_NAMES[code] if code in (0, 1) else "option"
    if status == _BELOW_INTRINSIC:
        forward = S * math.exp(-q * T) - K * math.exp(-r * T)
        intrinsic = max(forward if code == 0 else -forward, 0.0)
        return ("%s price %.10g is below its intrinsic value %.10g (no-arbitrage lower bound)"
                % (kind, price, intrinsic))
    if status == _ABOVE_MAXIMUM:
        bound, what = ((S * math.exp(-q * T), "the discounted spot S e^(-qT)") if code == 0
                       else (K * math.exp(-r * T), "the discounted strike K e^(-rT)"))
        return ("%s price %.10g is at or above %s = %.10g (no-arbitrage upper bound)"
                % (kind, price, what, bound))
    problems = []
    for name, value, positive in (("price", price, False), ("S", S, True), ("K", K, True),
                                  ("T", T, True), ("r", r, False), ("q", q, False)):
        if not math.isfinite(value) or (positive and value <= 0) or (name == "price" and value < 0):
            problems.append("%s = %r" % (name, value))
    if code not in (0, 1):
        problems.append("kind code %r" % code)
    return "outside the domain (%s)" % (", ".join(problems) or "an argument")


def _describe_bad_quotes(status, arrays, codes, labels, limit=10):
    bad = np.argwhere(status != _OK)
    lines = []
    for index in bad[:limit]:
        index = tuple(int(i) for i in index)
        price, S, K, T, r, q = (float(a[index]) for a in arrays)
        lines.append("%s: %s" % (_quote_name(index, labels), _bound_reason(
            int(status[index]), price, S, K, T, r, q, int(codes[index]))))
    if len(bad) > limit:
        lines.append("... and %d more" % (len(bad) - limit))
    return lines


def implied_vol(price, S, K, T, r, *, q=0.0, kind="call", errors="warn"):
    """Black-Scholes implied volatility of a call or put price.

    Jaeckel's method ("Let's be rational", 2015): within 4 ulp of the exact
    implied volatility of the given double price wherever the price
    carries the information (|ln(F/K)| up to 10 standard deviations,
    volatilities 0.1 % to 500 %, maturities from one day).

    Parameters
    ----------
    price : array_like
        Option price, in the unit of S.
    S, K : array_like
        Spot and strike, positive.
    T : array_like
        Maturity in years, positive.
    r : array_like
        Rate per year, continuously compounded.
    q : array_like, optional
        Dividend yield per year (default 0).
    kind : str or array_like of str, optional
        "call" (default) or "put", per element.
    errors : {"warn", "raise", "ignore"}, optional
        What to do with a quote outside the no-arbitrage bounds (below the
        intrinsic value max(+-(S e^(-qT) - K e^(-rT)), 0), or at or above
        S e^(-qT) for a call, K e^(-rT) for a put) or with an argument
        outside its domain: its volatility is NaN in every case; "warn"
        (default) also issues a :class:`QuoteWarning` naming each such
        quote (its index) and why, "raise" raises ValueError instead.

    Returns
    -------
    float or ndarray
        The volatility, a fraction per square-root year; 0 for a price at
        its intrinsic value.

    Examples
    --------
    >>> import lorvane
    >>> p = lorvane.call(100.0, 100.0, 1.0, 0.03, 15.0, -5.0, 0.5)
    >>> round(lorvane.implied_vol(p, 100.0, 100.0, 1.0, 0.03), 6)
    0.194216
    """
    if errors not in ("warn", "raise", "ignore"):
        raise ValueError("errors must be 'warn', 'raise' or 'ignore', not %r" % (errors,))
    codes = _kind_codes(kind)
    vol = _companion.bs_implied_vol(price, S, K, T, r, q, codes)
    if errors != "ignore" and np.any(np.isnan(vol)):
        status = _companion.bs_implied_vol_status(price, S, K, T, r, q, codes)
        arrays = np.broadcast_arrays(*[np.asarray(a, dtype=np.float64)
                                       for a in (price, S, K, T, r, q)], np.asarray(codes))
        status = np.broadcast_to(status, arrays[0].shape)
        if np.any(status != _OK):
            lines = _describe_bad_quotes(status, arrays[:6], arrays[6], None)
            message = "no implied volatility for %d quote(s):\n  %s" % (
                np.count_nonzero(status != _OK), "\n  ".join(lines))
            if errors == "raise":
                raise ValueError(message)
            warnings.warn(message, QuoteWarning, stacklevel=2)
    return _plain(vol)


# ---------------------------------------------------------------------------
# Calibration


@dataclass
class CalibrationResult:
    """The law fitted to a chain of quotes by :func:`calibrate`.

    Attributes
    ----------
    alpha, beta, delta : float
        The fitted law, per year.
    mu : float
        Its martingale drift for r - q, per year.
    rmse : float
        ``sqrt(sum w e^2 / sum w)`` of the errors e: in volatility (a
        fraction: 0.01 is one volatility point) for target "vol", in the
        unit of S for target "price".
    residuals : ndarray
        The error per quote, model minus quote (unweighted), in the order
        of the quotes.
    iterations : int
        Jacobian evaluations (iterations) of the start that gave the fit.
    converged : bool
        Whether that start met the solver's tolerances.
    target : str
        "vol" or "price".
    labels : list
        The quotes' row labels (a DataFrame's index, else 0..n-1).
    best_start : int
        Index of the start that gave the fit, in ``starts``.
    starts : list of dict
        Every start: its (alpha, beta, delta), the law it reached, its rmse,
        iterations and convergence.
    message : str
        The solver's message for the best start.
    """

    alpha: float
    beta: float
    delta: float
    mu: float
    rmse: float
    residuals: np.ndarray
    iterations: int
    converged: bool
    target: str
    labels: list = field(repr=False)
    best_start: int = 0
    starts: list = field(default_factory=list, repr=False)
    message: str = ""

    def law(self, T=1.0):
        """The law of the log-return over T years,
        ``lorvane.nig(alpha, beta, delta T, mu T)``."""
        from .distribution import nig
        return nig(self.alpha, self.beta, self.delta * T, self.mu * T)


def _column(quotes, name):
    if hasattr(quotes, "columns"):
        return quotes[name].to_numpy() if name in quotes.columns else None
    return quotes[name] if name in quotes else None


def _read_quotes(quotes):
    """The columns of a DataFrame or a mapping of arrays, and the rows'
    labels."""
    if hasattr(quotes, "columns") and hasattr(quotes, "index"):
        labels = list(quotes.index)
    elif isinstance(quotes, Mapping):
        labels = None
    else:
        raise TypeError("quotes must be a pandas DataFrame or a mapping of arrays, not %s"
                        % type(quotes).__name__)
    columns = {}
    for name in ("T", "K", "type", "vol", "price", "weight"):
        value = _column(quotes, name)
        if value is not None:
            columns[name] = np.asarray(value)
    for name in ("T", "K", "type"):
        if name not in columns:
            raise ValueError("quotes need a column %r (have %s)"
                             % (name, ", ".join(map(repr, list(_keys(quotes))))))
    if "vol" not in columns and "price" not in columns:
        raise ValueError("quotes need a column 'vol' or 'price'")
    n = len(columns["T"])
    for name, value in columns.items():
        if value.ndim != 1 or len(value) != n:
            raise ValueError("quotes column %r has shape %s; every column needs %d values"
                             % (name, value.shape, n))
    if n == 0:
        raise ValueError("quotes are empty")
    if labels is None:
        labels = list(range(n))
    return columns, labels, n


def _keys(quotes):
    return quotes.columns if hasattr(quotes, "columns") else quotes.keys()


def _as_float(values, name, labels, problems):
    try:
        return np.asarray(values, dtype=np.float64)
    except (TypeError, ValueError):
        out = np.full(len(values), np.nan)
        for i, v in enumerate(values):
            try:
                out[i] = float(v)
            except (TypeError, ValueError):
                problems.append("row %r: %s %r is not a number" % (labels[i], name, v))
        return out


class _Chain:
    """A validated chain: targets in the calibrated quantity, with the
    problems found named by row."""

    def __init__(self, quotes, S, r, q, target):
        columns, labels, n = _read_quotes(quotes)
        self.labels, self.n = labels, n
        problems = []
        self.T = _as_float(columns["T"], "T", labels, problems)
        self.K = _as_float(columns["K"], "K", labels, problems)
        codes = np.empty(n, dtype=np.int64)
        for i, name in enumerate(columns["type"]):
            code = _KIND_CODES.get(name.strip().lower()) if isinstance(name, str) else None
            if code is None:
                problems.append("row %r: type %r is neither 'call' nor 'put'" % (labels[i], name))
                code = -1
            codes[i] = code
        self.codes = codes
        vol = (_as_float(columns["vol"], "vol", labels, problems) if "vol" in columns
               else np.full(n, np.nan))
        price = (_as_float(columns["price"], "price", labels, problems) if "price" in columns
                 else np.full(n, np.nan))
        weight = (_as_float(columns["weight"], "weight", labels, problems) if "weight" in columns
                  else np.ones(n))
        weight = np.where(np.isnan(weight), 1.0, weight)
        for i in range(n):
            where = "row %r" % (labels[i],)
            if not (self.T[i] > 0 and math.isfinite(self.T[i])):
                problems.append("%s: maturity T = %r is not positive and finite"
                                % (where, self.T[i]))
            if not (self.K[i] > 0 and math.isfinite(self.K[i])):
                problems.append("%s: strike K = %r is not positive and finite" % (where, self.K[i]))
            elif abs((r - q) * self.T[i]) > _MAX_LOCATION:
                problems.append("%s: (r - q) T = %r lies beyond +-%g: e^((r - q) T) is no finite "
                                "double, and no law prices this quote"
                                % (where, (r - q) * self.T[i], _MAX_LOCATION))
            if not (weight[i] >= 0 and math.isfinite(weight[i])):
                problems.append("%s: weight %r is not a finite number >= 0" % (where, weight[i]))
            if not math.isnan(vol[i]):
                if not (vol[i] > 0 and math.isfinite(vol[i])):
                    problems.append("%s: vol %r is not positive and finite" % (where, vol[i]))
            elif math.isnan(price[i]):
                problems.append("%s: neither vol nor price is given" % where)
        if problems:
            raise ValueError(_problem_message(problems))

        # Quotes given as prices: within the no-arbitrage bounds, and (for
        # the volatility target) above the intrinsic value.
        from_price = np.isnan(vol)
        status = np.where(from_price,
                          _companion.bs_implied_vol_status(price, S, self.K, self.T, r, q, codes),
                          _OK)
        implied = np.where(from_price,
                           _companion.bs_implied_vol(price, S, self.K, self.T, r, q, codes), vol)
        for i in np.flatnonzero(status != _OK):
            problems.append("row %r: %s" % (labels[i], _bound_reason(
                int(status[i]), float(price[i]), S, float(self.K[i]), float(self.T[i]), r, q,
                int(codes[i]))))
        if target == "vol":
            for i in np.flatnonzero((status == _OK) & (implied == 0)):
                problems.append("row %r: %s price %.10g equals its intrinsic value (implied "
                                "volatility 0: no time value to fit)"
                                % (labels[i], _KIND_NAMES[codes[i]], price[i]))
        if problems:
            raise ValueError(_problem_message(problems))
        self.vol = implied
        self.price = np.where(from_price, price,
                              _companion.bs_price(S, self.K, self.T, r, q, vol, codes))
        self.weight = weight
        if not np.any(weight > 0):
            raise ValueError("every quote has weight 0")
        if np.count_nonzero(weight > 0) < 3:
            raise ValueError("%d quote(s) with a positive weight cannot determine the law's three "
                             "parameters (alpha, beta, delta): give at least 3"
                             % np.count_nonzero(weight > 0))
        self._check_strike_arbitrage()

    def _check_strike_arbitrage(self):
        """Warns of pairs of quotes of one maturity and kind whose prices
        break the vertical-spread bounds: a call's price falls as the strike
        rises, a put's rises, and by no more than the discounted strike
        difference."""
        lines = []
        for T in np.unique(self.T):
            for code in (0, 1):
                rows = np.flatnonzero((self.T == T) & (self.codes == code))
                rows = rows[np.argsort(self.K[rows], kind="stable")]
                for a, b in zip(rows[:-1], rows[1:]):
                    if self.K[a] == self.K[b]:
                        continue
                    rise = self.price[b] - self.price[a]
                    if code == 0 and rise > 0:
                        why = "the call price rises with the strike"
                    elif code == 1 and rise < 0:
                        why = "the put price falls as the strike rises"
                    else:
                        continue
                    lines.append("rows %r and %r (T = %g, %s strikes %g and %g): %s "
                                 "(vertical spread arbitrage)" % (
                                     self.labels[a], self.labels[b], T, _KIND_NAMES[code],
                                     self.K[a], self.K[b], why))
        if lines:
            warnings.warn("quotes that admit arbitrage:\n  " + "\n  ".join(lines[:10]) +
                          ("\n  ... and %d more" % (len(lines) - 10) if len(lines) > 10 else ""),
                          QuoteWarning, stacklevel=4)


def _problem_message(problems, limit=10):
    shown = problems[:limit]
    more = ["... and %d more" % (len(problems) - limit)] if len(problems) > limit else []
    return "bad quotes:\n  " + "\n  ".join(shown + more)


def _law_from(x):
    """(alpha, beta, delta) from the unconstrained parameters and the
    derivatives d(alpha, beta, delta)/d(a, b, c): alpha = 1/2 + e^a,
    beta = e^a tanh(b) - 1/2, delta = e^c keep alpha > |beta|,
    alpha > |beta + 1|, delta > 0 for every real (a, b, c)."""
    a, b, c = x
    ea, t = math.exp(a), math.tanh(b)
    alpha, beta, delta = 0.5 + ea, ea * t - 0.5, math.exp(c)
    jacobian = np.array([[ea, 0.0, 0.0],
                         [ea * t, ea * (1.0 - t * t), 0.0],
                         [0.0, 0.0, delta]])
    return (alpha, beta, delta), jacobian


def _unconstrained(alpha, beta, delta):
    ea = alpha - 0.5
    return np.array([math.log(ea), math.atanh((beta + 0.5) / ea), math.log(delta)])


def _default_starts(chain):
    """Laws of several tail weights and skews, each scaled so that its
    variance per year matches the chain's median squared volatility."""
    sigma = float(np.median(chain.vol))
    starts = []
    for alpha, beta in ((15.0, -5.0), (5.0, -2.0), (40.0, -10.0), (8.0, 0.0)):
        gamma = math.sqrt(alpha * alpha - beta * beta)
        starts.append((alpha, beta, sigma * sigma * gamma ** 3 / (alpha * alpha)))
    return starts


class _Model:
    """The residuals and their analytic Jacobian for one chain, with the
    last evaluation kept (the solver asks for both at the same point)."""

    def __init__(self, chain, S, r, q, target):
        self.chain, self.S, self.r, self.q, self.target = chain, S, r, q, target
        self.sqrt_weight = np.sqrt(chain.weight)
        self.maturities, self.maturity_index = np.unique(chain.T, return_inverse=True)
        self._key, self._value = None, None

    def evaluate(self, x):
        key = np.asarray(x, dtype=np.float64).tobytes()
        if key == self._key:
            return self._value
        chain, S, r, q = self.chain, self.S, self.r, self.q
        (alpha, beta, delta), dlaw = _law_from(x)
        mu = float(_companion.martingale_mu(r - q, alpha, beta, delta))
        upper = _companion.safe_upper(alpha, beta, delta, mu, self.maturities, TAIL_MASS)
        lower = _companion.safe_lower(alpha, beta, delta, mu, self.maturities, TAIL_MASS)
        limit = np.where(chain.codes == 0, upper[self.maturity_index], lower[self.maturity_index])
        g = _companion.nig_greeks(S, chain.K, chain.T, r, q, alpha, beta, delta, np.nan, limit,
                                  chain.codes)
        price = g[0]
        dprice = np.stack(g[5:8], axis=1) @ dlaw  # d price / d(a, b, c)
        if self.target == "price":
            error, derror = price - chain.price, dprice
        else:
            vol = _companion.bs_implied_vol(price, S, chain.K, chain.T, r, q, chain.codes)
            # Where the model's price has no implied volatility (a law so
            # far off that its price leaves the bounds), the price error
            # over the quote's vega stands in for the volatility error.
            ok = np.isfinite(vol) & (vol > 0)
            vega = _companion.bs_vega(S, chain.K, chain.T, r, q, np.where(ok, vol, chain.vol))
            # A vega of 0 (no time value left to carry the volatility) makes
            # the quote's error no number: it is marked bad below.
            with np.errstate(divide="ignore", invalid="ignore"):
                error = np.where(ok, vol - chain.vol, (price - chain.price) / vega)
                derror = dprice / vega[:, None]
        # A law the solver tries far out may give no number for a quote: a
        # large error and no slope, so that the step is rejected.
        bad = ~np.isfinite(error) | ~np.all(np.isfinite(derror), axis=1)
        if np.any(bad):
            penalty = 10.0 if self.target == "vol" else 10.0 * S
            error = np.where(bad, penalty, error)
            derror = np.where(bad[:, None], 0.0, derror)
        self._key = key
        self._value = (error, derror, (alpha, beta, delta, mu), bad)
        return self._value

    def residuals(self, x):
        return self.sqrt_weight * self.evaluate(x)[0]

    def jacobian(self, x):
        return self.sqrt_weight[:, None] * self.evaluate(x)[1]


def calibrate(quotes, S, r, *, q=0.0, target="vol", starts=None, max_evaluations=200):
    """Fit the NIG law (alpha, beta, delta) to a chain of option quotes.

    The drift mu follows the martingale condition for r - q. The solver is
    :func:`scipy.optimize.least_squares` (Levenberg-Marquardt) fed the
    analytic Jacobian of the library's parameter sensitivities (scaled by
    the Black-Scholes vega for volatility errors), run from several
    starting points; the best fit is returned. The domain
    alpha > abs(beta), alpha > abs(beta + 1), delta > 0 is kept by the
    parametrisation alpha = 1/2 + e^a, beta = e^a tanh(b) - 1/2,
    delta = e^c.

    Parameters
    ----------
    quotes : pandas.DataFrame or mapping of array_like
        One row per quote, with columns ``T`` (maturity in years), ``K``
        (strike), ``type`` ("call" or "put"), ``vol`` (Black-Scholes
        implied volatility, a fraction) or ``price`` (both may be given:
        a row with a vol uses it, a row whose vol is NaN its price), and
        optionally ``weight`` (of the squared error, >= 0; NaN means 1).
    S : float
        Spot.
    r : float
        Rate per year, continuously compounded.
    q : float, optional
        Dividend yield per year (default 0).
    target : {"vol", "price"}, optional
        Minimise squared implied-volatility errors (default) or squared
        price errors.
    starts : sequence of (alpha, beta, delta), optional
        Starting laws; by default four laws of different tail weights and
        skews, scaled to the chain's median volatility.
    max_evaluations : int, optional
        Evaluations of the residuals per start (default 200); a start that
        reaches it is reported as not converged.

    Returns
    -------
    CalibrationResult
        alpha, beta, delta, mu (per year), rmse, residuals (one per quote,
        model minus quote), iterations, converged, and every start's
        outcome.

    Raises
    ------
    ValueError
        For a quote that is invalid or breaks the no-arbitrage bounds
        (price below its intrinsic value, or at or above S e^(-qT) for a
        call, K e^(-rT) for a put): the message names each such row (its
        DataFrame index label, else its position) and why; for a quote
        whose |(r - q) T| exceeds 700 (no law prices it); and for fewer
        than three quotes of positive weight. Pairs of quotes whose prices
        break the vertical-spread bounds draw a :class:`QuoteWarning`
        naming them.
    RuntimeError
        When no start reaches a law that gives every quote an error (each
        start's message says which quotes had none).

    Examples
    --------
    >>> import numpy as np, lorvane
    >>> K = np.array([80.0, 90.0, 100.0, 110.0, 120.0])
    >>> chain = {"T": np.repeat([0.25, 1.0], 5), "K": np.tile(K, 2), "type": ["call"] * 10}
    >>> chain["price"] = lorvane.call(100.0, chain["K"], chain["T"], 0.03, 15.0, -5.0, 0.5)
    >>> fit = lorvane.calibrate(chain, 100.0, 0.03)
    >>> round(fit.alpha, 4), round(fit.beta, 4), round(fit.delta, 4)
    (15.0, -5.0, 0.5)
    """
    from scipy.optimize import least_squares

    if target not in ("vol", "price"):
        raise ValueError("target must be 'vol' or 'price', not %r" % (target,))
    for name, value in (("S", S), ("r", r), ("q", q)):
        if not isinstance(value, numbers.Real) or not math.isfinite(value):
            raise ValueError("%s must be a finite number, not %r" % (name, value))
    S, r, q = float(S), float(r), float(q)
    if not S > 0:
        raise ValueError("S must be positive, not %r" % S)
    chain = _Chain(quotes, S, r, q, target)
    if starts is None:
        starts = _default_starts(chain)
    starts = [tuple(float(v) for v in start) for start in starts]
    for i, (alpha, beta, delta) in enumerate(starts):
        if not (alpha > abs(beta) and alpha > abs(beta + 1.0) and delta > 0
                and all(map(math.isfinite, (alpha, beta, delta)))):
            raise ValueError("start %d (alpha=%r, beta=%r, delta=%r) is outside the domain "
                             "alpha > |beta|, alpha > |beta + 1|, delta > 0"
                             % (i, alpha, beta, delta))
    if not starts:
        raise ValueError("starts is empty")

    model = _Model(chain, S, r, q, target)
    outcomes, best = [], None
    for i, start in enumerate(starts):
        try:
            solution = least_squares(model.residuals, _unconstrained(*start), jac=model.jacobian,
                                     method="lm", xtol=1e-13, ftol=1e-13, gtol=1e-13,
                                     max_nfev=max_evaluations)
        except (ValueError, np.linalg.LinAlgError) as error:
            outcomes.append({"start": start, "converged": False, "message": str(error)})
            continue
        error, _, (alpha, beta, delta, mu), bad = model.evaluate(solution.x)
        # A quote the reached law gives no number for carries a stand-in
        # error, not a residual: the fit does not count as converged, and
        # its residual is NaN.
        residuals = np.where(bad, np.nan, error)
        weighted = float(np.sum(chain.weight * error ** 2)) if not np.any(bad) else math.inf
        message = solution.message
        if np.any(bad):
            message = ("the law reached gives no error (price or implied volatility) for "
                       "quote(s) %s"
                       % ", ".join(repr(chain.labels[i]) for i in np.flatnonzero(bad)))
        outcome = {"start": start, "alpha": alpha, "beta": beta, "delta": delta, "mu": mu,
                   "rmse": math.sqrt(weighted / float(np.sum(chain.weight))),
                   "iterations": int(solution.njev or 0),
                   "converged": bool(solution.status > 0) and not np.any(bad),
                   "message": message, "residuals": residuals}
        outcomes.append(outcome)
        if np.isfinite(weighted) and (best is None or weighted < best[0]):
            best = (weighted, i)
    if best is None:
        raise RuntimeError("calibration failed from every start: %s" % "; ".join(
            "%s: %s" % (o["start"], o["message"]) for o in outcomes))
    chosen = outcomes[best[1]]
    failed = [o for o in outcomes if "rmse" not in o]
    if failed:
        warnings.warn("calibrate: %d start(s) failed: %s" % (
            len(failed), "; ".join("%s: %s" % (o["start"], o["message"]) for o in failed)),
            RuntimeWarning, stacklevel=2)
    return CalibrationResult(
        alpha=chosen["alpha"], beta=chosen["beta"], delta=chosen["delta"], mu=chosen["mu"],
        rmse=chosen["rmse"], residuals=chosen["residuals"], iterations=chosen["iterations"],
        converged=chosen["converged"], target=target, labels=chain.labels, best_start=best[1],
        starts=[{k: v for k, v in o.items() if k != "residuals"} for o in outcomes],
        message=chosen["message"])
