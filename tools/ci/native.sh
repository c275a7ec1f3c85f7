#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Native release build and its whole test suite (gcc, warnings as errors),
# then every target built with clang, warnings as errors.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --workflow --preset release
cmake --workflow --preset clang

# The checked-in Bessel coefficient tables are exactly what their generator
# writes (Debian's python3 carries mpmath and NumPy).
/usr/bin/python3 tools/gen/gen_bessel_k1_tables.py --check
