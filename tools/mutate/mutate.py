#!/usr/bin/env python3
"""Which faults would the test suite miss?

Applies the mutants of tools/mutate/mutants.txt one at a time to a scratch copy of the tree,
rebuilds it incrementally, runs the tests, puts the file back and prints which mutants
survived and which test killed each of the others. It is a question asked by hand, not a gate:
the exit status is 0 whatever survives, and non-zero only when the tool itself cannot work
(a malformed list, a tree that does not build, a suite that fails without any mutant), and
with --check when a pattern no longer fits its file, which the test suite's mutants_test sees.

    python3 tools/mutate/mutate.py                   # every mutant, the unit tests
    python3 tools/mutate/mutate.py 'tick.*' keys.down-unmapped   # by name (globs), in that order
    python3 tools/mutate/mutate.py --check           # only check that every pattern still fits
    python3 tools/mutate/mutate.py --e2e             # the end-to-end tests too
    python3 tools/mutate/mutate.py --tests 'keys|scoring' --exclude random_sequences
    python3 tools/mutate/mutate.py --all-tests       # every test on every mutant, not the first kill

The scratch copy lives in build/mutate/ (src/ and build/; --scratch DIR puts it elsewhere, so
two runs can go side by side): the tracked and untracked-but-not-ignored files of the working
tree are copied there, only those whose content differs, so the build configured there once
(no debug info, ccache, lld) stays incremental. Each test program is linked just before its
test runs; the tests run one at a time, those that killed most so far first, then the
quickest, and a mutant is killed by the first one that fails. A test that runs past its
timeout (four times its time on the unmutated tree, at least 60 s, past the tests' own
watchdogs) kills it by timeout.
The format check is never run (it checks layout, not behaviour); the end-to-end tests only with
--e2e, or for the mutants marked as seen only by them. A whole run takes 20 to 50 minutes on
two cores, the less when they are otherwise idle and the build cache is warm: most mutants
take 1 to 10 s, a survivor 15 to 50 s, a mutant of a header that every file includes a minute
or two.
"""

import argparse
import fnmatch
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import time
from dataclasses import dataclass, field
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
# The libraries every test links: a mutant that does not compile fails here.
LIBRARIES = ["korravane_test_support"]
# The source checks: no fault in the code can change what they find.
NEVER_RUN = r"^format_test$|^layers_test_"  # CMake regular expressions: no (?:...)
E2E = r"e2e"


class ToolError(Exception):
    pass


@dataclass
class Mutant:
    name: str
    line: int
    file: str = ""
    pattern: list = field(default_factory=list)
    replacement: list = field(default_factory=list)
    equivalent: str = ""
    e2e: str = ""

    def find(self):
        return "\n".join(self.pattern)

    def replace(self):
        return "\n".join(self.replacement)


def parse_mutants(path):
    """The list: `mutant NAME`, then `file PATH`, `- TEXT` lines (the pattern, one line each,
    joined by newlines), `+ TEXT` lines (the replacement, none to delete) and optionally
    `equivalent WHY`, and `e2e WHY` for a mutant that only the end-to-end tests can see (they
    then run for it whatever the command line says). One space after `-`/`+` is dropped; the rest is matched exactly."""
    mutants, current = [], None
    for number, raw in enumerate(path.read_text().splitlines(), 1):
        line = raw.rstrip("\n")
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        word, _, rest = line.partition(" ")
        if word == "mutant":
            current = Mutant(rest.strip(), number)
            mutants.append(current)
        elif current is None:
            raise ToolError(f"{path}:{number}: expected `mutant NAME` first")
        elif word == "file":
            current.file = rest.strip()
        elif word == "equivalent":
            current.equivalent = rest.strip()
        elif word == "e2e":
            current.e2e = rest.strip()
        elif line[0] in "-+" and (len(line) == 1 or line[1] == " "):
            (current.pattern if line[0] == "-" else current.replacement).append(line[2:])
        else:
            raise ToolError(f"{path}:{number}: cannot read {line!r}")
    names = set()
    for m in mutants:
        if not m.file or not m.pattern:
            raise ToolError(f"{path}:{m.line}: mutant {m.name} needs a file and a pattern")
        if m.name in names:
            raise ToolError(f"{path}:{m.line}: mutant {m.name} is listed twice")
        names.add(m.name)
    return mutants


def occurrences(root, mutant):
    """How often the mutant's pattern occurs in its file under root (0 if there is no file)."""
    path = root / mutant.file
    return path.read_text().count(mutant.find()) if path.is_file() else 0


def run(command, cwd=None, timeout=None):
    """(exit status or None on timeout, combined output)."""
    try:
        done = subprocess.run(command, cwd=cwd, timeout=timeout, text=True,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        return done.returncode, done.stdout
    except subprocess.TimeoutExpired as expired:
        out = expired.stdout or ""
        return None, out if isinstance(out, str) else out.decode(errors="replace")


class Scratch:
    def __init__(self, directory):
        self.src = directory / "src"
        self.build = directory / "build"

    def sync(self):
        """Copies the working tree's files whose content differs; removes files it no longer has."""
        code, out = run(["git", "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                        cwd=ROOT)
        if code != 0:
            raise ToolError("git ls-files failed:\n" + out)
        wanted = {p for p in out.split("\0") if p and (ROOT / p).is_file()}
        for rel in wanted:
            source, target = ROOT / rel, self.src / rel
            data = source.read_bytes()
            if not target.is_file() or target.read_bytes() != data:
                target.parent.mkdir(parents=True, exist_ok=True)
                target.write_bytes(data)
                shutil.copymode(source, target)
        for path in self.src.rglob("*"):
            if path.is_file() and str(path.relative_to(self.src)) not in wanted:
                path.unlink()

    def configure(self):
        if (self.build / "build.ninja").is_file():
            return
        code, out = run(["cmake", "-S", str(self.src), "-B", str(self.build), "-G", "Ninja",
                         "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
                         "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG",
                         "-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld",
                         "-DCMAKE_CXX_COMPILER_LAUNCHER=ccache",
                         "-DKORRAVANE_BENCHMARKS=OFF"])
        if code != 0:
            raise ToolError("configuring the scratch build failed:\n" + out)

    def compile(self, targets=None, timeout=900):
        command = ["cmake", "--build", str(self.build)]
        if targets:
            command += ["--target", *targets]
        return run(command, timeout=timeout)

    def tests(self, include, exclude):
        """{test name: the targets it runs}, the targets being the build's own executables that
        its command names."""
        command = ["ctest", "--test-dir", str(self.build), "--show-only=json-v1", "-E", exclude]
        if include:
            command += ["-R", include]
        code, out = run(command)
        if code != 0:
            raise ToolError("listing the tests failed:\n" + out)
        found = {}
        for test in json.loads(out[out.index("{"):])["tests"]:
            paths = [Path(a) for a in test.get("command", [])]
            found[test["name"]] = sorted({p.name for p in paths
                                          if self.build in p.parents and p.is_file()})
        return found

    def run_test(self, name, timeout):
        """(passed, timed out, seconds)."""
        start = time.monotonic()
        code, out = run(["ctest", "--test-dir", str(self.build), "-R", f"^{re.escape(name)}$",
                         "--timeout", str(timeout)], timeout=timeout + 30)
        seconds = time.monotonic() - start
        timed_out = code is None or "***Timeout" in out
        return code == 0, timed_out, seconds


def timeout(seconds):
    """A test that runs this much longer than on the unmutated tree is taken to hang."""
    return int(max(60, 4 * seconds + 10))


def mutate(scratch, mutant, tests, seconds, kills, all_tests):
    """What became of one mutant: ('stale', why) / ('no build', log) / ('killed', [tests]) /
    ('survived', None). Each test's programs are linked just before it runs, so a mutant
    killed by the first test costs one link, not one for every test."""
    count = occurrences(scratch.src, mutant)
    if count != 1:
        return "stale", f"the pattern occurs {count} times in {mutant.file}"
    path = scratch.src / mutant.file
    original = path.read_text()
    try:
        path.write_text(original.replace(mutant.find(), mutant.replace()))
        code, out = scratch.compile(LIBRARIES)
        if code != 0:
            return "no build", out[-2000:]
        killers = []
        # The tests that killed most so far go first, then the quickest.
        for test in sorted(tests, key=lambda t: (-kills.get(t, 0), seconds[t])):
            if tests[test]:
                code, out = scratch.compile(tests[test])
                if code != 0:
                    return "no build", out[-2000:]
            passed, timed_out, _ = scratch.run_test(test, timeout(seconds[test]))
            if not passed:
                kills[test] = kills.get(test, 0) + 1
                killers.append(f"{test} (timeout)" if timed_out else test)
                if not all_tests:
                    break
        return ("killed", killers) if killers else ("survived", None)
    finally:
        # A fresh modification time: the next build compiles the file again (ccache has it).
        path.write_text(original)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("names", nargs="*",
                        help="mutants to run, by name or glob, in this order (default all)")
    parser.add_argument("--list", type=Path, default=ROOT / "tools/mutate/mutants.txt")
    parser.add_argument("--tests", default="", help="run only the tests matching this regex")
    parser.add_argument("--exclude", default="", help="skip the tests matching this regex")
    parser.add_argument("--e2e", action="store_true", help="run the end-to-end tests too")
    parser.add_argument("--all-tests", action="store_true",
                        help="run every test on every mutant instead of stopping at the first kill")
    parser.add_argument("--check", action="store_true",
                        help="only check that every pattern matches exactly once")
    parser.add_argument("--scratch", type=Path, default=ROOT / "build/mutate")
    args = parser.parse_args()

    mutants = parse_mutants(args.list)
    if args.names:
        # In the order of the names given, then of the list.
        order = {m.name: min((i for i, n in enumerate(args.names)
                              if fnmatch.fnmatchcase(m.name, n)), default=None) for m in mutants}
        mutants = sorted((m for m in mutants if order[m.name] is not None),
                         key=lambda m: order[m.name])
        if not mutants:
            raise ToolError("no mutant has that name")

    if args.check:
        stale = 0
        for m in mutants:
            count = occurrences(ROOT, m)
            if count != 1:
                stale += 1
                print(f"stale      {m.name}: the pattern occurs {count} times in {m.file}")
        print(f"{len(mutants) - stale} of {len(mutants)} mutants fit the tree")
        if stale:
            raise ToolError("the catalogue has stale mutants: bring their patterns up to date")
        return

    scratch = Scratch(args.scratch.resolve())
    scratch.src.mkdir(parents=True, exist_ok=True)
    scratch.sync()
    scratch.configure()
    started = time.monotonic()
    code, out = scratch.compile()
    if code != 0:
        raise ToolError("the unmutated tree does not build:\n" + out[-4000:])
    excludes = [NEVER_RUN] + ([args.exclude] if args.exclude else [])
    everything = scratch.tests(args.tests, "|".join(f"({e})" for e in excludes))
    e2e = {t: v for t, v in everything.items() if re.search(E2E, t)}
    tests = {t: v for t, v in everything.items() if args.e2e or t not in e2e}
    if not tests:
        raise ToolError("no test selected")
    if any(m.e2e for m in mutants):
        tests.update(e2e)

    # The unmutated tree: every test must pass; its times order the tests and set the timeouts.
    seconds = {}
    for test in sorted(tests):
        passed, _, seconds[test] = scratch.run_test(test, 1500)
        if not passed:
            raise ToolError(f"{test} fails on the unmutated tree")
    print(f"{len(mutants)} mutants; tests: {', '.join(sorted(tests, key=seconds.get))}")
    print(f"unmutated tree built and tested in {time.monotonic() - started:.0f} s", flush=True)

    results, kills = [], {}
    for index, m in enumerate(mutants, 1):
        began = time.monotonic()
        chosen = tests if args.e2e or m.e2e else {t: v for t, v in tests.items() if t not in e2e}
        outcome, detail = mutate(scratch, m, chosen, seconds, kills, args.all_tests)
        took = time.monotonic() - began
        results.append((m, outcome, detail))
        if outcome == "killed":
            said = "killed by " + ", ".join(detail)
        elif outcome == "survived":
            said = "SURVIVED" + (" (equivalent)" if m.equivalent else "")
        else:
            said = f"{outcome}: {detail.strip().splitlines()[-1] if detail.strip() else ''}"
        print(f"[{index}/{len(mutants)}] {m.name}: {said} ({took:.0f} s)", flush=True)

    report(results, time.monotonic() - started)


def report(results, seconds):
    def named(outcome, equivalent=None):
        return [(m, d) for m, o, d in results
                if o == outcome and (equivalent is None or bool(m.equivalent) == equivalent)]

    print(f"\n{len(results)} mutants in {seconds / 60:.1f} min")
    sections = [
        ("Survived: faults the suite misses", named("survived", False), lambda m, d: ""),
        ("Survived, explained as equivalent", named("survived", True), lambda m, d: m.equivalent),
        ("Killed although explained as equivalent (the note is wrong)", named("killed", True),
         lambda m, d: ", ".join(d)),
        ("Stale: the pattern no longer fits", named("stale"), lambda m, d: d),
        ("Does not build: fix the mutant", named("no build"), lambda m, d: ""),
    ]
    for title, rows, describe in sections:
        if rows:
            print(f"\n{title} ({len(rows)}):")
            for m, d in rows:
                print(f"  {m.name} ({m.file})" + (f": {describe(m, d)}" if describe(m, d) else ""))


if __name__ == "__main__":
    # Stopped, the tool still puts the mutated file back (the next run would anyway).
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    try:
        main()
    except ToolError as error:
        print(f"mutate: {error}", file=sys.stderr)
        sys.exit(2)
    except KeyboardInterrupt:
        sys.exit(130)
