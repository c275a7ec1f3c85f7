#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Installs the Python package lorvane, with its NumPy extension, into the
# environment of a Python interpreter (default: python3 on PATH) with pip:
#
#   PYTHON -m pip install --no-build-isolation [PIP OPTIONS] SOURCE_DIR
#
# pip, setuptools, NumPy, CMake, a C++ compiler and Python's headers must be
# there (Debian: python3-pip python3-numpy python3-dev cmake g++); nothing is
# downloaded. Every message of pip and of the build is shown. Debian's own
# python3 refuses packages outside a virtual environment (PEP 668): make one
# with 'python3 -m venv --system-site-packages ENV' and pass ENV/bin/python.
# Remove the package with 'PYTHON -m pip uninstall lorvane'.
#
# Usage: bash tools/install-python.sh [PYTHON [PIP OPTIONS...]]
set -euo pipefail
source=$(cd "$(dirname "$0")/.." && pwd)
python=$(command -v "${1:-python3}") || { echo "install-python.sh: no interpreter '${1:-python3}'" >&2; exit 1; }
shift || true
echo "+ $python -m pip install --no-build-isolation $* $source" >&2
"$python" -m pip install --no-build-isolation "$@" "$source"
cd /
"$python" -c 'import lorvane; print("installed lorvane %s (%s backend) as %s" % (lorvane.__version__, lorvane.backend, lorvane.library_path))'
