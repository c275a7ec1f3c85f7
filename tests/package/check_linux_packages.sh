#!/usr/bin/env bash
# Checks the Linux release packages: both hold the same files (shared and
# static library, the companion library, headers, CMake package, pkg-config
# files, command-line tool, Python package, the licence); the shared library exports exactly the five functions;
# the .deb's dependencies resolve on this system; the .deb installs with
# dpkg (into a private root, leaving the system alone) and the .tar.gz
# unpacks, and consumers build and run against each.
# Usage: check_linux_packages.sh DEB TGZ SOURCE_DIR
set -euo pipefail
deb=$(realpath "$1")
tgz=$(realpath "$2")
source=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

expected="bin/lorvane
include/lorvane.h
include/lorvane_companion.h
include/lorvane_companion_api.h
include/lorvane_distribution.h
include/lorvane_inputs.h
include/lorvane_options.h
lib/cmake/lorvane/lorvaneConfig.cmake
lib/cmake/lorvane/lorvaneConfigVersion.cmake
lib/cmake/lorvane/lorvaneTargets-release.cmake
lib/cmake/lorvane/lorvaneTargets.cmake
lib/liblorvane.a
lib/liblorvane.so
lib/liblorvane.so.1
lib/liblorvane.so.1.0.0
lib/liblorvane_companion.a
lib/liblorvane_companion.so
lib/liblorvane_companion.so.1
lib/liblorvane_companion.so.1.0.0
lib/pkgconfig/lorvane-companion.pc
lib/pkgconfig/lorvane.pc
share/doc/lorvane/LICENSE"
# The Python package: every file of python/lorvane, and whatever the build
# adds beside them (a compiled extension) in the same directory.
python_dir=lib/lorvane/python/lorvane
python_files=$(cd "$source/python/lorvane" && find . -type f ! -path '*__pycache__*' | sed "s|^\.|$python_dir|" | sort)

fail() { echo "FAIL: $*"; exit 1; }

echo "-- .deb metadata"
[ "$(dpkg-deb -f "$deb" Package)" = lorvane ] || fail "package name"
version=$(dpkg-deb -f "$deb" Version)
case "$(basename "$tgz")" in lorvane-"${version%-*}"-linux-*.tar.gz) ;; *) fail "$tgz does not carry version ${version%-*}" ;; esac
[ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture"
apt-get install --simulate --no-install-recommends "$deb" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; fail "the .deb's dependencies do not resolve: $(dpkg-deb -f "$deb" Depends)"; }

echo "-- contents"
deb_files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./usr/||' | sort)
tgz_files=$(tar tzf "$tgz" | grep -v '/$' | sed 's|^[^/]*/||' | sort)
for kind in deb tgz; do
    files=${kind}_files
    diff <(echo "$expected") <(echo "${!files}" | grep -v "^$python_dir/") ||
        fail "the .$kind's files differ from the expected list (< expected, > found)"
    missing=$(comm -23 <(echo "$python_files") <(echo "${!files}" | grep "^$python_dir/"))
    [ -z "$missing" ] || fail "the .$kind lacks files of the Python package: $missing"
done
[ "$deb_files" = "$tgz_files" ] || fail "the .deb and the .tar.gz hold different files"

echo "-- install the .deb with dpkg into $work/root"
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
# The dependencies were resolved against this system above; the private
# root has no package database of its own, and the maintainer scripts only
# run ldconfig.
dpkg --root="$root" --force-not-root --force-depends --force-script-chrootless --log=/dev/null \
    -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -i"; }
dpkg --root="$root" -s lorvane | grep -q "^Status: install ok installed" || fail "dpkg does not list lorvane as installed"
exports=$(nm -D --defined-only "$root/usr/lib/liblorvane.so" | awk '{print $3}' | sort | tr '\n' ' ')
[ "$exports" = "BesselK1 NIG_Call_BS_style cdfN pdfNIG theIntegrand_BS_style " ] ||
    fail "liblorvane.so exports: $exports"
bash "$source/tests/install/consume_prefix.sh" "$root/usr" "$source"
dpkg --root="$root" --force-not-root --force-script-chrootless --log=/dev/null -r lorvane >/dev/null 2>&1 ||
    fail "dpkg -r"
[ -z "$(find "$root/usr" -type f 2>/dev/null)" ] || fail "files left after removal: $(find "$root/usr" -type f)"

echo "-- unpack the .tar.gz"
mkdir "$work/tgz"
tar xzf "$tgz" -C "$work/tgz"
bash "$source/tests/install/consume_prefix.sh" "$(echo "$work"/tgz/*)" "$source"
echo "Linux packages passed"
