"""lorvane: European call prices under the normal inverse Gaussian law.

The five functions of the library under their own names and argument
orders, and the inputs a caller would otherwise work out by hand:

    cdfN(x), BesselK1(x), pdfNIG(x, alpha, beta, delta, mu),
    theIntegrand_BS_style(alpha, beta, delta, mu, x),
    NIG_Call_BS_style(S, K, T, r, alpha, beta, delta, mu, upper),
    martingale_mu(r, alpha, beta, delta),
    safe_upper(alpha, beta, delta, mu, T, tol=1e-12).

Two backends give the same results bit for bit; `backend` says which is in
use and `library_path` the file the functions come from:

  "ufunc"   the compiled extension lorvane._ufuncs, which links the static
            library: every function is a NumPy ufunc (broadcasting, out=,
            any real input cast to float64, the GIL released during the
            loop). Scalars in give a Python float out. The raw ufuncs are in
            lorvane.ufuncs.
  "ctypes"  a shared library loaded by path (lorvane.ctypes_binding), used
            when the environment variable LORVANE_LIBRARY names one, or when
            the extension is absent. Arrays are looped over in Python.
            safe_upper needs the extension (the shared module exports only
            the five functions).

    >>> import lorvane
    >>> lorvane.cdfN(1.96)
    0.9750021048517795
"""

import math
import os

from ._exports import EXPORTS as _EXPORTS

_EXPORT_NAMES = [name for name, *_ in _EXPORTS]
__all__ = _EXPORT_NAMES + ["martingale_mu", "safe_upper", "backend", "library_path", "SAFE_UPPER_TOL"]

# The default tail mass of safe_upper (LORVANE_SAFE_UPPER_TOL in C).
SAFE_UPPER_TOL = 1e-12

try:
    from . import _ufuncs as ufuncs
    import numpy as _numpy
except ImportError:
    ufuncs = None


class _Function:
    """A lorvane function over NumPy arrays: the ufunc's broadcasting, out=
    and casting, and a Python float for scalar arguments. Attributes of the
    ufunc (nin, types, outer, ...) are reachable through it."""

    def __init__(self, ufunc):
        self.ufunc = ufunc
        self.__name__ = self.__qualname__ = ufunc.__name__
        self.__doc__ = ufunc.__doc__

    def __call__(self, *args, **kwargs):
        result = self.ufunc(*args, **kwargs)
        return float(result) if type(result) is _numpy.float64 else result

    def __getattr__(self, name):
        return getattr(self.ufunc, name)

    def __repr__(self):
        return "<lorvane function %s>" % self.__name__


def _martingale_mu_plain(r, alpha, beta, delta):
    # The same operations as the C function, so the same double.
    gamma0 = math.sqrt((alpha - beta) * (alpha + beta))
    beta1 = beta + 1.0
    gamma1 = math.sqrt((alpha - beta1) * (alpha + beta1))
    return r - delta * ((beta + beta1) / (gamma0 + gamma1))


if ufuncs is not None and not os.environ.get("LORVANE_LIBRARY"):
    backend = "ufunc"
    library_path = ufuncs.__file__
    globals().update({name: _Function(getattr(ufuncs, name)) for name in _EXPORT_NAMES})
else:
    from . import ctypes_binding as _ctypes_binding

    _library = _ctypes_binding.load()
    backend = "ctypes"
    library_path = _library.path
    globals().update({name: getattr(_library, name) for name in _EXPORT_NAMES})

if ufuncs is not None:
    _martingale_mu = _Function(ufuncs.martingale_mu)
    _safe_upper = _Function(ufuncs.safe_upper)

    def martingale_mu(r, alpha, beta, delta, **kwargs):
        """martingale_mu(r, alpha, beta, delta): the drift per unit time that
        makes the discounted price a martingale,
        r - delta (sqrt(alpha^2 - beta^2) - sqrt(alpha^2 - (beta+1)^2)).
        NaN outside alpha >= |beta|, alpha >= |beta + 1|."""
        return _martingale_mu(r, alpha, beta, delta, **kwargs)

    def safe_upper(alpha, beta, delta, mu, T, tol=SAFE_UPPER_TOL, **kwargs):
        """safe_upper(alpha, beta, delta, mu, T, tol=1e-12): the smallest upper
        limit of integration beyond which both the horizon law
        NIG(alpha, beta, delta T, mu T) and its tilted law (beta + 1) leave a
        mass of at most tol. NaN outside alpha > |beta|, alpha > |beta + 1|,
        delta T > 0, 0 < tol < 1."""
        return _safe_upper(alpha, beta, delta, mu, T, tol, **kwargs)
else:
    def martingale_mu(r, alpha, beta, delta):
        """martingale_mu(r, alpha, beta, delta): the drift per unit time that
        makes the discounted price a martingale (scalars only without the
        compiled extension)."""
        return _martingale_mu_plain(float(r), float(alpha), float(beta), float(delta))

    def safe_upper(alpha, beta, delta, mu, T, tol=SAFE_UPPER_TOL):
        """safe_upper needs the compiled extension lorvane._ufuncs."""
        raise NotImplementedError("safe_upper needs the compiled extension lorvane._ufuncs; "
                                  "install the package with tools/install-python.sh")
