# SPDX-License-Identifier: BSD-3-Clause
"""lorvane: European call prices under the normal inverse Gaussian law.

The five functions of the library under their own names and argument
orders, and the two inputs a caller would otherwise work out by hand:

    cdfN(x), BesselK1(x), pdfNIG(x, alpha, beta, delta, mu),
    theIntegrand_BS_style(alpha, beta, delta, mu, x),
    NIG_Call_BS_style(S, K, T, r, alpha, beta, delta, mu, upper),
    martingale_mu(r, alpha, beta, delta),
    safe_upper(alpha, beta, delta, mu, T, tol=1e-12).

Every function takes its arguments by position or by name, scalars or
array_like (broadcast against each other), and returns a Python float for
scalars and a float64 ndarray otherwise. Arguments are not validated:
out-of-domain input gives NaN or infinity, as the C functions do.

Two backends give the same results bit for bit; `backend` says which is in
use and `library_path` the file the functions come from:

  "ufunc"   the compiled extension lorvane._ufuncs, which links the static
            library: every function is a NumPy ufunc (broadcasting, out=,
            any real input cast to float64, the GIL released during the
            loop). The raw ufuncs are in lorvane.ufuncs.
  "ctypes"  a shared library loaded by path (lorvane.ctypes_binding), used
            when the environment variable LORVANE_LIBRARY names one, or when
            the package has no extension (the source tree's python/
            directory). Arrays are looped over in Python. safe_upper needs
            the extension (the shared module exports only the five
            functions).

    >>> import lorvane
    >>> lorvane.cdfN(1.96)
    0.9750021048517795
"""
from ._version import __version__

__all__ = ["cdfN", "BesselK1", "pdfNIG", "theIntegrand_BS_style", "NIG_Call_BS_style",
           "martingale_mu", "safe_upper", "SAFE_UPPER_TOL", "backend", "library_path", "ufuncs",
           "__version__"]

# The default tail mass of safe_upper (LORVANE_SAFE_UPPER_TOL in C).
SAFE_UPPER_TOL = 1e-12


def _load_backend():
    """(backend, library_path, ufuncs module or None, the five functions by
    name). An installed extension without NumPy is an error, not a silent
    fall back to the slow backend."""
    import importlib.util
    import os

    has_extension = importlib.util.find_spec(__name__ + "._ufuncs") is not None
    wants_library = bool(os.environ.get("LORVANE_LIBRARY"))
    compiled = None
    if has_extension:
        try:
            import numpy  # noqa: F401  (the extension's import needs it first)
        except ImportError as error:
            if not wants_library:
                raise ImportError(
                    "lorvane needs NumPy, which this Python cannot import (%s). Install it: "
                    "Debian/Ubuntu 'sudo apt-get install python3-numpy' (a virtual environment then "
                    "needs --system-site-packages to see it), elsewhere 'python3 -m pip install numpy'. "
                    "Without NumPy, LORVANE_LIBRARY=/path/to/liblorvane.so selects the slower ctypes "
                    "backend." % error) from error
        else:
            from . import _ufuncs as compiled
    if compiled is not None and not wants_library:
        names = ("cdfN", "BesselK1", "pdfNIG", "theIntegrand_BS_style", "NIG_Call_BS_style")
        return "ufunc", compiled.__file__, compiled, {n: getattr(compiled, n) for n in names}
    from . import ctypes_binding

    try:
        library = ctypes_binding.load()
    except OSError as error:
        raise ImportError(
            "lorvane at %s has no compiled extension, and its ctypes backend found no shared "
            "library: set LORVANE_LIBRARY to liblorvane.so (in a build tree: build/release/bin/"
            "liblorvane.so), or install the package with its extension ('python3 -m pip install "
            "--no-build-isolation .' in the source tree).\n%s" % (os.path.dirname(__file__), error)) from error
    functions = {name: getattr(library, name) for name, _ in ctypes_binding.FUNCTIONS}
    return "ctypes", library.path, compiled, functions


backend, library_path, ufuncs, _functions = _load_backend()


def _scalar_or_array(result):
    # A 0-d result of a ufunc (a NumPy scalar) comes back as a Python float.
    return float(result) if type(result).__name__ == "float64" else result


def _apply(name, args, out):
    function = _functions[name]
    if backend == "ufunc":
        return _scalar_or_array(function(*args) if out is None else function(*args, out=out))
    result = function(*args)
    if out is None:
        return result
    out[...] = result
    return out


def cdfN(x, *, out=None):
    """Standard normal distribution function Phi(x).

    Parameters
    ----------
    x : float or array_like
        Any real number; Phi(0) is exactly 0.5, the result is exactly 0 or 1
        beyond |x| = 37.
    out : ndarray, optional
        Array of float64 to write the result into.

    Returns
    -------
    float or ndarray
        P(Z <= x) for a standard normal Z, in [0, 1].

    Examples
    --------
    >>> lorvane.cdfN(1.96)
    0.9750021048517795
    >>> lorvane.cdfN([-1.5, 0.0]).tolist()
    [0.06680720126885806, 0.5]
    """
    return _apply("cdfN", (x,), out)


def BesselK1(x, *, out=None):
    """Modified Bessel function of the second kind of order one, K1(x).

    Parameters
    ----------
    x : float or array_like
        The argument, x > 0 (dimensionless). x = 0 gives infinity, x < 0
        NaN; from about 742 on the result underflows to 0.
    out : ndarray, optional
        Array of float64 to write the result into.

    Returns
    -------
    float or ndarray
        K1(x), positive and decreasing in x.

    Examples
    --------
    >>> lorvane.BesselK1(1.0)
    0.6019072301972346
    """
    return _apply("BesselK1", (x,), out)


def pdfNIG(x, alpha, beta, delta, mu, *, out=None):
    """Density of the normal inverse Gaussian law NIG(alpha, beta, delta, mu).

    f(x) = (alpha delta / pi) exp(delta gamma + beta (x - mu)) K1(alpha q) / q,
    q = sqrt((x - mu)^2 + delta^2), gamma = sqrt(alpha^2 - beta^2).

    Parameters
    ----------
    x : float or array_like
        The point, in the units of the law (a log-return).
    alpha : float or array_like
        Tail heaviness, alpha > |beta| (per unit of x).
    beta : float or array_like
        Asymmetry, |beta| < alpha; negative skews to the left.
    delta : float or array_like
        Scale, delta > 0 (units of x).
    mu : float or array_like
        Location (units of x).
    out : ndarray, optional
        Array of float64 to write the result into.

    Returns
    -------
    float or ndarray
        The density at x (per unit of x). Outside the domain the result is
        NaN or meaningless; it is not checked.

    Examples
    --------
    >>> lorvane.pdfNIG(0.1, 15, -5, 0.5, 0.187)
    2.0117688378146554
    """
    return _apply("pdfNIG", (x, alpha, beta, delta, mu), out)


def theIntegrand_BS_style(alpha, beta, delta, mu, x, *, out=None):
    """The x-dependent part of the NIG density, K1(alpha q) exp(beta x) / q.

    q = sqrt((x - mu)^2 + delta^2). Note that x comes last here and first in
    pdfNIG.

    Parameters
    ----------
    alpha : float or array_like
        Tail heaviness, alpha > 0 (per unit of x).
    beta : float or array_like
        Asymmetry (per unit of x).
    delta : float or array_like
        Scale, delta > 0 (units of x).
    mu : float or array_like
        Location (units of x).
    x : float or array_like
        The point (units of x).
    out : ndarray, optional
        Array of float64 to write the result into.

    Returns
    -------
    float or ndarray
        K1(alpha q) exp(beta x) / q.

    Examples
    --------
    >>> lorvane.theIntegrand_BS_style(15, -5, 0.5, 0.187, 0.1)
    0.0002809801328690503
    """
    return _apply("theIntegrand_BS_style", (alpha, beta, delta, mu, x), out)


def NIG_Call_BS_style(S, K, T, r, alpha, beta, delta, mu, upper, *, out=None):
    """European call price when the log-return follows the NIG law.

    The parameters are per unit of time: the log-return ln(S_T / S) over T
    follows NIG(alpha, beta, delta T, mu T). The price is
    S P1 - K exp(-r T) P2, P2 the law's mass on [ln(K/S), upper] and P1 the
    same mass under the tilted law (beta + 1).

    Parameters
    ----------
    S : float or array_like
        Spot price, S > 0 (currency).
    K : float or array_like
        Strike, K > 0 (currency).
    T : float or array_like
        Time to maturity, T > 0, in the unit of time of r, delta and mu
        (years when r is a yearly rate).
    r : float or array_like
        Risk-free rate, continuously compounded, per unit of time (0.03 for
        3 % a year).
    alpha : float or array_like
        Tail heaviness, alpha > |beta| and alpha > |beta + 1|.
    beta : float or array_like
        Asymmetry; negative skews the log-return to the left.
    delta : float or array_like
        Scale per unit of time, delta > 0.
    mu : float or array_like
        Drift of the log-return per unit of time; ``martingale_mu`` gives
        the risk-neutral one.
    upper : float or array_like
        Upper limit of the log-return, upper > ln(K/S); ``safe_upper``
        gives one beyond which the law's mass is negligible.
    out : ndarray, optional
        Array of float64 to write the result into.

    Returns
    -------
    float or ndarray
        The call price, in the currency of S and K. Outside the domain the
        result is NaN or meaningless; it is not checked.

    Examples
    --------
    >>> mu = lorvane.martingale_mu(0.03, 15, -5, 0.5)
    >>> upper = lorvane.safe_upper(15, -5, 0.5, mu, T=1.0)
    >>> round(lorvane.NIG_Call_BS_style(100, 100, 1.0, 0.03, 15, -5, 0.5, mu, upper), 9)
    9.189797282
    >>> lorvane.NIG_Call_BS_style(S=100, K=[90, 110], T=1.0, r=0.03, alpha=15, beta=-5,
    ...                           delta=0.5, mu=mu, upper=upper).round(6).tolist()
    [15.45715, 4.881154]
    """
    return _apply("NIG_Call_BS_style", (S, K, T, r, alpha, beta, delta, mu, upper), out)


def _martingale_mu_plain(r, alpha, beta, delta):
    # The same operations as the C function, so the same double.
    import math

    gamma0 = math.sqrt((alpha - beta) * (alpha + beta))
    beta1 = beta + 1.0
    gamma1 = math.sqrt((alpha - beta1) * (alpha + beta1))
    return r - delta * ((beta + beta1) / (gamma0 + gamma1))


def martingale_mu(r, alpha, beta, delta, *, out=None):
    """The drift that makes the discounted price a martingale.

    mu = r - delta (sqrt(alpha^2 - beta^2) - sqrt(alpha^2 - (beta + 1)^2)),
    formed without cancellation, so that exp(-r T) E[S_T] = S under
    NIG(alpha, beta, delta T, mu T).

    Parameters
    ----------
    r : float or array_like
        Risk-free rate, continuously compounded, per unit of time.
    alpha : float or array_like
        Tail heaviness, alpha >= |beta| and alpha >= |beta + 1|.
    beta : float or array_like
        Asymmetry.
    delta : float or array_like
        Scale per unit of time, delta > 0.
    out : ndarray, optional
        Array of float64 to write the result into (needs the extension).

    Returns
    -------
    float or ndarray
        mu per unit of time; NaN outside the domain.

    Examples
    --------
    >>> lorvane.martingale_mu(0.03, 15, -5, 0.5)
    0.1873483355350049
    """
    if ufuncs is None:
        if out is not None:
            raise TypeError("martingale_mu(out=...) needs the compiled extension lorvane._ufuncs")
        return _martingale_mu_plain(float(r), float(alpha), float(beta), float(delta))
    return _scalar_or_array(ufuncs.martingale_mu(r, alpha, beta, delta, **({} if out is None else {"out": out})))


def safe_upper(alpha, beta, delta, mu, T, tol=SAFE_UPPER_TOL, *, out=None):
    """The smallest upper limit of the log-return that leaves at most tol beyond it.

    Both the horizon law NIG(alpha, beta, delta T, mu T) and its tilted law
    (beta + 1) leave a mass of at most tol beyond the result, so a price
    with it as ``upper`` misses at most S tol. The limit is found on its
    safe side, within 1e-10 (1/(alpha - beta - 1) + |upper|) of the exact
    one; it costs about a microsecond where tol is below about 1e-3.

    Parameters
    ----------
    alpha : float or array_like
        Tail heaviness, alpha > |beta| and alpha > |beta + 1|.
    beta : float or array_like
        Asymmetry.
    delta : float or array_like
        Scale per unit of time, delta > 0.
    mu : float or array_like
        Drift of the log-return per unit of time.
    T : float or array_like
        Time to maturity, T > 0, in the unit of time of delta and mu.
    tol : float or array_like, optional
        The tail mass left beyond the limit, 0 < tol < 1; default 1e-12.
    out : ndarray, optional
        Array of float64 to write the result into.

    Returns
    -------
    float or ndarray
        The limit, a log-return (ln(S_T / S)); NaN outside the domain.

    Examples
    --------
    >>> mu = lorvane.martingale_mu(0.03, 15, -5, 0.5)
    >>> round(lorvane.safe_upper(15, -5, 0.5, mu, T=1.0), 9)
    1.753052557
    >>> lorvane.safe_upper(15, -5, 0.5, mu, T=[0.25, 1.0], tol=1e-8).round(6).tolist()
    [0.873978, 1.269604]
    """
    if ufuncs is None:
        raise NotImplementedError(
            "safe_upper needs the compiled extension lorvane._ufuncs (the shared module exports only "
            "the five functions); install the package with 'python3 -m pip install "
            "--no-build-isolation .' from the source tree")
    return _scalar_or_array(ufuncs.safe_upper(alpha, beta, delta, mu, T, tol,
                                              **({} if out is None else {"out": out})))


del _load_backend

# The companion library (the extension lorvane._companion): the law as a
# distribution, and options.
if ufuncs is not None:
    from .distribution import nig
    from .options import call, put, greeks, implied_vol, calibrate, CalibrationResult, QuoteWarning
    __all__ += ["nig", "call", "put", "greeks", "implied_vol", "calibrate", "CalibrationResult",
                "QuoteWarning"]
