#!/usr/bin/env python3
"""Builds the Debian package as a distribution's build daemon builds it, and checks it: in a
clean minimal Debian 12 (bookworm), 13 (trixie) or unstable (sid) system that gets only the
package's Build-Depends.

  1. base system: the release's minimal system (debootstrap --variant=minbase), made once and
     kept in the cache folder (tools/fresh_machine_check.py makes and keeps the same ones);
  2. build: in a fresh copy, with git and sudo and an ordinary user who may use sudo, the user
     clones this repository's commit and runs, in the clone:
         sudo apt-get build-dep ./
         bash tools/orig-tarball.sh
         dpkg-buildpackage -us -uc
     which builds the source package and the binary packages, the unit tests included, the
     last two commands with no network (a network namespace of their own);
  3. with --reproducible: in a second clone at a longer path, under another umask, time zone
     and locale, the user runs dpkg-buildpackage -us -uc -b with no step before it; the two
     builds' binary packages must be the same bytes;
  4. with --plain-build: in the first clone, the plain CMake build a contributor would try
     first, with what the Build-Depends brought and nothing more:
         cmake -S . -B build -G Ninja && cmake --build build && ctest --test-dir build
     (configuring says which test groups it left out, for want of what);
  5. lintian: the release's own lintian, installed after the builds, checks the source and
     binary packages with every tag shown; any tag fails the check but the few that
     LINTIAN_ALLOWED below lets through, each with its reason;
  6. autopkgtest: sudo autopkgtest ./ ../korravane_*.deb -- null, in the first clone.

The built packages, the lintian report and every step's log are kept in the logs folder. With
--compiler-cache the first build goes through ccache, its cache kept in the cache folder, so
that CI compiles only what changed; a build daemon has no such cache, and without the option
neither has this check. Needs root (debootstrap, chroot, mounts).

  python3 tools/package_check.py --release trixie [--reproducible] [--plain-build]
                                  [--compiler-cache]
"""

import argparse
import glob
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from session import Failure  # noqa: E402
from fresh_machine_check import (  # noqa: E402
    PLAYER, RELEASES, UNSTABLE, Machine, base_system, cache_folder, debian_repositories, log,
    run_check, step)

CLONE = "korravane"
# The second build's clone: another path, of another length.
SECOND_CLONE = "second/a-clone-at-a-path-of-another-length/korravane"
BUILD_TIMEOUT = 60 * 60
# What lintian may report, as (releases, the tag with the start of its context, why); any other
# tag it reports fails the check. The package builds on Debian 12 as on unstable, so what
# unstable's lintian asks beyond Debian 12 is let through there, and not overridden in debian/,
# which Debian 12's lintian would refuse as tags it does not know.
LINTIAN_ALLOWED = [
    (None, "initial-upload-closes-no-bugs",
     "this package is not uploaded to Debian: no bug announced it"),
    (RELEASES, "newer-standards-version",
     "the source package follows unstable's policy, newer than a stable release's lintian "
     "knows, as a backport's does"),
    (None, "unused-override spelling-error-in-binary upto",
     "the score's caption says it so, and only some releases' lintian call it a misspelling"),
    ([UNSTABLE], "package-uses-old-debhelper-compat-version 13",
     "Debian 12's debhelper knows no compat level above 13"),
    ([UNSTABLE], "redundant-priority-optional-field",
     "Debian 12's dpkg assumes no priority"),
    ([UNSTABLE], "redundant-rules-requires-root-no-field",
     "Debian 12's dpkg assumes the package needs root to build it"),
]


def build(machine, logs, compiler_cache):
    """The build daemon's way, as the player: the Build-Depends, the upstream tarball, then the
    source and binary packages."""
    machine.run_as_player("git clone -q /tmp/korravane.bundle %s" % CLONE, "build.log", 300)
    machine.run_as_player("cd %s && sudo DEBIAN_FRONTEND=noninteractive apt-get build-dep -y ./"
                          % CLONE, "build-depends.log", BUILD_TIMEOUT)
    # Offline, as a build daemon builds: the build must fetch nothing.
    machine.run_as_player("cd %s && bash tools/orig-tarball.sh && dpkg-buildpackage -us -uc"
                          % CLONE, "build.log", BUILD_TIMEOUT, compiler_cache, offline=True)
    log("build: %s" % ", ".join(sorted(built_files(machine, "."))))


def built_files(machine, folder):
    """What dpkg-buildpackage left beside the clone in the player's folder."""
    home = machine.path("/home/%s" % PLAYER)
    return [os.path.relpath(path, home) for path in
            glob.glob(os.path.join(home, folder, "korravane*_*"))
            if os.path.isfile(path)]


def rebuild_elsewhere(machine, logs):
    """The binary packages again, from a second clone at another path, with another umask, time
    zone and locale; they must be the same bytes as the first build's."""
    parent = os.path.dirname(SECOND_CLONE)
    machine.run_as_player(
        "mkdir -p %s && git clone -q /tmp/korravane.bundle %s && cd %s && umask 0002 && "
        "TZ=Pacific/Auckland LC_ALL=C dpkg-buildpackage -us -uc -b"
        % (parent, SECOND_CLONE, SECOND_CLONE), "second-build.log", BUILD_TIMEOUT, offline=True)
    home = machine.path("/home/%s" % PLAYER)
    first = sorted(f for f in built_files(machine, ".") if f.endswith(".deb"))
    second = sorted(f for f in built_files(machine, parent) if f.endswith(".deb"))
    if [os.path.basename(f) for f in first] != [os.path.basename(f) for f in second]:
        raise Failure("the two builds made different packages: %s and %s" % (first, second))
    differing = []
    for a, b in zip(first, second):
        if not same_bytes(os.path.join(home, a), os.path.join(home, b)):
            differing.append(os.path.basename(a))
            kept = os.path.join(logs, "second-build")
            os.makedirs(kept, exist_ok=True)
            shutil.copy(os.path.join(home, b), kept)
    if differing:
        raise Failure("the second build's %s differ from the first's; both are in %s (the "
                      "second in second-build/), and diffoscope shows where"
                      % (", ".join(differing), logs))
    log("reproducible: the second build's %s are the same bytes"
        % ", ".join(os.path.basename(f) for f in first))


def plain_build(machine, logs):
    """A contributor's first try: CMake's plain commands, with the Build-Depends alone."""
    machine.run_as_player("cd %s && cmake -S . -B build -G Ninja && cmake --build build && "
                          "ctest --test-dir build" % CLONE, "plain-build.log", BUILD_TIMEOUT)
    for line in open(os.path.join(logs, "plain-build.log"), errors="replace"):
        if line.startswith("-- Left out") or "tests passed" in line:
            log("plain build: %s" % line.strip())


def same_bytes(a, b):
    return subprocess.run(["cmp", "--quiet", a, b]).returncode == 0


def install_checkers(machine):
    """lintian and autopkgtest, after the builds, so that the builds saw the Build-Depends
    alone."""
    machine.as_root("apt-get install -y -q --no-install-recommends lintian autopkgtest",
                    "checkers.log", timeout=BUILD_TIMEOUT)


def lintian(machine, logs, release):
    """The release's own lintian on the source and binary packages, every tag shown; any tag but
    those let through for the release fails."""
    changes = [f for f in built_files(machine, ".") if f.endswith(".changes")]
    if len(changes) != 1:
        raise Failure("the build left %d .changes files, not one: %s" % (len(changes), changes))
    report = os.path.join(logs, "lintian.log")
    machine.run_as_player("lintian --version && lintian --pedantic --info --display-experimental "
                          "--show-overrides %s" % changes[0], "lintian.log", 1800)
    with open(report, errors="replace") as f:
        lines = f.read().splitlines()
    found = [line for line in lines if re.match(r"[EWIPX]: ", line)]
    allowed = [tag for releases, tag, _ in LINTIAN_ALLOWED if releases is None or release in releases]
    unexpected = [line for line in found
                  if not any(re.match(r"[EWIPX]: korravane( source)?: %s\b" % re.escape(tag), line)
                             for tag in allowed)]
    for line in lines:
        if line.startswith("Lintian v"):
            log("lintian: %s" % line)
    for line in found:
        log("lintian: %s%s" % (line, "" if line in unexpected else " (let through)"))
    for releases, tag, why in LINTIAN_ALLOWED:
        if releases is None or release in releases:
            log("lintian: let through: %s, as %s" % (tag, why))
    if unexpected:
        raise Failure("lintian reported %d tags that are not let through; its report is %s"
                      % (len(unexpected), report))


def autopkgtest(machine):
    machine.run_as_player("cd %s && sudo autopkgtest ./ ../korravane_*.deb -- null" % CLONE,
                          "autopkgtest.log", 1800)
    log("autopkgtest: passed")


def keep_packages(machine, logs):
    home = machine.path("/home/%s" % PLAYER)
    kept = os.path.join(logs, "packages")
    os.makedirs(kept, exist_ok=True)
    for name in built_files(machine, "."):
        shutil.copy(os.path.join(home, name), kept)
    log("the packages are in %s" % kept)


def check(release, cache, logs, reproducible, plain, use_compiler_cache):
    repositories = step("the mirror", lambda: debian_repositories(release))
    base = step("base system", lambda: base_system(release, cache, repositories, logs))
    with Machine("package", base, cache, repositories, logs, x_server=False) as machine:
        machine.clone_for_player()
        machine.as_root("apt-get update -qq\n"
                        "apt-get install -y -q --no-install-recommends git sudo", "setup.log")
        machine.add_player(with_sudo=True)
        compiler_cache = {}
        if use_compiler_cache:
            compiler_cache = machine.use_compiler_cache(os.path.join(cache, "ccache-" + release))
        try:
            step("build", lambda: build(machine, logs, compiler_cache))
            if reproducible:
                step("reproducible", lambda: rebuild_elsewhere(machine, logs))
            if plain:
                step("plain build", lambda: plain_build(machine, logs))
            step("lintian and autopkgtest installed", lambda: install_checkers(machine))
            step("lintian", lambda: lintian(machine, logs, release))
            step("autopkgtest", lambda: autopkgtest(machine))
        finally:
            keep_packages(machine, logs)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--release", choices=sorted(list(RELEASES) + [UNSTABLE]),
                        default="bookworm", help="the Debian release to build in")
    parser.add_argument("--cache", help="where the systems and downloads are kept "
                        "(default ~/.cache/korravane/fresh-machine)")
    parser.add_argument("--logs", help="where the steps' logs and the packages go "
                        "(default: a new folder)")
    parser.add_argument("--reproducible", action="store_true",
                        help="build the binary packages a second time elsewhere and compare")
    parser.add_argument("--plain-build", action="store_true",
                        help="the plain CMake build and its tests, with the Build-Depends alone")
    parser.add_argument("--compiler-cache", action="store_true",
                        help="the first build through ccache, with a cache that outlives it")
    args = parser.parse_args()
    if args.reproducible and args.compiler_cache:
        # ccache makes the compiler's paths relative to its base folder, which changes the debug
        # information: a cached build is never the same bytes as an uncached one.
        parser.error("--reproducible compares two builds as a build daemon makes them; "
                     "leave out --compiler-cache")

    def steps(logs):
        log("package check in Debian %s; logs in %s" % (args.release, logs))
        check(args.release, cache_folder(args.cache), logs, args.reproducible, args.plain_build,
              args.compiler_cache)

    run_check([], args.logs, steps)


if __name__ == "__main__":
    main()
