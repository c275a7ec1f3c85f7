# SPDX-License-Identifier: BSD-3-Clause
"""How the package hands back the ufuncs' results."""
import numpy as np


def plain(value):
    """A Python float for a 0-d result, the array otherwise."""
    if isinstance(value, np.ndarray) and value.ndim == 0:
        return value[()].item()
    if isinstance(value, np.generic):
        return value.item()
    return value
