#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Cross builds and their tests: the 32-bit Windows DLL (contract read from
# the binary), the 64-bit Windows DLL (a host program under Wine) and the
# 32-bit x86 Linux build (the whole suite under qemu-i386-static). The native
# x86-64 library (the library workflow) is the reference their results are
# compared with (the presets' LORVANE_REFERENCE_LIBRARY).
set -euo pipefail
cd "$(dirname "$0")/../.."

cmake --workflow --preset library >/dev/null
for preset in win32 win64 linux-i386; do
    echo "-- ${preset}"
    cmake --workflow --preset "${preset}"
done

# Wine's server outlives the programs it ran by a few seconds; let it finish
# so that the stage leaves no process behind.
WINEPREFIX="$PWD/build/win64/wineprefix" /usr/lib/wine/wineserver64 -w || true
