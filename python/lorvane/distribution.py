# SPDX-License-Identifier: BSD-3-Clause
"""The normal inverse Gaussian law as a frozen distribution, with the
methods of a scipy.stats frozen distribution, the risk measures of its lower
tail and a maximum-likelihood fit; the numbers are the companion library's
(lorvane_distribution.h), element by element."""

import math
import warnings

import numpy as np

from . import _companion
from ._results import plain as _plain

__all__ = ["nig"]

# lorvane_distribution.h fit statuses.
_FIT_OK, _FIT_NOT_CONVERGED = 0, 1


def _generator(random_state):
    """A NumPy Generator (or RandomState) from None, a seed or either."""
    if random_state is None or isinstance(random_state, (int, np.integer)):
        return np.random.default_rng(random_state)
    if isinstance(random_state, (np.random.Generator, np.random.RandomState)):
        return random_state
    raise TypeError("random_state must be None, an int seed, a numpy.random.Generator or a "
                    "RandomState, not %s" % type(random_state).__name__)


class nig:
    """The normal inverse Gaussian law NIG(alpha, beta, delta, mu), frozen.

    Its density is

    ``f(x) = alpha delta K1(alpha q) exp(delta gamma + beta (x - mu)) / (pi q)``,
    ``q = sqrt((x - mu)^2 + delta^2)``, ``gamma = sqrt(alpha^2 - beta^2)``,

    alpha the tail heaviness, beta the skew, delta the scale and mu the
    location, in the units of x (for log-returns: alpha and beta per unit of
    log-return, delta and mu in log-return). It is the law of
    ``mu + beta Z + sqrt(Z) N`` with N standard normal and Z inverse
    Gaussian of mean delta/gamma and shape delta^2.

    The same law in scipy is ``scipy.stats.norminvgauss(a, b, loc, scale)``
    with ``a = alpha delta``, ``b = beta delta``, ``loc = mu``,
    ``scale = delta`` (see :meth:`to_scipy`). Unlike scipy's generic
    integration, cdf and sf are each computed from their own tail, so sf
    keeps its relative accuracy (about 1e-13) where cdf rounds to 1 and down
    to 1e-290, and quantiles invert them from the same side.

    Parameters
    ----------
    alpha, beta, delta : float or array_like
        alpha > abs(beta), delta > 0, all finite.
    mu : float or array_like, optional
        Location (default 0), finite.

    Raises
    ------
    ValueError
        When the parameters are not a law, naming the condition broken.

    Notes
    -----
    Every method is vectorised: points, probabilities and array parameters
    broadcast as in NumPy; a scalar in gives a Python float out. Out-of-range
    probabilities give NaN, as in scipy.

    Examples
    --------
    >>> import lorvane
    >>> law = lorvane.nig(alpha=50.0, beta=-5.0, delta=0.01, mu=0.001)
    >>> round(law.value_at_risk(0.01), 6), round(law.expected_shortfall(0.01), 6)
    (0.043152, 0.058182)
    >>> round(law.sf(law.isf(1e-10)) / 1e-10, 12)
    1.0
    >>> fitted = lorvane.nig.fit(law.rvs(size=5000, random_state=1))
    >>> fitted.converged
    True
    """

    def __init__(self, alpha, beta, delta, mu=0.0):
        params = [np.asarray(p, dtype=np.float64) for p in (alpha, beta, delta, mu)]
        for name, value in zip(("alpha", "beta", "delta", "mu"), params):
            if not np.all(np.isfinite(value)):
                raise ValueError("nig: %s must be finite, not %s" % (name, value))
        a, b, d, _ = params
        if not np.all(d > 0):
            raise ValueError("nig: delta must be positive, not %s" % d)
        if not np.all(a > np.abs(b)):
            raise ValueError("nig: alpha must exceed |beta| (alpha = %s, beta = %s)" % (a, b))
        self.alpha, self.beta, self.delta, self.mu = (_plain(p) for p in params)
        self.log_likelihood = None
        self.relative_gradient = None
        self.iterations = None
        self.converged = None

    @property
    def args(self):
        """(alpha, beta, delta, mu)."""
        return (self.alpha, self.beta, self.delta, self.mu)

    def __repr__(self):
        text = "nig(alpha=%r, beta=%r, delta=%r, mu=%r)" % self.args
        if self.log_likelihood is not None:
            text += " [fit: log_likelihood=%r, iterations=%r, converged=%r]" % (
                self.log_likelihood, self.iterations, self.converged)
        return text

    def _call(self, function, point):
        return _plain(function(point, *self.args))

    # ---- density and distribution function ----------------------------

    def pdf(self, x):
        """The density at x (0 where it lies below the double range).

        Examples
        --------
        >>> round(lorvane.nig(1.0, 0.0, 1.0).pdf(0.0), 12)
        0.520803829992
        """
        return self._call(_companion.nig_pdf, x)

    def logpdf(self, x):
        """ln of the density at x, finite far beyond where the density
        underflows (-inf at x = +-inf)."""
        return self._call(_companion.nig_logpdf, x)

    def cdf(self, x):
        """P(X <= x), from the lower tail: relative accuracy about 1e-13
        down to 1e-290."""
        return self._call(_companion.nig_cdf, x)

    def sf(self, x):
        """P(X > x) = 1 - cdf(x), from the upper tail itself (never as
        1 - cdf), so it keeps its relative accuracy where cdf rounds to 1."""
        return self._call(_companion.nig_sf, x)

    def logcdf(self, x):
        """ln cdf(x) (-inf where cdf underflows)."""
        with np.errstate(divide="ignore"):
            return _plain(np.log(self.cdf(x)))

    def logsf(self, x):
        """ln sf(x) (-inf where sf underflows)."""
        with np.errstate(divide="ignore"):
            return _plain(np.log(self.sf(x)))

    # ---- quantiles ------------------------------------------------------

    def ppf(self, q):
        """The quantile x with cdf(x) = q, 0 <= q <= 1 (NaN outside).
        A q above 1/2 carries only the absolute precision of a double near
        1: for upper-tail quantiles, use :meth:`isf` with 1 - q."""
        return self._call(_companion.nig_ppf, q)

    def isf(self, q):
        """The upper quantile x with sf(x) = q, 0 <= q <= 1 (NaN outside)."""
        return self._call(_companion.nig_isf, q)

    def median(self):
        """The median, ppf(1/2)."""
        return self.ppf(0.5)

    def interval(self, confidence):
        """The equal-tailed interval holding the mass confidence:
        (ppf((1 - confidence)/2), isf((1 - confidence)/2))."""
        tail = np.divide(np.subtract(1.0, confidence), 2.0)
        return self.ppf(tail), self.isf(tail)

    def support(self):
        """The real line, (-inf, inf)."""
        return (-math.inf, math.inf)

    # ---- moments ---------------------------------------------------------

    def mean(self):
        """E[X] = mu + delta beta / gamma."""
        return _plain(_companion.nig_mean(*self.args))

    def var(self):
        """Var[X] = delta alpha^2 / gamma^3."""
        return _plain(_companion.nig_variance(*self.args))

    def std(self):
        """The standard deviation, sqrt(var)."""
        return _plain(np.sqrt(self.var()))

    def stats(self, moments="mv"):
        """Mean ('m'), variance ('v'), skewness ('s') and excess kurtosis
        ('k'), in the order asked for, as scipy's stats: a tuple, or the
        single value for one letter. The default 'mv' is scipy's."""
        functions = {"m": _companion.nig_mean, "v": _companion.nig_variance,
                     "s": _companion.nig_skewness, "k": _companion.nig_excess_kurtosis}
        unknown = set(moments) - set(functions)
        if unknown:
            raise ValueError("moments must be letters of 'mvsk', not %r" % (moments,))
        values = tuple(_plain(functions[m](*self.args)) for m in moments)
        return values[0] if len(values) == 1 else values

    def moment(self, order):
        """The non-central moment E[X^order], order 0 to 4, from the mean,
        variance, skewness and excess kurtosis."""
        mean, var, skew, kurt = self.stats("mvsk")
        central = {0: 1.0, 1: 0.0, 2: var, 3: skew * np.power(var, 1.5),
                   4: (kurt + 3.0) * var * var}
        if order not in central:
            raise ValueError("moment: order must be 0, 1, 2, 3 or 4, not %r" % (order,))
        return _plain(sum(math.comb(order, j) * central[j] * np.power(mean, order - j)
                          for j in range(order + 1)))

    # ---- risk measures of the lower tail --------------------------------

    def value_at_risk(self, p):
        """The value-at-risk at level p, 0 < p < 1 (p = 0.01 for a 99 %
        VaR) of the return X: ``-ppf(p)``, a loss stated as a positive
        number. NaN outside (0, 1).

        Examples
        --------
        >>> law = lorvane.nig(50.0, -5.0, 0.01)
        >>> law.value_at_risk(0.01) == -law.ppf(0.01)
        True
        """
        return self._call(_companion.nig_value_at_risk, p)

    def expected_shortfall(self, p):
        """The expected shortfall at level p, 0 < p < 1:
        ``-E[X | X <= ppf(p)]``, the mean loss in the worst fraction p of
        outcomes (at least the value-at-risk), to about 1e-12 of itself.
        NaN outside (0, 1)."""
        return self._call(_companion.nig_expected_shortfall, p)

    # ---- sampling -------------------------------------------------------

    def rvs(self, size=None, random_state=None):
        """Random samples, as the normal variance-mean mixture
        ``mu + beta Z + sqrt(Z) N``: Z inverse Gaussian of mean delta/gamma
        and shape delta^2 (NumPy's ``wald``), N standard normal.

        Parameters
        ----------
        size : int or tuple of ints, optional
            Output shape (default: one value, or the parameters' shape).
        random_state : None, int, numpy.random.Generator or RandomState
            The source of randomness; an int seeds a new Generator.

        Examples
        --------
        >>> lorvane.nig(2.0, 0.5, 1.0).rvs(size=3, random_state=7).shape
        (3,)
        """
        rng = _generator(random_state)
        alpha, beta, delta, mu = (np.asarray(p) for p in self.args)
        gamma = np.sqrt((alpha - beta) * (alpha + beta))
        if size is None:
            size = np.broadcast(alpha, beta, delta, mu).shape
        z = rng.wald(delta / gamma, delta * delta, size=size)
        n = rng.standard_normal(size=size)
        return _plain(mu + beta * z + np.sqrt(z) * n)

    # ---- the fit ----------------------------------------------------------

    @classmethod
    def fit(cls, data, *, start=None):
        """The maximum-likelihood law of a sample.

        From the sample's moments (or from ``start``), the EM algorithm of
        the law as a normal variance-mean mixture, then Newton's method on
        the log-likelihood until its relative gradient is below 1e-10: the
        maximum itself, not a point short of it.

        Parameters
        ----------
        data : array_like, one-dimensional
            The sample (for a return series: log-returns, in the units the
            parameters will have).
        start : (alpha, beta, delta, mu), optional
            A starting law instead of the moments' one.

        Returns
        -------
        nig
            The fitted law, with the attributes ``log_likelihood`` (the sum
            of ln f over the sample), ``relative_gradient``, ``iterations``
            and ``converged``. A fit that stops at its iteration limit
            returns its best point with ``converged = False`` and a
            RuntimeWarning.

        Raises
        ------
        ValueError
            For a sample the law cannot fit, saying why: not
            one-dimensional, fewer than 4 values, a NaN or infinite value
            (with its position), all values equal, or a sample whose
            likelihood rises without bound towards the normal law or a
            point mass.

        Examples
        --------
        >>> import numpy as np, lorvane
        >>> x = lorvane.nig(60.0, -8.0, 0.012, 0.001).rvs(size=2000, random_state=3)
        >>> law = lorvane.nig.fit(x)
        >>> law.converged, law.log_likelihood > 0
        (True, True)
        """
        x = np.asarray(data, dtype=np.float64)
        if x.ndim != 1:
            raise ValueError("nig.fit: data must be one-dimensional, not of shape %s" % (x.shape,))
        bad = np.flatnonzero(~np.isfinite(x))
        if bad.size:
            shown = ", ".join("%r at index %d" % (float(x[i]), i) for i in bad[:5])
            raise ValueError("nig.fit: data has %d non-finite value(s): %s%s"
                             % (bad.size, shown, ", ..." if bad.size > 5 else ""))
        if start is not None:
            start = tuple(float(v) for v in start)
            if len(start) != 4:
                raise ValueError("nig.fit: start must be (alpha, beta, delta, mu)")
            cls(*start)  # a law, or the ValueError that says why not
        result = _companion.nig_fit(np.ascontiguousarray(x), start)
        status = result["status"]
        if status not in (_FIT_OK, _FIT_NOT_CONVERGED):
            raise ValueError("nig.fit: %s (%d values)" % (result["message"], x.size))
        law = cls(result["alpha"], result["beta"], result["delta"], result["mu"])
        law.log_likelihood = result["log_likelihood"]
        law.relative_gradient = result["relative_gradient"]
        law.iterations = result["iterations"]
        law.converged = result["converged"]
        if status == _FIT_NOT_CONVERGED:
            warnings.warn("nig.fit: %s; the law returned is the best point reached "
                          "(relative gradient %.3g)" % (result["message"],
                                                        result["relative_gradient"]),
                          RuntimeWarning, stacklevel=2)
        return law

    def loglik(self, data):
        """The log-likelihood of a sample, the sum of ln f(x_i) (-inf
        when a value is infinite). For a law with scalar parameters."""
        x = np.ascontiguousarray(np.asarray(data, dtype=np.float64).ravel())
        return _companion.nig_log_likelihood(x, *(float(p) for p in self.args))

    def to_scipy(self):
        """The same law as a frozen ``scipy.stats.norminvgauss``
        (a = alpha delta, b = beta delta, loc = mu, scale = delta)."""
        from scipy.stats import norminvgauss
        return norminvgauss(np.multiply(self.alpha, self.delta),
                            np.multiply(self.beta, self.delta), loc=self.mu, scale=self.delta)
