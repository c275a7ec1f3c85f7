#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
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

# The Python package by pip (and tools/install-python.sh) is checked by
# tests/python_install/check_pip_install.sh.
echo "install test passed"
