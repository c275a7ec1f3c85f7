# SPDX-License-Identifier: BSD-3-Clause
"""The examples run on their sample data: the return series' fit and the
chain's calibration find the laws the samples were drawn from, and the
plots are written."""
import os
import subprocess
import sys

import pytest

pytest.importorskip("lorvane._companion")
pytest.importorskip("pandas")
pytest.importorskip("matplotlib")

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


def run(script, *args):
    return subprocess.run([sys.executable, os.path.join(ROOT, "examples", script), *args],
                          check=True, capture_output=True, text=True).stdout


def is_png(path):
    with open(path, "rb") as f:
        return f.read(8) == b"\x89PNG\r\n\x1a\n"


def test_fit_returns(tmp_path):
    data = os.path.join(ROOT, "examples", "data", "sample_returns.csv")
    png = str(tmp_path / "fit.png")
    out = run("fit_returns.py", data, "--column", "log_return", "--plot", png)
    assert "2500 returns" in out and "converged" in out and "NOT" not in out
    # The law the series was drawn from: NIG(55, -6, 0.011, 0.0016).
    line = next(l for l in out.splitlines() if l.startswith("NIG law:"))
    values = dict(part.strip().split(" = ") for part in line[len("NIG law:"):].split(","))
    assert float(values["alpha"]) == pytest.approx(55.0, rel=0.2)
    assert float(values["delta"]) == pytest.approx(0.011, rel=0.1)
    assert is_png(png)
    prices = run("fit_returns.py", data, "--column", "close", "--prices")
    assert "2499 returns" in prices


def test_fit_returns_names_a_bad_column(tmp_path):
    bad = tmp_path / "bad.csv"
    bad.write_text("date,r\n2020-01-01,0.01\n2020-01-02,x\n2020-01-03,0.02\n")
    result = subprocess.run([sys.executable, os.path.join(ROOT, "examples", "fit_returns.py"),
                             str(bad), "--column", "r"], capture_output=True, text=True)
    assert result.returncode == 1 and "not numbers, first on data row 2" in result.stderr


def test_calibrate_chain(tmp_path):
    data = os.path.join(ROOT, "examples", "data", "sample_chain.csv")
    png = str(tmp_path / "smile.png")
    out = run("calibrate_chain.py", data, "--spot", "100", "--rate", "0.03", "--dividend",
              "0.015", "--plot", png)
    # The law the chain was made with: NIG(9, -3.5, 0.35) per year, quotes
    # with 0.15 vol points of noise.
    line = out.splitlines()[0]
    values = dict(part.strip().split(" = ") for part in line.split(":")[1].split(","))
    assert float(values["alpha"]) == pytest.approx(9.0, rel=0.05)
    assert float(values["beta"]) == pytest.approx(-3.5, rel=0.05)
    assert float(values["delta"]) == pytest.approx(0.35, rel=0.05)
    assert "converged" in out and "vol points over 90 quotes" in out
    assert is_png(png)
