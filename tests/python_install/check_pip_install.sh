#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# The Python package installed as users install it, each in a fresh virtual
# environment (with the system's site packages, for Debian's NumPy), from a
# copy of the source tree and without network access:
#   1. pip install --no-build-isolation: import, run, version, signatures,
#      the licence in the metadata; pip uninstall leaves nothing behind;
#   2. a wheel from python3 -m build --wheel --no-isolation: its contents,
#      then install, import, run, uninstall likewise;
#   3. a Python without NumPy: pip and tools/install-python.sh stop at once
#      and say that NumPy is missing and how to get it.
# Usage: check_pip_install.sh SOURCE_DIR VERSION [PYTHON]   (PYTHON: /usr/bin/python3)
set -euo pipefail
source=$(realpath "$1")
version=$2
python=${3:-/usr/bin/python3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-2}
export PIP_NO_INDEX=1 PIP_DISABLE_PIP_VERSION_CHECK=1 PIP_NO_INPUT=1
unset LORVANE_LIBRARY PYTHONPATH

fail() { echo "FAIL: $*"; exit 1; }

# The files of the source tree as a clone has them (tracked, and new ones not
# ignored), so that the builds write nothing into the source tree.
mkdir "$work/src"
(cd "$source" && git ls-files -z --cached --others --exclude-standard |
    xargs -0 -I{} sh -c 'test -e "{}" && printf "%s\0" "{}"' | tar --null -T - -cf -) | tar -xf - -C "$work/src"

use_package() {  # VENV: import and run the installed package from outside the source tree
    (cd "$work" && "$1/bin/python" - "$1" "$version" <<'PY'
import inspect, os, sys
import lorvane
venv, version = sys.argv[1], sys.argv[2]
assert lorvane.backend == "ufunc", lorvane.backend
assert os.path.realpath(lorvane.library_path).startswith(os.path.realpath(venv)), lorvane.library_path
assert lorvane.__version__ == version, (lorvane.__version__, version)
assert list(inspect.signature(lorvane.safe_upper).parameters)[:6] == ["alpha", "beta", "delta", "mu", "T", "tol"]
mu = lorvane.martingale_mu(r=0.03, alpha=15, beta=-5, delta=0.5)
upper = lorvane.safe_upper(15, -5, 0.5, mu, T=1.0)
price = lorvane.NIG_Call_BS_style(S=100, K=100, T=1.0, r=0.03, alpha=15, beta=-5, delta=0.5, mu=mu, upper=upper)
assert abs(price - 9.18979728) < 1e-6, price
print("   imported lorvane %s from %s: price %.10f" % (lorvane.__version__, lorvane.library_path, price))
PY
    )
}

uninstall_cleanly() {  # VENV
    "$1/bin/python" -m pip uninstall -y lorvane >"$work/uninstall.log" 2>&1 || { cat "$work/uninstall.log"; fail "pip uninstall"; }
    if (cd "$work" && "$1/bin/python" -c "import lorvane" 2>/dev/null); then fail "lorvane still imports after pip uninstall"; fi
    left=$(find "$1/lib" -iname '*lorvane*' | head -5)
    [ -z "$left" ] || fail "pip uninstall left $left"
    echo "   uninstalled: nothing left"
}

echo "-- pip install --no-build-isolation into a fresh virtual environment"
"$python" -m venv --system-site-packages "$work/venv"
"$work/venv/bin/python" -m pip install --no-build-isolation "$work/src" >"$work/pip.log" 2>&1 ||
    { cat "$work/pip.log"; fail "pip install --no-build-isolation"; }
use_package "$work/venv"
"$work/venv/bin/python" -m pip show lorvane >"$work/show.log"
grep -q "^Version: $version$" "$work/show.log" || { cat "$work/show.log"; fail "pip show: version"; }
grep -q "^License: BSD-3-Clause$" "$work/show.log" || { cat "$work/show.log"; fail "pip show: licence"; }
uninstall_cleanly "$work/venv"

echo "-- a wheel from python3 -m build --wheel --no-isolation"
(cd "$work/src" && "$python" -m build --wheel --no-isolation --outdir "$work/dist" >"$work/build.log" 2>&1) ||
    { cat "$work/build.log"; fail "python3 -m build --wheel --no-isolation"; }
wheel=$(echo "$work"/dist/lorvane-"$version"-*.whl)
[ -f "$wheel" ] || fail "no wheel lorvane-$version-*.whl in $(ls "$work/dist")"
contents=$("$python" -m zipfile -l "$wheel")
for f in lorvane/__init__.py lorvane/__init__.pyi lorvane/py.typed lorvane/ctypes_binding.py lorvane/_version.py \
         "lorvane/_ufuncs.cpython-" "lorvane-$version.dist-info/LICENSE"; do
    grep -q "$f" <<<"$contents" || { echo "$contents"; fail "the wheel lacks $f"; }
done
"$python" -m venv --system-site-packages "$work/wheel-venv"
"$work/wheel-venv/bin/python" -m pip install "$wheel" >"$work/pip-wheel.log" 2>&1 ||
    { cat "$work/pip-wheel.log"; fail "pip install of the wheel"; }
use_package "$work/wheel-venv"
uninstall_cleanly "$work/wheel-venv"

echo "-- a Python without NumPy"
"$python" -m venv "$work/bare"
if "$work/bare/bin/python" -c "import numpy" 2>/dev/null; then
    echo "   skipped: a virtual environment without system site packages still imports numpy"
else
    for installer in pip script; do
        if [ $installer = pip ]; then
            command=("$work/bare/bin/python" -m pip install --no-build-isolation "$work/src")
        else
            command=(bash "$work/src/tools/install-python.sh" "$work/bare/bin/python")
        fi
        start=$SECONDS
        if "${command[@]}" >"$work/bare.log" 2>&1; then fail "$installer installed lorvane without NumPy"; fi
        grep -q "NumPy is missing" "$work/bare.log" || { cat "$work/bare.log"; fail "$installer does not say that NumPy is missing"; }
        grep -q "python3-numpy" "$work/bare.log" || { cat "$work/bare.log"; fail "$installer does not say how to get NumPy"; }
        echo "   $installer: stopped after $((SECONDS - start)) s, naming NumPy"
    done
fi
echo "Python installation passed"
