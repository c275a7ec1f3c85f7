#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-3-Clause
"""The tool's manual page against the tool itself.

- It renders without a warning, under groff with every warning on and as
  lintian renders it (man --warnings, 80 columns).
- Its SYNOPSIS has one line per function and command of the usage text
  (lorvane --help), with the same arguments, and no other.
- Its EXIT STATUS names the statuses the tool's sources define, its
  ENVIRONMENT the variables they read, and its footer the tool's version.
- Its EXAMPLES that print numbers print what the tool prints; an example
  that shows a message ('lorvane: ...') shows the first lines of standard
  error, and its run must fail.

Usage: check_man_page.py PAGE TOOL SOURCE_DIR
Exits 0 when all hold, 1 with one line per difference, 77 when groff is
missing (Debian: apt-get install groff-base).
"""
import os
import re
import shlex
import shutil
import subprocess
import sys

SKIP = 77
SECTION = re.compile(r"^[A-Z][A-Z ]*$")


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, **kwargs)


def render_warnings(page):
    """Warnings of groff (all of them) and of man as lintian runs it."""
    problems = []
    groff = run(["groff", "-man", "-ww", "-z", page])
    if groff.returncode or groff.stderr.strip():
        problems.append("groff -man -ww -z: " + (groff.stderr.strip() or "exit %d" % groff.returncode))
    if shutil.which("man"):
        env = dict(os.environ, LC_ALL="C.UTF-8", MANROFFSEQ="", MANWIDTH="80")
        man = run(["man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", page], env=env)
        if man.returncode or man.stderr.strip():
            problems.append("man --warnings: " + (man.stderr.strip() or "exit %d" % man.returncode))
    else:
        print("man not found: the check as lintian runs it is skipped (Debian: apt-get install man-db)")
    return problems


def rendered_sections(page):
    """The page as plain text, one entry per section heading; lines wide
    enough that no synopsis wraps."""
    text = run(["groff", "-man", "-Tutf8", "-P-cbou", "-rLL=250n", page], env=dict(os.environ, LC_ALL="C.UTF-8"),
               check=True).stdout
    for dash in "\u2010\u2011\u2212":
        text = text.replace(dash, "-")
    sections, name = {}, None
    for line in text.splitlines():
        if SECTION.match(line):
            name = line
            sections[name] = []
        elif name:
            sections[name].append(line)
    return sections


def page_synopsis(lines):
    """{command: arguments} of the synopsis lines 'lorvane NAME ARGS'; the
    lines for any command (COMMAND) and the bare options are left out."""
    entries = []
    for line in lines:
        words = line.split()
        if not words:
            continue
        if words[0] == "lorvane":
            entries.append(words[1:])
        elif entries:
            entries[-1].extend(words)  # a continuation
    return {e[0]: " ".join(e[1:]) for e in entries if e and not e[0].startswith("-") and not e[0].isupper()}


def usage_synopsis(usage):
    """{command: arguments} of the usage text: its 'usage:' lines that name
    a command, and the lines of its lists ('  name ARGS   description',
    the description after two blanks or on the next line)."""
    commands = {}
    for line in usage.splitlines():
        m = re.match(r"^(?:usage:)?\s+lorvane (\S+)(.*)$", line) or re.match(r"^  ([A-Za-z]\w*) (.*)$", line)
        if not m or m.group(1).startswith("-") or m.group(1).isupper():
            continue
        commands[m.group(1)] = " ".join(re.split(r"\s{2,}", m.group(2).strip())[0].split())
    return commands


def compare_synopses(usage, page):
    problems = []
    for name in sorted(set(usage) | set(page)):
        if name not in page:
            problems.append("SYNOPSIS lacks '%s %s' of the usage text" % (name, usage[name]))
        elif name not in usage:
            problems.append("SYNOPSIS names '%s', which the usage text does not" % name)
        elif usage[name] != page[name]:
            problems.append("SYNOPSIS gives '%s %s', the usage text '%s %s'" % (name, page[name], name, usage[name]))
    return problems


def check_comparison_finds_drift(usage):
    """The comparison itself: a page that lost a command, gained one or
    changed an argument is reported."""
    drifted = dict(usage)
    lost = sorted(drifted)[0]
    del drifted[lost]
    drifted["straddle"] = "BOOK"
    changed = next(name for name in sorted(drifted) if drifted[name] and name != "straddle")
    drifted[changed] += " EXTRA"
    found = compare_synopses(usage, drifted)
    wanted = ["lacks '%s" % lost, "names 'straddle'", "gives '%s" % changed]
    return ["the synopsis check misses a drift: %s (found: %s)" % (w, found)
            for w in wanted if not any(w in p for p in found)]


def source_texts(source):
    for folder in ("cli", "module"):
        for root, _, files in os.walk(os.path.join(source, folder)):
            for f in files:
                if f.endswith((".cpp", ".h")):
                    with open(os.path.join(root, f), encoding="utf-8") as handle:
                        yield handle.read()


def check_statuses_and_environment(sections, source):
    texts = list(source_texts(source))
    statuses = {int(v) for t in texts for v in re.findall(r"\bexit[A-Z]\w*\s*=\s*(\d+)", t)}
    variables = {v for t in texts for v in re.findall(r'getenv\("(\w+)"\)', t)}
    documented = {int(w) for w in re.findall(r"^\s{7}(\d+)\s", "\n".join(sections.get("EXIT STATUS", [])), re.M)}
    problems = []
    if not statuses or statuses != documented:
        problems.append("EXIT STATUS lists %s, the sources define %s" % (sorted(documented), sorted(statuses)))
    environment = "\n".join(sections.get("ENVIRONMENT", []))
    for v in sorted(variables):
        if not re.search(r"^\s{7}%s$" % v, environment, re.M):
            problems.append("ENVIRONMENT does not describe %s, which the tool reads" % v)
    if not variables:
        problems.append("no getenv in the sources: the check of ENVIRONMENT reads the wrong files")
    return problems


def check_examples(lines, tool):
    """Each example '$ lorvane ...' followed by its output, with numbers
    (and --unchecked) only for arguments, run as written. Output lines that
    start with 'lorvane: ' are the first lines of standard error, and such
    an example must exit with a status other than 0."""
    problems, checked = [], 0
    text = "\n".join(lines).replace("\\\n", " ")
    blocks = re.split(r"^\s*\$ ", text, flags=re.M)[1:]
    for block in blocks:
        command, *rest = block.rstrip().split("\n")
        output = []
        for line in rest:  # up to the blank line that ends the example
            if not line.strip():
                break
            output.append(line.strip())
        words = shlex.split(command)
        if words[0] != "lorvane" or not output or any(
                not re.match(r"^-?[\d.]", w) and w != "--unchecked" for w in words[2:]):
            continue
        messages = [line for line in output if line.startswith("lorvane: ")]
        printed = [line for line in output if not line.startswith("lorvane: ")]
        got = run([tool] + words[1:], env=dict(os.environ, LC_ALL="C"))
        checked += 1
        if bool(got.returncode) != bool(messages) or got.stdout.split("\n")[:-1] != printed or \
                got.stderr.splitlines()[:len(messages)] != messages:
            problems.append("EXAMPLES: '%s' prints %s and %s (status %d), the page shows %s" %
                            (command, got.stdout.split("\n")[:-1], got.stderr.splitlines(), got.returncode, output))
    if not checked:
        problems.append("EXAMPLES: no example with numbers and output found")
    return problems


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    page, tool, source = sys.argv[1:]
    if not shutil.which("groff"):
        print("groff not found: the manual page is not checked (Debian: apt-get install groff-base)")
        return SKIP
    problems = render_warnings(page)
    sections = rendered_sections(page)
    usage = usage_synopsis(run([tool, "--help"], check=True).stdout)
    problems += compare_synopses(usage, page_synopsis(sections.get("SYNOPSIS", [])))
    problems += check_comparison_finds_drift(usage)
    problems += check_statuses_and_environment(sections, source)
    problems += check_examples(sections.get("EXAMPLES", []), tool)
    version = run([tool, "--version"], check=True).stdout.strip()
    footer = [line for line in sum(sections.values(), []) if line.strip()][-1]
    if version not in footer:
        problems.append("the footer '%s' does not carry '%s'" % (footer.strip(), version))
    for p in problems:
        print(p)
    print("%d commands in the usage text and the synopsis; %d problems" % (len(usage), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
