#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-3-Clause
"""Checks a Windows release zip: what is inside and that it is usable.

  - exactly the files of FILES (the module's seven and the companion's
    nine), in one folder named like the archive, the licence LICENSE.txt
    among them (the project's LICENSE, Windows line ends);
  - lorvane.dll: the binary contract of tests/binary/check_dll_contract.py
    (exports, ordinals, system-only imports, and for 32-bit the __stdcall
    clean-up);
  - lorvane.h is the project's header; lorvane.def names the five functions
    at ordinals 1 to 5;
  - lorvane.bas and README.txt have Windows line ends; the .bas declares
    each function, in both its VBA7 and its older branch, with the header's
    parameters in the header's order, all ByVal Double;
  - a C program built from the archive alone (lorvane.h and the import
    library) imports the five undecorated names;
  - the companion: lorvane_companion.dll exports exactly what its headers
    (the project's, in the archive) declare, and lorvane_companion.def
    agrees (tests/binary/check_companion_dll.py); lorvane_companion.bas
    declares each scalar function of the headers in both branches, with
    their parameters in their order (Double, and Long for a C int), and its
    worksheet functions give #N/A when the DLL cannot be loaded; a C program
    builds against the companion's header and import library.

Usage: check_windows_zip.py --bits 32|64 --compiler GCC --objdump OBJDUMP ZIP
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(REPO, "tests", "binary"))
from check_companion_dll import Api  # noqa: E402
from problem_report import report  # noqa: E402

FILES = {"lorvane.dll", "liblorvane.dll.a", "lorvane.h", "lorvane.def", "lorvane.bas", "README.txt", "LICENSE.txt",
         "lorvane_companion.dll", "liblorvane_companion.dll.a", "lorvane_companion.def", "lorvane_companion.bas"}
COMPANION_HEADERS = ("lorvane_companion.h", "lorvane_companion_api.h", "lorvane_inputs.h", "lorvane_distribution.h",
                     "lorvane_options.h")
FILES |= set(COMPANION_HEADERS)
WORKSHEET_FUNCTIONS = ("NIGCDF", "NIGSF", "NIGPPF", "NIGISF", "NIGVAR", "NIGES", "NIGCALLQ", "NIGPUT", "NIGDELTA",
                       "NIGGAMMA", "NIGTHETA", "NIGRHO", "NIGIV")
ORDINALS = ["cdfN", "BesselK1", "pdfNIG", "theIntegrand_BS_style", "NIG_Call_BS_style"]


def header_parameters(text):
    """name -> parameter names, from the prototypes of lorvane.h."""
    found = {}
    for name, params in re.findall(r"double\s+LORVANE_CALL\s+(\w+)\s*\(([^)]*)\)", text):
        found[name] = [p.split()[-1] for p in params.split(",")]
    if sorted(found) != sorted(ORDINALS):
        raise SystemExit(f"lorvane.h: found prototypes for {sorted(found)}")
    return found


def declarations(lines):
    """name -> (parameter list, all ByVal Double) for each Declare line."""
    found = {}
    for line in lines:
        m = re.match(r"Public Declare (?:PtrSafe )?Function (\w+) Lib \"lorvane\.dll\" \((.*)\) As Double$", line)
        if m:
            params = [p.strip() for p in m.group(2).split(",")]
            names = [re.sub(r"^ByVal (\w+) As Double$", r"\1", p) for p in params]
            typed = all(re.match(r"^ByVal \w+ As Double$", p) for p in params)
            found[m.group(1)] = (names, typed)
    return found


def check_bas(text, header, problems):
    if "\n" in text.replace("\r\n", ""):
        problems.append("lorvane.bas has line ends other than CRLF")
    lines = text.replace(" _\r\n", " ").split("\r\n")
    if not lines[0].startswith('Attribute VB_Name = "'):
        problems.append("lorvane.bas does not start with its module name")
    try:
        vba7, other, end = lines.index("#If VBA7 Then"), lines.index("#Else"), lines.index("#End If")
    except ValueError:
        problems.append("lorvane.bas lacks the #If VBA7 / #Else / #End If branches")
        return
    for branch, part in (("VBA7", lines[vba7:other]), ("pre-VBA7", lines[other:end])):
        declared = declarations(part)
        for name, params in header.items():
            if name not in declared:
                problems.append(f"lorvane.bas ({branch}) does not declare {name}")
                continue
            names, typed = declared[name]
            if [n.lower() for n in names] != [p.lower() for p in params]:
                problems.append(f"lorvane.bas ({branch}) declares {name}({', '.join(names)}), "
                                f"the header {name}({', '.join(params)})")
            if not typed:
                problems.append(f"lorvane.bas ({branch}): {name} takes an argument that is not ByVal Double")
    if "Public Function NIGCALL(" not in text:
        problems.append("lorvane.bas lacks the worksheet function NIGCALL")


def check_companion_bas(text, api, problems):
    """Declarations of the companion's scalar functions against the
    headers, and the worksheet functions' guard."""
    if "\n" in text.replace("\r\n", ""):
        problems.append("lorvane_companion.bas has line ends other than CRLF")
    lines = text.replace(" _\r\n", " ").split("\r\n")
    if lines[0] != 'Attribute VB_Name = "lorvane_companion"':
        problems.append("lorvane_companion.bas does not start with its module name")
    try:
        vba7, other, end = lines.index("#If VBA7 Then"), lines.index("#Else"), lines.index("#End If")
    except ValueError:
        problems.append("lorvane_companion.bas lacks the #If VBA7 / #Else / #End If branches")
        return
    vba_type = {"double": "Double", "int": "Long"}
    for branch, part in (("VBA7", lines[vba7:other]), ("pre-VBA7", lines[other:end])):
        declared = {}
        for line in part:
            m = re.match(r'Public Declare (PtrSafe )?Function (\w+) Lib "(\w+\.dll)" \((.*)\) As (\w+)$', line)
            if not m:
                continue
            if bool(m.group(1)) != (branch == "VBA7"):
                problems.append(f"lorvane_companion.bas ({branch}): {m.group(2)} is {'not ' if branch == 'VBA7' else ''}PtrSafe")
            if m.group(3) != "lorvane_companion.dll":
                problems.append(f"lorvane_companion.bas ({branch}): {m.group(2)} is declared in {m.group(3)}")
            declared[m.group(2)] = ([p.strip() for p in m.group(4).split(",")], m.group(5))
        for name, parameters in sorted(api.scalar().items()):
            if name not in declared:
                problems.append(f"lorvane_companion.bas ({branch}) does not declare {name}")
                continue
            params, result = declared.pop(name)
            expected = [f"ByVal {n} As {vba_type[t]}" for t, n in parameters]
            if [p.lower() for p in params] != [e.lower() for e in expected]:
                problems.append(f"lorvane_companion.bas ({branch}) declares {name}({', '.join(params)}), "
                                f"the headers {name}({', '.join(expected)})")
            if result != vba_type[api.results[name]]:
                problems.append(f"lorvane_companion.bas ({branch}): {name} returns {result}, "
                                f"the headers {vba_type[api.results[name]]}")
        for name in sorted(declared):
            problems.append(f"lorvane_companion.bas ({branch}) declares {name}, not a scalar function of the headers")
    bodies = {m.group(1): m.group(0)
              for m in re.finditer(r"^Public Function (\w+)\(.*?^End Function", text, re.M | re.S)}
    for name in WORKSHEET_FUNCTIONS:
        body = bodies.get(name)
        if body is None:
            problems.append(f"lorvane_companion.bas lacks the worksheet function {name}")
        elif f"{name} = CVErr(xlErrNA)" not in body or "If Not CompanionLoaded() Then Exit Function" not in body:
            problems.append(f"lorvane_companion.bas: {name} does not give #N/A when the DLL cannot be loaded")


def check_def(text, problems):
    exports = re.findall(r"^\s+(\w+)(?:\s*=\s*\S+)?\s+@(\d+)", text, re.M)
    if [(n, int(o)) for n, o in exports] != [(n, i + 1) for i, n in enumerate(ORDINALS)]:
        problems.append(f"lorvane.def exports {exports}, expected the five functions at ordinals 1 to 5")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bits", choices=["32", "64"], required=True)
    parser.add_argument("--compiler", required=True, help="MinGW-w64 C compiler for the consumer")
    parser.add_argument("--objdump", required=True)
    parser.add_argument("zip")
    args = parser.parse_args()
    problems = []
    folder = os.path.basename(args.zip)[:-len(".zip")]
    if not folder.endswith("-win" + args.bits):
        problems.append(f"{args.zip} is not named for win{args.bits}")
    with zipfile.ZipFile(args.zip) as z, tempfile.TemporaryDirectory() as work:
        names = {n for n in z.namelist() if not n.endswith("/")}
        expected = {f"{folder}/{f}" for f in FILES}
        for n in sorted(names - expected):
            problems.append(f"unexpected file {n}")
        for n in sorted(expected - names):
            problems.append(f"missing file {n}")
        z.extractall(work)
        root = os.path.join(work, folder)
        if problems:
            return report(problems, []) or 1

        def read(name):
            with open(os.path.join(root, name), newline="") as f:
                return f.read()

        with open(os.path.join(REPO, "include", "lorvane.h"), newline="") as f:
            project_header = f.read()
        if read("lorvane.h") != project_header:
            problems.append("lorvane.h differs from include/lorvane.h")
        check_bas(read("lorvane.bas"), header_parameters(project_header), problems)
        readme = read("README.txt")
        if "\n" in readme.replace("\r\n", ""):
            problems.append("README.txt has line ends other than CRLF")
        if f"{args.bits}-bit" not in readme:
            problems.append(f"README.txt does not say it is for {args.bits}-bit Windows")
        check_def(read("lorvane.def"), problems)
        with open(os.path.join(REPO, "LICENSE"), newline="") as f:
            if read("LICENSE.txt") != f.read().replace("\n", "\r\n"):
                problems.append("LICENSE.txt is not the project's LICENSE with Windows line ends")

        contract = [sys.executable, os.path.join(REPO, "tests", "binary", "check_dll_contract.py"),
                    "--objdump", args.objdump]
        if args.bits == "64":
            contract.append("--x86-64")
        run = subprocess.run(contract + [os.path.join(root, "lorvane.dll")], capture_output=True, text=True)
        if run.returncode != 0:
            problems.append("lorvane.dll breaks the module contract:\n" + run.stdout + run.stderr)

        # A consumer built from the archive alone.
        host = os.path.join(work, "import_host.exe")
        build = subprocess.run([args.compiler, "-std=c99", "-Wall", "-Wextra", "-Werror", "-O2",
                                os.path.join(REPO, "tests", "binary", "import_host.c"),
                                "-I", root, os.path.join(root, "liblorvane.dll.a"), "-static", "-o", host],
                               capture_output=True, text=True)
        if build.returncode != 0:
            problems.append("a C program does not build against the archive:\n" + build.stderr)
        else:
            run = subprocess.run(contract[:4] + ["--host", host], capture_output=True, text=True)
            if run.returncode != 0:
                problems.append("the import library binds the wrong names:\n" + run.stdout + run.stderr)

        # The companion, checked against the archive's headers, which must
        # be the project's.
        for header in COMPANION_HEADERS:
            with open(os.path.join(REPO, "include", header), newline="") as f:
                if read(header) != f.read():
                    problems.append(f"{header} differs from include/{header}")
        check_companion_bas(read("lorvane_companion.bas"), Api(root), problems)
        companion = [sys.executable, os.path.join(REPO, "tests", "binary", "check_companion_dll.py"),
                     "--objdump", args.objdump, "--cxxfilt", args.objdump.replace("objdump", "c++filt"),
                     "--include", root]
        run = subprocess.run(companion + (["--x86-64"] if args.bits == "64" else []) +
                             ["--def", os.path.join(root, "lorvane_companion.def"),
                              os.path.join(root, "lorvane_companion.dll")], capture_output=True, text=True)
        if run.returncode != 0:
            problems.append("lorvane_companion.dll does not export what its headers declare:\n" + run.stdout + run.stderr)
        host = os.path.join(work, "companion_import_host.exe")
        build = subprocess.run([args.compiler, "-std=c99", "-Wall", "-Wextra", "-Werror", "-O2",
                                os.path.join(REPO, "tests", "binary", "companion_import_host.c"),
                                "-I", root, os.path.join(root, "liblorvane_companion.dll.a"), "-static", "-o", host],
                               capture_output=True, text=True)
        if build.returncode != 0:
            problems.append("a C program does not build against the companion in the archive:\n" + build.stderr)
        else:
            run = subprocess.run(companion + ["--host", host], capture_output=True, text=True)
            if run.returncode != 0:
                problems.append("the companion's import library binds the wrong names:\n" + run.stdout + run.stderr)
    status = report(problems, [])
    if status is not None:
        return status
    print(f"{args.zip}: {len(FILES)} files, the licence among them; the DLL keeps its contract; lorvane.bas declares the five "
          "functions as the header does; a C program builds against the archive; the companion DLL exports what "
          "its headers declare, lorvane_companion.bas declares its scalar functions as they do, and a C program "
          "builds against it")
    return 0


if __name__ == "__main__":
    sys.exit(main())
