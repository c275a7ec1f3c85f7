# SPDX-License-Identifier: BSD-3-Clause
# Type stub of the package lorvane: the public functions with their
# parameters, for editors and type checkers.
from types import ModuleType
from typing import Optional, Union, overload

import numpy as np
from numpy.typing import ArrayLike, NDArray

__version__: str
SAFE_UPPER_TOL: float
backend: str
library_path: str
ufuncs: Optional[ModuleType]

_Array = NDArray[np.float64]

@overload
def cdfN(x: float, *, out: None = ...) -> float: ...
@overload
def cdfN(x: ArrayLike, *, out: Optional[_Array] = ...) -> Union[float, _Array]: ...
@overload
def BesselK1(x: float, *, out: None = ...) -> float: ...
@overload
def BesselK1(x: ArrayLike, *, out: Optional[_Array] = ...) -> Union[float, _Array]: ...
@overload
def pdfNIG(x: float, alpha: float, beta: float, delta: float, mu: float, *, out: None = ...) -> float: ...
@overload
def pdfNIG(x: ArrayLike, alpha: ArrayLike, beta: ArrayLike, delta: ArrayLike, mu: ArrayLike, *,
           out: Optional[_Array] = ...) -> Union[float, _Array]: ...
@overload
def theIntegrand_BS_style(alpha: float, beta: float, delta: float, mu: float, x: float, *,
                          out: None = ...) -> float: ...
@overload
def theIntegrand_BS_style(alpha: ArrayLike, beta: ArrayLike, delta: ArrayLike, mu: ArrayLike, x: ArrayLike, *,
                          out: Optional[_Array] = ...) -> Union[float, _Array]: ...
@overload
def NIG_Call_BS_style(S: float, K: float, T: float, r: float, alpha: float, beta: float, delta: float,
                      mu: float, upper: float, *, out: None = ...) -> float: ...
@overload
def NIG_Call_BS_style(S: ArrayLike, K: ArrayLike, T: ArrayLike, r: ArrayLike, alpha: ArrayLike,
                      beta: ArrayLike, delta: ArrayLike, mu: ArrayLike, upper: ArrayLike, *,
                      out: Optional[_Array] = ...) -> Union[float, _Array]: ...
@overload
def martingale_mu(r: float, alpha: float, beta: float, delta: float, *, out: None = ...) -> float: ...
@overload
def martingale_mu(r: ArrayLike, alpha: ArrayLike, beta: ArrayLike, delta: ArrayLike, *,
                  out: Optional[_Array] = ...) -> Union[float, _Array]: ...
@overload
def safe_upper(alpha: float, beta: float, delta: float, mu: float, T: float, tol: float = ..., *,
               out: None = ...) -> float: ...
@overload
def safe_upper(alpha: ArrayLike, beta: ArrayLike, delta: ArrayLike, mu: ArrayLike, T: ArrayLike,
               tol: ArrayLike = ..., *, out: Optional[_Array] = ...) -> Union[float, _Array]: ...

# The companion library's law and options (typed in their own modules).
from . import distribution as distribution, options as options
from .distribution import nig as nig
from .options import (CalibrationResult as CalibrationResult, QuoteWarning as QuoteWarning,
                      calibrate as calibrate, call as call, greeks as greeks, implied_vol as implied_vol,
                      put as put)
