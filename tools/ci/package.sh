#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Release archives: builds them with CPack and checks what is inside each.
#   lorvane-<version>-win32.zip, -win64.zip   tests/package/check_windows_zip.py
#   .tar.gz and the .deb files for Linux      tests/package/check_linux_packages.sh
#   (liblorvane1, liblorvane-dev, python3-lorvane, lorvane-tool; lintian)
# The archives are left in build/package-*/.
set -euo pipefail
cd "$(dirname "$0")/../.."

version=$(sed -n 's/^project(lorvane VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
for preset in package-linux package-win32 package-win64; do
    echo "-- ${preset}"
    rm -f build/"${preset}"/*.zip build/"${preset}"/*.deb build/"${preset}"/*.tar.gz
    cmake --workflow --preset "${preset}" >/dev/null
done

python3 tests/package/check_windows_zip.py --bits 32 --compiler i686-w64-mingw32-gcc-posix \
    --objdump i686-w64-mingw32-objdump "build/package-win32/lorvane-${version}-win32.zip"
python3 tests/package/check_windows_zip.py --bits 64 --compiler x86_64-w64-mingw32-gcc-posix \
    --objdump x86_64-w64-mingw32-objdump "build/package-win64/lorvane-${version}-win64.zip"
bash tests/package/check_linux_packages.sh build/package-linux/lorvane-"${version}"-linux-*.tar.gz . \
    build/package-linux/*_"${version}"-1_*.deb
