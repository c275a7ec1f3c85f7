#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-3-Clause
"""The files the build generates from the export list (module/exports.inc)
against the lists the independent contract checkers keep written out: the
binary check of the DLL (tests/binary/check_dll_contract.py: ordinals, names,
__stdcall argument bytes) and the release zip's check of lorvane.def
(tests/package/check_windows_zip.py).

Usage: check_export_files.py DIR     (DIR holds lorvane.def, lorvane_x64.def,
                                       lorvane_import.def and lorvane.map)
       check_export_files.py --list LIST --cmake CMAKE   the files written from
                                       another list by cmake/ExportList.cmake
With --expect TEXT (repeatable) the check succeeds only if it fails naming
each TEXT: this is how the check itself is tested.
Prints one line per difference and exits 1 if there is any.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

TESTS = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(TESTS, "binary"))
sys.path.insert(0, os.path.join(TESTS, "package"))
from check_dll_contract import EXPORT_TABLE  # noqa: E402
from check_windows_zip import check_def  # noqa: E402
from problem_report import report  # noqa: E402


def entries(text, pattern):
    return [m.groups() for m in re.finditer(pattern, text, re.M)]


def check(directory):
    problems = []

    def read(name):
        with open(os.path.join(directory, name), newline="") as f:
            return f.read()

    stdcall = [(name, name, str(size), str(ordinal)) for ordinal, (name, size) in sorted(EXPORT_TABLE.items())]
    plain = [(name, str(ordinal)) for ordinal, (name, _) in sorted(EXPORT_TABLE.items())]
    found = {
        "lorvane.def": (entries(read("lorvane.def"), r"^\s+(\w+) = (\w+)@(\d+) @(\d+)$"), stdcall),
        "lorvane_x64.def": (entries(read("lorvane_x64.def"), r"^\s+(\w+) @(\d+)$"), plain),
        "lorvane_import.def": (entries(read("lorvane_import.def"), r"^\s+(\w+)@\d+ @(\d+)$"), plain),
    }
    for name, (got, expected) in found.items():
        if got != expected:
            problems.append(f"{name} lists {got}, the DLL check expects {expected}")
    sizes = entries(read("lorvane_import.def"), r"^\s+(\w+)@(\d+) @\d+$")
    if sizes != [(name, str(size)) for _, (name, size) in sorted(EXPORT_TABLE.items())]:
        problems.append(f"lorvane_import.def gives the argument bytes {sizes}")
    for name in ("lorvane.def", "lorvane_x64.def"):
        zip_problems = []
        check_def(read(name), zip_problems)
        problems += [f"{name}: {p}" for p in zip_problems]

    version_script = read("lorvane.map")
    exported = re.search(r"global:(.*?)local:\s*\*;", version_script, re.S)
    names = re.findall(r"(\w+);", exported.group(1)) if exported else None
    if names != [name for _, (name, _) in sorted(EXPORT_TABLE.items())]:
        problems.append(f"lorvane.map exports {names}, hiding the rest: expected "
                        f"{[name for _, (name, _) in sorted(EXPORT_TABLE.items())]}")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--expect", action="append", default=[])
    parser.add_argument("--list")
    parser.add_argument("--cmake", default="cmake")
    parser.add_argument("directory", nargs="?")
    args = parser.parse_args()
    if args.list:
        with tempfile.TemporaryDirectory() as directory:
            subprocess.run([args.cmake, "-DLORVANE_EXPORT_LIST=" + args.list, "-DOUTPUT_DIR=" + directory,
                            "-P", os.path.join(TESTS, "..", "cmake", "ExportList.cmake")], check=True)
            problems = check(directory)
    else:
        problems = check(args.directory)
    status = report(problems, args.expect)
    if status is None:
        print("the generated export files agree with the contract checkers")
        return 0
    return status


if __name__ == "__main__":
    sys.exit(main())
