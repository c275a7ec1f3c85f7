#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Builds and runs small consumers against an installed lorvane: through the
# CMake package and through pkg-config, in C99 and in C++, plus the
# command-line tool and the Python package if the prefix has them.
# Usage: consume_prefix.sh PREFIX SOURCE_DIR
set -euo pipefail
prefix=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "-- CMake package"
generator=(); command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S "$source/tests/install/consumer" -B "$work/cmake-build" "${generator[@]}" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/cmake-build" >/dev/null
"$work/cmake-build/consumer_c"
"$work/cmake-build/consumer_cpp"
"$work/cmake-build/consumer_c_static"
"$work/cmake-build/consumer_inputs"
"$work/cmake-build/consumer_distribution"
# The shared consumer resolved the installed library, not the build tree's.
resolved=$(ldd "$work/cmake-build/consumer_c")
case "$resolved" in
    *"liblorvane.so.1 => $prefix/"*) ;;
    *) echo "consumer_c does not use the installed library"; echo "$resolved"; exit 1 ;;
esac
resolved=$(ldd "$work/cmake-build/consumer_distribution")
case "$resolved" in
    *"liblorvane_companion.so.1 => $prefix/"*) ;;
    *) echo "consumer_distribution does not use the installed companion"; echo "$resolved"; exit 1 ;;
esac

if command -v pkg-config >/dev/null; then
    echo "-- pkg-config"
    pcdir=$(dirname "$(find "$prefix" -name lorvane.pc)")
    export PKG_CONFIG_PATH=$pcdir
    libdir=$(pkg-config --variable=libdir lorvane)
    cc -std=c99 -Wall -Wextra -Wpedantic -Werror "$source/tests/install/consumer/consumer.c" \
        $(pkg-config --cflags --libs lorvane) -lm -o "$work/pc_c"
    c++ -std=c++17 -Wall -Wextra -Wpedantic -Werror "$source/tests/install/consumer/consumer.cpp" \
        $(pkg-config --cflags --libs lorvane) -o "$work/pc_cpp"
    LD_LIBRARY_PATH=$libdir "$work/pc_c"
    LD_LIBRARY_PATH=$libdir "$work/pc_cpp"
    # The companion, naming no archive: pkg-config gives the flags.
    cc -std=c99 -Wall -Wextra -Wpedantic -Werror "$source/tests/install/consumer/consumer_distribution.c" \
        $(pkg-config --cflags --libs lorvane-companion) -lm -o "$work/pc_distribution"
    LD_LIBRARY_PATH=$libdir "$work/pc_distribution"
else
    echo "-- pkg-config not found: the pkg-config consumers are skipped"
fi

if [ -x "$prefix/bin/lorvane" ]; then
    echo "-- command-line tool from the prefix"
    # It finds the prefix's library by itself.
    out=$(env -u LORVANE_LIBRARY "$prefix/bin/lorvane" cdfN 0)
    [ "$out" = 0.5 ] || { echo "lorvane cdfN 0 printed '$out'"; exit 1; }
    echo "-- its manual page"
    # Compressed as Debian wants it (gzip -9n): no name, no time stamp
    # (flags and mtime 0), maximum compression (extra flags 2).
    page=$prefix/share/man/man1/lorvane.1.gz
    [ -f "$page" ] || { echo "no manual page $page"; exit 1; }
    header=$(od -An -tu1 -N9 "$page" | xargs)
    [ "$header" = "31 139 8 0 0 0 0 0 2" ] || { echo "$page: gzip header '$header', not gzip -9n's"; exit 1; }
    if command -v man >/dev/null; then
        [ "$(man -M "$prefix/share/man" -w lorvane)" = "$page" ] || { echo "man -M does not find $page"; exit 1; }
        MANWIDTH=80 man -M "$prefix/share/man" lorvane 2>/dev/null | grep -q "lorvane calibrate CHAIN" ||
            { echo "man lorvane does not show the synopsis"; exit 1; }
    fi
fi

# Debian's interpreter, whose NumPy the extension was built against, if there.
python=python3
[ -x /usr/bin/python3 ] && python=/usr/bin/python3
if command -v "$python" >/dev/null; then
    echo "-- Python package from the prefix"
    # PREFIX/lib/lorvane/python/lorvane by default, PREFIX/lib/python3/dist-packages/lorvane
    # in the Debian package and the .tar.gz.
    pydir=$(dirname "$(find "$prefix" -path '*/lorvane/__init__.py' | head -1)")
    env -u LORVANE_LIBRARY PYTHONPATH=$(dirname "$pydir") "$python" -c \
        "import lorvane, sys; assert lorvane.library_path.startswith('$prefix'), lorvane.library_path; print(lorvane.backend, lorvane.cdfN(0.0))"
    if compgen -G "$pydir/_ufuncs*.so" >/dev/null && "$python" -c "import numpy" 2>/dev/null; then
        # The compiled ufuncs, and the worked-out inputs only they offer.
        env -u LORVANE_LIBRARY PYTHONPATH=$(dirname "$pydir") "$python" -c "
import lorvane
assert lorvane.backend == 'ufunc', lorvane.backend
print(lorvane.safe_upper(15.0, -5.0, 0.5, 0.18, 1.0))
# The companion's extension: the law as a distribution, and options.
assert abs(lorvane.nig(1.0, 0.0, 1.0).cdf(0.0) - 0.5) < 1e-13
print(lorvane.call(100.0, 100.0, 1.0, 0.03, 15.0, -5.0, 0.5))"
        # The ctypes fallback finds the installed shared library by itself.
        env -u LORVANE_LIBRARY PYTHONPATH=$(dirname "$pydir") "$python" -c "
import sys; sys.modules['lorvane._ufuncs'] = None
import lorvane
assert lorvane.backend == 'ctypes', lorvane.backend
assert lorvane.library_path.startswith('$prefix'), lorvane.library_path
print(lorvane.cdfN(0.0))"
    fi
else
    echo "-- python3 not found: the Python package is not tried"
fi
echo "consumers of $prefix passed"
