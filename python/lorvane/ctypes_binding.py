# SPDX-License-Identifier: BSD-3-Clause
"""The ctypes binding: the five functions of a lorvane shared library loaded
by path (lorvane.dll on Windows, liblorvane.so elsewhere).

This is the fallback of the package when its compiled extension is absent,
and the way to use a given build of the module:

    >>> from lorvane import ctypes_binding
    >>> lib = ctypes_binding.load("/path/to/liblorvane.so")
    >>> lib.cdfN(1.96)
    0.9750021048517795

Plain floats in and out; with NumPy, array arguments are broadcast and the
result is a float64 array, but the loop over elements runs in Python, one C
call each (the ufuncs of the extension are about a hundred times faster).

load() without a path looks, in order, at:
  1. the path in the environment variable LORVANE_LIBRARY;
  2. next to this package (the package directory and its parent);
  3. the library directory of an installation prefix this package sits in
     (PREFIX/lib/lorvane/python/lorvane -> PREFIX/lib, PREFIX/bin);
  4. the system's library search path.
"""

import ctypes
import ctypes.util
import os
import sys
import types

try:
    import numpy as _np
except ImportError:  # NumPy is optional here
    _np = None

from ._exports import EXPORTS

# (name, arity) of each function the module exports.
FUNCTIONS = tuple((name, arity) for name, _ordinal, arity, _arguments, _description in EXPORTS)

if sys.platform == "win32":
    _LIBRARY_NAMES = ("lorvane.dll",)
elif sys.platform == "darwin":
    _LIBRARY_NAMES = ("liblorvane.dylib",)
else:
    _LIBRARY_NAMES = ("liblorvane.so", "liblorvane.so.1")


def _candidates():
    env = os.environ.get("LORVANE_LIBRARY")
    if env:
        yield env
        return
    here = os.path.dirname(os.path.abspath(__file__))
    dirs = [here, os.path.dirname(here)]
    # Installed as PREFIX/<libdir>/lorvane/python/lorvane: walk up to the
    # prefix and look in its library and binary directories.
    ancestor = here
    for _ in range(5):
        ancestor = os.path.dirname(ancestor)
        dirs += [os.path.join(ancestor, "lib"), os.path.join(ancestor, "lib64"),
                 os.path.join(ancestor, "bin")]
        # Debian's multiarch library directory (PREFIX/lib/x86_64-linux-gnu).
        multiarch = getattr(sys.implementation, "_multiarch", None)
        if multiarch:
            dirs.append(os.path.join(ancestor, "lib", multiarch))
    for d in dirs:
        for name in _LIBRARY_NAMES:
            path = os.path.join(d, name)
            if os.path.isfile(path):
                yield path
    found = ctypes.util.find_library("lorvane")
    if found:
        yield found


def _open(path):
    # On 32-bit Windows the functions are __stdcall: WinDLL pops nothing
    # itself and lets the callee remove the arguments.
    loader = ctypes.WinDLL if (sys.platform == "win32" and ctypes.sizeof(ctypes.c_void_p) == 4) \
        else ctypes.CDLL
    return loader(path)


def _wrap(lib, name, arity):
    c_function = getattr(lib, name)
    c_function.restype = ctypes.c_double
    c_function.argtypes = [ctypes.c_double] * arity

    def function(*args):
        if len(args) != arity:
            raise TypeError("%s() takes %d arguments (%d given)" % (name, arity, len(args)))
        if _np is not None and any(isinstance(a, (_np.ndarray, list, tuple)) for a in args):
            arrays = _np.broadcast_arrays(*[_np.asarray(a, dtype=_np.float64) for a in args])
            out = _np.empty(arrays[0].shape, dtype=_np.float64)
            flat = [a.ravel() for a in arrays]
            result = out.reshape(-1)
            for i in range(result.size):
                result[i] = c_function(*[float(a[i]) for a in flat])
            return out
        return c_function(*[float(a) for a in args])

    function.__name__ = name
    function.__qualname__ = name
    return function


def load(path=None):
    """The five functions of the shared library at path (or found as the
    module docstring says), as a namespace with the attribute path."""
    errors = []
    for candidate in ([path] if path else _candidates()):
        try:
            lib = _open(candidate)
        except OSError as e:
            errors.append("%s: %s" % (candidate, e))
            continue
        functions = {name: _wrap(lib, name, arity) for name, arity in FUNCTIONS}
        return types.SimpleNamespace(path=candidate, **functions)
    raise OSError("cannot load the lorvane shared library; set LORVANE_LIBRARY to its path"
                  + "".join("\n  " + e for e in errors))
