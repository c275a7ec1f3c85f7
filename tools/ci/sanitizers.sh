#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# The native test suite under AddressSanitizer with UndefinedBehaviorSanitizer,
# then under ThreadSanitizer. Any sanitizer report fails the run.
set -euo pipefail
cd "$(dirname "$0")/../.."
for preset in asan tsan; do
    echo "-- ${preset}"
    cmake --workflow --preset "${preset}"
done
