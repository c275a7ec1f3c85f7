#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-3-Clause
"""Checks lorvane_companion.dll against the companion's public headers.

Read from the built file with the target's binutils, independently of the
build's own reading of the headers (cmake/CompanionExports.cmake):

  - a PE image of the expected machine that imports only system DLLs, whose
    export directory names it lorvane_companion;
  - its exports are exactly what the headers declare: every C function
    (LORVANE_COMPANION_API ... lorvane_name(...)) under its undecorated name,
    and every C++ overload of namespace lorvane (demangled), the same number
    of overloads of each name; nothing else;
  - 32-bit: each function the headers declare LORVANE_CALL (__stdcall)
    removes its own arguments (ret $bytes, 8 bytes per double, 4 per int or
    pointer), and every other C function leaves them to the caller;
  - with --def, the export file shipped beside the DLL lists the same C
    names (32-bit: name = name@bytes for the __stdcall ones).

Usage: check_companion_dll.py --objdump OBJDUMP --cxxfilt CXXFILT --include DIR
                              [--x86-64] [--def FILE] lorvane_companion.dll
       check_companion_dll.py ... --host program.exe
With --host the file is a C program linked with the companion's import
library: what it imports from lorvane_companion.dll must be undecorated C
functions of the headers.
Prints one line per difference and exits 1 if there is any. With --expect
TEXT (repeatable) the DLL is one known to be faulty and the check succeeds
only if it reports each TEXT.
"""
import argparse
import os
import re
import subprocess
import sys

from check_dll_contract import SYSTEM_DLLS, check_returns, parse_functions, parse_private_headers, run
from problem_report import report

DLL_NAME = "lorvane_companion"
HEADERS = ("lorvane_companion.h", "lorvane_inputs.h", "lorvane_distribution.h", "lorvane_options.h")


def code_of(text):
    """The header without comments and preprocessor lines, on one line."""
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    text = re.sub(r"//[^\n]*", " ", text)
    text = re.sub(r"^\s*#[^\n]*", " ", text, flags=re.M)
    return re.sub(r"\s+", " ", text)


def argument_bytes(declaration, where):
    """Bytes an argument takes on the 32-bit x86 stack."""
    declaration = declaration.strip()
    if "*" in declaration:
        return 4
    if re.match(r"^(const )?double\b", declaration):
        return 8
    if re.match(r"^(const )?(int|long|unsigned|size_t)\b", declaration):
        return 4
    raise SystemExit(f"{where}: cannot tell the size of the argument {declaration!r}")


class Api:
    """What the headers declare: C functions name -> (stdcall, bytes,
    header), their results and parameters (type, name), and C++ functions of
    namespace lorvane name -> number of overloads."""

    def __init__(self, include_dir):
        self.c = {}
        self.results = {}
        self.parameters = {}
        self.cxx = {}
        for header in HEADERS:
            path = os.path.join(include_dir, header)
            with open(path) as f:
                code = code_of(f.read())
            for match in re.finditer(r"LORVANE_COMPANION_API ([^;{}()]*?)(\w+) ?\(([^)]*)\) ?(noexcept ?)?;", code):
                result, name, arguments = match.group(1), match.group(2), match.group(3).strip()
                if name.startswith("lorvane_"):
                    if name in self.c:
                        raise SystemExit(f"{path}: {name} is declared twice")
                    size = 0 if arguments in ("", "void") else sum(
                        argument_bytes(a, f"{path}: {name}") for a in arguments.split(","))
                    self.c[name] = ("LORVANE_CALL" in result, size, header)
                    self.results[name] = result.replace("LORVANE_CALL", "").strip()
                    self.parameters[name] = [] if arguments in ("", "void") else [
                        tuple(a.strip().rsplit(" ", 1)) for a in arguments.split(",")]
                else:
                    self.cxx[name] = self.cxx.get(name, 0) + 1

    def scalar(self):
        """The functions a spreadsheet can declare: __stdcall, doubles and
        ints in, a double or an int out."""
        return {name: self.parameters[name] for name, (stdcall, _, _) in self.c.items()
                if stdcall and self.results[name] in ("double", "int")
                and all(t in ("double", "int") for t, _ in self.parameters[name])}


def exported_names(private_headers):
    """The names of the export directory, in its order."""
    section = private_headers.split("[Ordinal/Name Pointer] Table", 1)
    names = []
    if len(section) == 2:
        for line in section[1].splitlines()[1:]:
            m = re.match(r"^\s*\[\s*\d+\]\s+(\S+)\s*$", line)
            if not m:
                break
            names.append(m.group(1))
    return names


def demangle(cxxfilt, names):
    if not names:
        return {}
    # -n: the names as the export table has them, without a leading
    # underscore for the 32-bit target to strip.
    out = subprocess.run([cxxfilt, "-n"], input="\n".join(names) + "\n", capture_output=True, text=True,
                         check=True).stdout.splitlines()
    return dict(zip(names, out))


def check_def(path, api, x86_64):
    problems = []
    with open(path) as f:
        text = f.read()
    m = re.search(r"^LIBRARY\s+(\S+)", text, re.M)
    if not m or m.group(1) != DLL_NAME:
        problems.append(f"{path}: LIBRARY is {m.group(1) if m else None!r}, expected {DLL_NAME!r}")
    listed = {}
    for name, target in re.findall(r"^\s+(\w+)(?:\s*=\s*(\S+))?\s*$", text.split("EXPORTS", 1)[-1], re.M):
        listed[name] = target
    for name in sorted(set(listed) - set(api.c)):
        problems.append(f"{path} lists {name}, which the headers do not declare")
    for name, (stdcall, size, header) in sorted(api.c.items()):
        if name not in listed:
            problems.append(f"{path} does not list {name} ({header})")
            continue
        expected = f"{name}@{size}" if stdcall and not x86_64 else ""
        if listed[name] != expected:
            problems.append(f"{path}: {name} maps to {listed[name] or 'itself'!r}, expected {expected or 'itself'!r}")
    return problems


def check(args, api):
    problems = []
    try:
        header = run(args.objdump, "-f", args.dll)
    except subprocess.CalledProcessError as e:
        return [f"{args.objdump} cannot read {args.dll}: {e.stderr.strip()}"]
    if args.x86_64:
        if "pei-x86-64" not in header:
            problems.append("machine is not x86-64 (PE32+): " + " ".join(header.split()[:8]))
    elif "pei-i386" not in header:
        problems.append("machine is not i386 (PE32): " + " ".join(header.split()[:8]))

    private_headers = run(args.objdump, "-p", args.dll)
    info = parse_private_headers(private_headers)
    for imported in re.findall(r"^\s*DLL Name: (\S+)", private_headers, re.M):
        if imported.lower() not in SYSTEM_DLLS:
            problems.append(f"imports {imported}, not a system DLL (link the runtime statically)")
    if re.sub(r"\.dll$", "", info.get("dll_name", ""), flags=re.I) != DLL_NAME:
        problems.append(f"export directory names the DLL {info.get('dll_name')!r}, expected {DLL_NAME!r}")

    names = exported_names(private_headers)
    mangled = [n for n in names if n.startswith("_Z")]
    demangled = demangle(args.cxxfilt, mangled)
    overloads = {}
    for name in names:
        if name in api.c:
            continue
        if name in demangled:
            m = re.match(r"^lorvane::(\w+)\(", demangled[name])
            if m and m.group(1) in api.cxx:
                overloads[m.group(1)] = overloads.get(m.group(1), 0) + 1
                continue
            problems.append(f"unexpected export {demangled[name]!r} ({name})")
            continue
        undecorated = name.lstrip("_").split("@")[0]
        if undecorated in api.c:
            problems.append(f"{undecorated} is exported decorated, as {name!r}")
        else:
            problems.append(f"unexpected export {name!r}")
    for name, (stdcall, size, header) in sorted(api.c.items()):
        if name not in names:
            problems.append(f"{name} is declared in {header} but not exported")
    for name, count in sorted(api.cxx.items()):
        if overloads.get(name, 0) != count:
            problems.append(f"lorvane::{name}: {overloads.get(name, 0)} overloads exported, "
                            f"the headers declare {count}")

    if not args.x86_64:
        image_base = info.get("image_base", 0)
        functions = parse_functions(run(args.objdump, "-d", "--no-show-raw-insn", args.dll))
        by_name = {}
        for ordinal, name in ((o, n) for n, o in info["exports"].items()):
            if ordinal in info["eat"]:
                by_name[name] = functions.get(image_base + info["eat"][ordinal][0])
        for name, (stdcall, size, header) in sorted(api.c.items()):
            function = by_name.get(name)
            if function is None:
                continue
            label, instructions = function
            if stdcall:
                problems += check_returns(name, label, instructions, size)
            else:
                problems += [f"{name} ({label}) returns with '{r}', expected a plain 'ret' (cdecl)"
                             for r in instructions if re.match(r"^ret[lw]?\s+\$", r)]
    if args.def_file:
        problems += check_def(args.def_file, api, args.x86_64)
    return problems


def check_host(args, api):
    text = run(args.objdump, "-p", args.dll)
    names = None
    for part in re.split(r"^\s*DLL Name: ", text, flags=re.M)[1:]:
        dll, _, rest = part.partition("\n")
        if dll.strip().lower() == DLL_NAME + ".dll":
            names = re.findall(r"^\s*[0-9a-f]+\s+\d+\s+(\S+)\s*$", rest.split("\n\n")[0], re.M)
    if not names:
        return [f"{args.dll} imports nothing from {DLL_NAME}.dll"]
    return [f"{args.dll} imports {n!r} from {DLL_NAME}.dll, not a C function of the headers"
            for n in names if n not in api.c]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--objdump", required=True)
    parser.add_argument("--cxxfilt", required=True)
    parser.add_argument("--include", required=True, help="the directory of the public headers")
    parser.add_argument("--x86-64", action="store_true", help="the 64-bit DLL: no stack clean-up to check")
    parser.add_argument("--def", dest="def_file", help="the export file shipped with the DLL")
    parser.add_argument("--host", action="store_true",
                        help="check the imports of a program linked with the import library")
    parser.add_argument("--expect", action="append", default=[],
                        help="a fault the check must report (for testing the check)")
    parser.add_argument("dll")
    args = parser.parse_args()
    api = Api(args.include)
    status = report(check_host(args, api) if args.host else check(args, api), args.expect)
    if status is not None:
        return status
    if args.host:
        print(f"{args.dll}: imports undecorated C functions of the headers from {DLL_NAME}.dll")
        return 0
    stdcall = sum(1 for s, _, _ in api.c.values() if s)
    print(f"{args.dll}: {'x86-64' if args.x86_64 else 'i386'}, exports the {len(api.c)} C functions "
          f"of the headers by their undecorated names and their {sum(api.cxx.values())} C++ overloads, "
          f"nothing else{'' if args.x86_64 else f'; {stdcall} __stdcall functions remove their arguments'}"
          f"; imports only system DLLs{'; the .def agrees' if args.def_file else ''}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
