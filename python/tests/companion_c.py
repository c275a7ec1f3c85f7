# SPDX-License-Identifier: BSD-3-Clause
"""The companion library's C functions through ctypes, one element at a
time: the reference the ufuncs of lorvane._companion must match bit for bit.

The library is LORVANE_COMPANION_LIBRARY, or liblorvane_companion.so beside
LORVANE_SHARED_LIBRARY (CTest sets that one; both are in the build's bin/).
"""
import ctypes
import os

import numpy as np


def library_path():
    path = os.environ.get("LORVANE_COMPANION_LIBRARY")
    if path:
        return path
    module = os.environ.get("LORVANE_SHARED_LIBRARY")
    if module:
        path = os.path.join(os.path.dirname(module), "liblorvane_companion.so")
        if os.path.exists(path):
            return path
    return None


class Greeks(ctypes.Structure):
    _fields_ = [(name, ctypes.c_double) for name in
                ("price", "delta", "gamma", "theta", "rho", "d_alpha", "d_beta", "d_delta")]


class FitResult(ctypes.Structure):
    _fields_ = [("alpha", ctypes.c_double), ("beta", ctypes.c_double),
                ("delta", ctypes.c_double), ("mu", ctypes.c_double),
                ("log_likelihood", ctypes.c_double), ("relative_gradient", ctypes.c_double),
                ("iterations", ctypes.c_int), ("converged", ctypes.c_int),
                ("status", ctypes.c_int)]


D, I = ctypes.c_double, ctypes.c_int

# name: (argument types, result type)
SCALARS = {
    "martingale_mu": ([D] * 4, D),
    "safe_upper": ([D] * 6, D),
    "safe_lower": ([D] * 6, D),
    "nig_pdf": ([D] * 5, D),
    "nig_logpdf": ([D] * 5, D),
    "nig_cdf": ([D] * 5, D),
    "nig_sf": ([D] * 5, D),
    "nig_ppf": ([D] * 5, D),
    "nig_isf": ([D] * 5, D),
    "nig_mean": ([D] * 4, D),
    "nig_variance": ([D] * 4, D),
    "nig_skewness": ([D] * 4, D),
    "nig_excess_kurtosis": ([D] * 4, D),
    "nig_value_at_risk": ([D] * 5, D),
    "nig_expected_shortfall": ([D] * 5, D),
    "nig_call": ([D] * 10, D),
    "nig_put": ([D] * 10, D),
    "bs_price": ([D] * 6 + [I], D),
    "bs_vega": ([D] * 6, D),
    "bs_implied_vol": ([D] * 6 + [I], D),
    "bs_implied_vol_status": ([D] * 6 + [I], I),
}


class Companion:
    def __init__(self, path):
        self.lib = ctypes.CDLL(path)
        self.available = set()
        for name, (argtypes, restype) in SCALARS.items():
            function = getattr(self.lib, "lorvane_" + name, None)
            if function is None:
                continue
            function.argtypes, function.restype = argtypes, restype
            self.available.add(name)
        self.lib.lorvane_nig_greeks.argtypes = [D] * 10 + [I, ctypes.POINTER(Greeks)]
        self.lib.lorvane_nig_greeks.restype = I
        if hasattr(self.lib, "lorvane_nig_fit"):
            self.lib.lorvane_nig_fit.argtypes = [ctypes.POINTER(D), ctypes.c_size_t,
                                                 ctypes.POINTER(FitResult)]
            self.lib.lorvane_nig_fit.restype = I
            self.available.add("nig_fit")

    def scalar(self, name, *args):
        """The C function over broadcast arguments, one call per element."""
        function = getattr(self.lib, "lorvane_" + name)
        arrays = np.broadcast_arrays(*[np.asarray(a) for a in args])
        restype = np.int32 if function.restype is I else np.float64
        out = np.empty(arrays[0].shape, dtype=restype)
        for index in np.ndindex(out.shape):
            out[index] = function(*[a[index].item() for a in arrays])
        return out

    def greeks(self, *args):
        arrays = np.broadcast_arrays(*[np.asarray(a) for a in args])
        out = np.empty((8,) + arrays[0].shape)
        g = Greeks()
        for index in np.ndindex(arrays[0].shape):
            values = [a[index].item() for a in arrays]
            self.lib.lorvane_nig_greeks(*values[:10], int(values[10]), ctypes.byref(g))
            out[(slice(None),) + index] = [getattr(g, f) for f, _ in Greeks._fields_]
        return out

    def fit(self, x):
        x = np.ascontiguousarray(x, dtype=np.float64)
        result = FitResult()
        self.lib.lorvane_nig_fit(x.ctypes.data_as(ctypes.POINTER(D)), x.size,
                                 ctypes.byref(result))
        return result


def assert_bit_identical(got, expected, what):
    got, expected = np.asarray(got), np.asarray(expected)
    assert got.shape == expected.shape, "%s: shape %s != %s" % (what, got.shape, expected.shape)
    if got.dtype.kind == "f":
        same = (got.view(np.uint64) == expected.astype(np.float64).view(np.uint64)) | (
            np.isnan(got) & np.isnan(expected))
    else:
        same = got == expected
    bad = np.flatnonzero(~same.ravel())
    assert bad.size == 0, "%s: %d of %d differ, first at %d: %r != %r" % (
        what, bad.size, same.size, bad[0], got.ravel()[bad[0]], expected.ravel()[bad[0]])
