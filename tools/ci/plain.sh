#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# The build as a new user or a parent project drives it, from a clean clone
# of the committed tree, with none of the optional peers:
#   1. cmake -S . -B build; cmake --build build; ctest --test-dir build
#      with GSL, Boost and Google Benchmark hidden: the benchmarks and the
#      scanner are skipped with one status line, everything else builds and
#      passes;
#   2. a project that adds the source tree with add_subdirectory
#      (tests/subproject) gets the libraries only and builds against them.
set -euo pipefail
cd "$(dirname "$0")/../.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
git clone --quiet . "$work/src"

echo "-- plain configure, no peers"
cmake -S "$work/src" -B "$work/build" \
    -DCMAKE_DISABLE_FIND_PACKAGE_GSL=ON -DCMAKE_DISABLE_FIND_PACKAGE_Boost=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON | tee "$work/configure.log"
grep -q -- "-- lorvane: benchmarks and scan_bessel_k1 skipped, Google Benchmark, GSL, Boost not found" \
    "$work/configure.log" || { echo "no status line naming the missing peers"; exit 1; }
cmake --build "$work/build" -j"$(nproc)"
ctest --test-dir "$work/build" -j"$(nproc)" --output-on-failure --no-tests=error

echo "-- add_subdirectory"
cmake -S "$work/src/tests/subproject" -B "$work/subproject" -DLORVANE_SOURCE_DIR="$work/src" >/dev/null
cmake --build "$work/subproject" -j"$(nproc)"
ctest --test-dir "$work/subproject" --output-on-failure --no-tests=error
