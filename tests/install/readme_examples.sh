#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# The programs on the README's first screen (its first 80 lines), built and
# run against an installed lorvane: C through pkg-config, C++ through the
# CMake package, Python and the command line from the prefix. Each must
# print the price the README states.
# Usage: readme_examples.sh PREFIX SOURCE_DIR
set -euo pipefail
prefix=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The fenced blocks of the first 80 lines, one file per language.
head -n 80 "$source/README.md" | awk -v dir="$work" '
    /^```(c|cpp|python|sh)$/ { file = dir "/price." substr($0, 4); next }
    /^```$/ { file = ""; next }
    file { print > file }'
for f in price.c price.cpp price.python price.sh; do
    [ -s "$work/$f" ] || { echo "the README's first 80 lines lack the ${f#price.} example"; exit 1; }
done
expected=$(head -n 80 "$source/README.md" | grep -o 'Each prints `[0-9.]*`' | grep -o '[0-9][0-9.]*' || true)
[ -n "$expected" ] || { echo "the README does not state the price its examples print"; exit 1; }
check() {
    [ "$2" = "$expected" ] || { echo "README $1 example printed '$2', the README says $expected"; exit 1; }
    echo "README $1 example: $2"
}

libdir=$(dirname "$(find "$prefix" -name liblorvane.so.1 | head -n 1)")
if command -v pkg-config >/dev/null; then
    export PKG_CONFIG_PATH=$libdir/pkgconfig
    cc -std=c99 -Wall -Wextra -Wpedantic -Werror "$work/price.c" \
        $(pkg-config --cflags --libs lorvane lorvane-companion) -o "$work/price_c"
    check C "$(LD_LIBRARY_PATH=$libdir "$work/price_c")"
fi

mkdir -p "$work/cpp"
cp "$work/price.cpp" "$work/cpp/price.cpp"
cat > "$work/cpp/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.21)
project(price LANGUAGES CXX)
find_package(lorvane CONFIG REQUIRED)
add_executable(price price.cpp)
target_compile_features(price PRIVATE cxx_std_17)
target_link_libraries(price PRIVATE lorvane::lorvane lorvane::companion)
CMAKE
cmake -S "$work/cpp" -B "$work/cpp/build" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build "$work/cpp/build" >/dev/null
check C++ "$("$work/cpp/build/price")"

pydir=$(dirname "$(dirname "$(find "$prefix" -path '*/python/lorvane/__init__.py')")")
python=python3
[ -x /usr/bin/python3 ] && python=/usr/bin/python3
if compgen -G "$pydir/lorvane/_ufuncs*.so" >/dev/null; then
    check Python "$(env -u LORVANE_LIBRARY PYTHONPATH="$pydir" "$python" "$work/price.python")"
fi

# The command line prints the book back with mu, upper and the price.
row=$(env -u LORVANE_LIBRARY PATH="$prefix/bin:$PATH" bash "$work/price.sh" | tail -n 1)
check "command-line" "${row##*,}"
