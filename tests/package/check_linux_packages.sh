#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Checks the Linux release packages.
#   The four .deb files, split as Debian splits a library: liblorvane1 (the
#   versioned shared libraries), liblorvane-dev (headers, unversioned links,
#   static archives, CMake package, pkg-config files), python3-lorvane (in
#   Debian's dist-packages) and lorvane-tool. Each holds exactly its files,
#   its copyright (machine-readable) and changelog.Debian.gz, the
#   dependencies that make it work, and lintian finds no error in it. They
#   install with dpkg into a private root (leaving the system alone), work
#   there (the tool with the runtime package alone, then consumers through
#   the CMake package, pkg-config and Python) and purge without a trace.
#   The .tar.gz holds the same program files, the licence and a README, and
#   consumers build and run against it where it is unpacked.
# Usage: check_linux_packages.sh TGZ SOURCE_DIR DEB...
set -euo pipefail
tgz=$(realpath "$1")
source=$(realpath "$2")
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*"; exit 1; }

multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)
lib=lib/$multiarch
pydir=lib/python3/dist-packages/lorvane

declare -A deb
for file in "$@"; do
    deb[$(dpkg-deb -f "$file" Package)]=$(realpath "$file")
done
packages="liblorvane1 liblorvane-dev python3-lorvane lorvane-tool"
[ "$(echo "${!deb[@]}" | tr ' ' '\n' | sort)" = "$(echo $packages | tr ' ' '\n' | sort)" ] ||
    fail "expected the packages $packages, got: ${!deb[*]}"

# Each package's files, as paths under /usr; the Python package also holds
# the export list the build writes (_exports.py, also kept in the source
# tree: listed once) and the compiled extension.
declare -A files
files[liblorvane1]="$lib/liblorvane.so.1
$lib/liblorvane.so.1.0.0
$lib/liblorvane_companion.so.1
$lib/liblorvane_companion.so.1.0.0
share/lintian/overrides/liblorvane1"
files[liblorvane-dev]="include/lorvane.h
include/lorvane_companion.h
include/lorvane_companion_api.h
include/lorvane_distribution.h
include/lorvane_inputs.h
include/lorvane_options.h
$lib/cmake/lorvane/lorvaneConfig.cmake
$lib/cmake/lorvane/lorvaneConfigVersion.cmake
$lib/cmake/lorvane/lorvaneTargets-release.cmake
$lib/cmake/lorvane/lorvaneTargets.cmake
$lib/liblorvane.a
$lib/liblorvane.so
$lib/liblorvane_companion.a
$lib/liblorvane_companion.so
$lib/pkgconfig/lorvane-companion.pc
$lib/pkgconfig/lorvane.pc"
files[python3-lorvane]=$({ (cd "$source/python/lorvane" && find . -type f ! -path '*__pycache__*') |
    sed "s|^\.|$pydir|"; echo "$pydir/_exports.py"; } | sort -u)
files[lorvane-tool]="bin/lorvane
share/man/man1/lorvane.1.gz"
# What each package depends on, beside what dpkg-shlibdeps finds.
version=$(dpkg-deb -f "${deb[liblorvane1]}" Version)
declare -A needs
needs[liblorvane1]=""
needs[liblorvane-dev]="liblorvane1 (= $version)"
needs[python3-lorvane]="python3-numpy|liblorvane1 (= $version)|python3 (<<"
needs[lorvane-tool]="liblorvane1 (= $version)"
declare -A section=([liblorvane1]=libs [liblorvane-dev]=libdevel [python3-lorvane]=python [lorvane-tool]=science)

case "$(basename "$tgz")" in lorvane-"${version%-*}"-linux-*.tar.gz) ;; *) fail "$tgz does not carry version ${version%-*}" ;; esac

for p in $packages; do
    echo "-- $p: metadata and contents"
    f=${deb[$p]}
    [ "$(dpkg-deb -f "$f" Version)" = "$version" ] || fail "$p: version $(dpkg-deb -f "$f" Version), not $version"
    [ "$(dpkg-deb -f "$f" Architecture)" = "$(dpkg --print-architecture)" ] || fail "$p: architecture"
    [ "$(dpkg-deb -f "$f" Section)" = "${section[$p]}" ] || fail "$p: section $(dpkg-deb -f "$f" Section)"
    [ "$(dpkg-deb -f "$f" Priority)" = optional ] || fail "$p: priority"
    [[ "$(dpkg-deb -f "$f" Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] ||
        fail "$p: maintainer '$(dpkg-deb -f "$f" Maintainer)' is not 'Name <address>'"
    synopsis=$(dpkg-deb -f "$f" Description | sed -n 1p)
    [ ${#synopsis} -le 80 ] && [ "$(dpkg-deb -f "$f" Description | wc -l)" -ge 2 ] ||
        fail "$p: description '$synopsis' (a synopsis of at most 80 characters and a long description)"
    depends=$(dpkg-deb -f "$f" Depends)
    IFS='|' read -ra wanted <<<"${needs[$p]}"
    for w in "${wanted[@]}"; do
        [[ "$depends" == *"$w"* ]] || fail "$p: Depends '$depends' lacks '$w'"
    done
    doc=share/doc/$p
    expected=$(printf '%s\n%s\n%s\n' "${files[$p]}" "$doc/changelog.Debian.gz" "$doc/copyright" | sort)
    found=$(dpkg-deb -c "$f" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./usr/||' | sort)
    if [ "$p" = python3-lorvane ]; then
        missing=$(comm -23 <(echo "$expected") <(echo "$found"))
        extra=$(comm -13 <(echo "$expected") <(echo "$found") | grep -v "^$pydir/[^/]*\.so$" || true)
        [ -z "$missing$extra" ] || fail "$p: missing: $missing; unexpected: $extra"
    else
        diff <(echo "$expected") <(echo "$found") || fail "$p: files differ from the expected list (< expected, > found)"
    fi
    dpkg-deb -x "$f" "$work/x-$p"
    [ "$(head -1 "$work/x-$p/usr/$doc/copyright")" = \
        'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ] ||
        fail "$p: copyright is not machine-readable"
    grep -q '^License: BSD-3-Clause$' "$work/x-$p/usr/$doc/copyright" || fail "$p: copyright names no BSD-3-Clause"
    changelog_top=$(zcat "$work/x-$p/usr/$doc/changelog.Debian.gz" | sed -n 1p)
    [[ "$changelog_top" == "lorvane ($version) "* ]] ||
        fail "$p: changelog.Debian.gz starts with '$changelog_top', not version $version"
done

echo "-- no run path, and the tool opens the versioned library"
for f in "$work/x-lorvane-tool/usr/bin/lorvane" "$work"/x-liblorvane1/usr/"$lib"/*.so.1.0.0; do
    if readelf -d "$f" | grep -Eq 'RPATH|RUNPATH'; then fail "$f has a run path"; fi
done
grep -aqF 'liblorvane.so.1' "$work/x-lorvane-tool/usr/bin/lorvane" || fail "the tool does not name liblorvane.so.1"

echo "-- lintian"
lintian --fail-on error "${deb[@]}" >"$work/lintian.log" 2>&1 || { cat "$work/lintian.log"; fail "lintian reports errors"; }
grep -E '^[EW]: ' "$work/lintian.log" || true
# The tool has its manual page, and lintian finds nothing to say about it.
if grep -E ': (no-manual-page|groff-message|bad-whatis-entry|manual-page|manpage)' "$work/lintian.log"; then
    fail "lintian finds fault with a manual page"
fi

echo "-- dependencies resolve on this system"
apt-get install --simulate --no-install-recommends "${deb[@]}" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; fail "the packages' dependencies do not resolve"; }

root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
# The dependencies were resolved against this system above; the private root
# has no package database of its own (hence --force-depends), and ldconfig's
# trigger is the system's business.
dpkg_root() {
    dpkg --root="$root" --force-not-root --force-depends --force-script-chrootless --log=/dev/null "$@" \
        >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg $*"; }
}

echo "-- the runtime and the tool alone, in $root"
dpkg_root -i "${deb[liblorvane1]}" "${deb[lorvane-tool]}"
exports=$(nm -D --defined-only "$root/usr/$lib/liblorvane.so.1" | awk '{print $3}' | sort | tr '\n' ' ')
[ "$exports" = "BesselK1 NIG_Call_BS_style cdfN pdfNIG theIntegrand_BS_style " ] ||
    fail "liblorvane.so.1 exports: $exports"
out=$(env -u LORVANE_LIBRARY "$root/usr/bin/lorvane" cdfN 0) || fail "the tool without the development package"
[ "$out" = 0.5 ] || fail "lorvane cdfN 0 printed '$out'"

echo "-- all four, and their consumers"
dpkg_root -i "${deb[liblorvane-dev]}" "${deb[python3-lorvane]}"
for p in $packages; do
    dpkg --root="$root" -s "$p" | grep "^Status: install ok installed" >/dev/null || fail "dpkg does not list $p as installed"
done
bash "$source/tests/install/consume_prefix.sh" "$root/usr" "$source"
# Python from dist-packages as Debian's python3 reads it, with NumPy's ufuncs.
env -u LORVANE_LIBRARY PYTHONPATH="$root/usr/lib/python3/dist-packages" /usr/bin/python3 -c "
import lorvane
assert lorvane.__file__.startswith('$root/usr/lib/python3/dist-packages/'), lorvane.__file__
assert lorvane.backend == 'ufunc', lorvane.backend
assert lorvane.cdfN(0.0) == 0.5"

echo "-- purge"
dpkg_root -P $packages
left=$(find "$root/usr" -type f 2>/dev/null || true)
[ -z "$left" ] || fail "files left after purge: $left"

echo "-- the .tar.gz"
tgz_files=$(tar tzf "$tgz" | grep -v '/$' | sed 's|^[^/]*/||' | sort)
top=$(tar tzf "$tgz" | sed -n 1p | cut -d/ -f1)
[ "$top" = "$(basename "$tgz" .tar.gz)" ] || fail "the .tar.gz's top folder is $top"
deb_files=$(for p in $packages; do echo "${files[$p]}"; done | grep -v '^share/lintian/')
expected=$(printf '%s\nREADME.txt\nshare/doc/lorvane/LICENSE\n' "$deb_files" | sort)
missing=$(comm -23 <(echo "$expected") <(echo "$tgz_files"))
extra=$(comm -13 <(echo "$expected") <(echo "$tgz_files") | grep -v "^$pydir/[^/]*\.so$" || true)
[ -z "$missing$extra" ] || fail "the .tar.gz: missing: $missing; unexpected: $extra"
[[ "$(tar xzOf "$tgz" "$top/README.txt")" == *"LD_LIBRARY_PATH=DIR/$lib"* ]] ||
    fail "the .tar.gz's README does not say how to point the loader at $lib"
mkdir "$work/tgz"
tar xzf "$tgz" -C "$work/tgz"
bash "$source/tests/install/consume_prefix.sh" "$work/tgz/$top" "$source"
echo "Linux packages passed"
