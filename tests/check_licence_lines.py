# SPDX-License-Identifier: BSD-3-Clause
"""Every source file of the project carries the licence's SPDX line in its
first comment (within its first three lines, after a shebang or a VBA
attribute line). Run from the source tree: python3 tests/check_licence_lines.py"""
import os
import re
import subprocess
import sys

TAG = "SPDX-License-Identifier: BSD-3-Clause"
SOURCE_SUFFIXES = (".c", ".cpp", ".h", ".inc", ".py", ".pyi", ".sh", ".cmake", ".bas", ".map")
# Manual pages, as written (lorvane.1) or filled in by CMake (lorvane.1.in):
# the licence line is a troff comment, .\" SPDX-License-Identifier: ...
MAN_PAGE = re.compile(r"\.[1-9](\.in)?$")


def source_files(root):
    listed = subprocess.run(["git", "-C", root, "ls-files"], capture_output=True, text=True, check=True)
    for path in listed.stdout.split():
        if path.startswith("tests/data/") or "/corpus/" in path:
            continue  # data, not source
        if path.endswith(SOURCE_SUFFIXES) or os.path.basename(path) == "CMakeLists.txt" or MAN_PAGE.search(path):
            yield path


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    missing = []
    for path in source_files(root):
        with open(os.path.join(root, path), encoding="utf-8") as f:
            head = [f.readline() for _ in range(3)]
        if not any(TAG in line for line in head):
            missing.append(path)
    for path in missing:
        print("%s: no '%s' in its first comment" % (path, TAG))
    print("%d source files without the licence line" % len(missing))
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
