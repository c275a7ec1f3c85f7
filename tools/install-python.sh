#!/usr/bin/env bash
# Installs the Python package lorvane, with its NumPy extension, into the
# environment of a Python interpreter (default: python3 on PATH): the virtual
# environment it belongs to, else the user's site-packages. Needs only
# Debian's packages: cmake ninja-build g++ python3-dev python3-numpy.
#
# Usage: bash tools/install-python.sh [PYTHON]
#   LORVANE_PYTHON_BUILD_DIR  build directory (default build/python-install)
set -euo pipefail
cd "$(dirname "$0")/.."
python=$(command -v "${1:-python3}")
target=$("$python" -c '
import site, sys, sysconfig
in_venv = sys.prefix != sys.base_prefix
print(sysconfig.get_path("platlib") if in_venv else site.getusersitepackages())')
build=${LORVANE_PYTHON_BUILD_DIR:-build/python-install}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DLORVANE_BUILD_TESTS=OFF -DLORVANE_BUILD_BENCH=OFF -DLORVANE_BUILD_TOOLS=OFF \
    -DLORVANE_BUILD_PYTHON=ON -DPython3_EXECUTABLE="$python" \
    -DLORVANE_PYTHON_INSTALL_DIR="$target" >/dev/null
cmake --build "$build" -j"$(nproc)" --target lorvane_ufuncs lorvane_companion_ufuncs
cmake --install "$build" --component python >/dev/null
cd /
"$python" -c 'import lorvane; print("installed lorvane (%s backend) as %s" % (lorvane.backend, lorvane.library_path))'
