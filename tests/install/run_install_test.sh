#!/usr/bin/env bash
# Installs the build tree into a temporary prefix, then builds and runs the
# consumers of consume_prefix.sh against it.
# Usage: run_install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null
bash "$source/tests/install/consume_prefix.sh" "$prefix" "$source"
bash "$source/tests/install/readme_examples.sh" "$prefix" "$source"

if /usr/bin/python3 -c "import numpy, venv" 2>/dev/null; then
    echo "-- tools/install-python.sh into a virtual environment"
    /usr/bin/python3 -m venv --system-site-packages "$work/venv"
    LORVANE_PYTHON_BUILD_DIR="$work/python-build" bash "$source/tools/install-python.sh" "$work/venv/bin/python"
    "$work/venv/bin/python" -c "
import lorvane
assert lorvane.backend == 'ufunc' and lorvane.library_path.startswith('$work/venv'), lorvane.library_path
print(lorvane.NIG_Call_BS_style(100.0, 100.0, 1.0, 0.03, 15.0, -5.0, 0.5, 0.18, 5.0))"
fi
echo "install test passed"
