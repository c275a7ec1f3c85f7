# SPDX-License-Identifier: BSD-3-Clause
"""The examples in the docstrings of lorvane.nig and the options functions
run and print what they say."""
import doctest

import numpy as np
import pytest

import lorvane

pytest.importorskip("lorvane._companion")


@pytest.mark.parametrize("module", ["distribution", "options"])
def test_examples(module):
    import importlib
    result = doctest.testmod(importlib.import_module("lorvane." + module),
                             extraglobs={"lorvane": lorvane, "np": np},
                             optionflags=doctest.ELLIPSIS)
    assert result.attempted > 0 and result.failed == 0
