#!/usr/bin/env python3
"""How many Debian packages, and how many MB once unpacked, each set of tools/install-deps.sh
adds to a fresh Debian 12 machine, worked out by apt's own solver without installing anything.

A fresh machine is stood in for by a dpkg status file that holds only the packages of a minimal
Debian 12 (those of priority "required", apt, and what they depend on), as a minimal
installation or a container image has them. With --base FILE, the fresh machine is instead the
list of package names in FILE (one a line), taken from this machine's status.

    python3 tools/package_sizes.py              both sets on a minimal Debian 12
    python3 tools/package_sizes.py --base LIST  both sets on a machine that has LIST

Needs `apt-get update` to have run. Uses only the standard library and apt.
"""

import argparse
import re
import subprocess
import sys
import tempfile
from pathlib import Path

STATUS = Path("/var/lib/dpkg/status")
INSTALL_DEPS = Path(__file__).resolve().parent / "install-deps.sh"


def installed_packages():
    """name -> (status paragraph, fields) for every package installed on this machine."""
    packages = {}
    for paragraph in STATUS.read_text().split("\n\n"):
        fields = dict(re.findall(r"^([\w-]+): (.*)$", paragraph, re.M))
        if "Package" in fields and "install ok installed" in fields.get("Status", ""):
            packages[fields["Package"]] = (paragraph, fields)
    return packages


def with_dependencies(names, packages):
    """names and every installed package that they depend on, directly or not."""
    provided = {}
    for name, (_, fields) in packages.items():
        for item in fields.get("Provides", "").split(","):
            if item.strip():
                provided.setdefault(item.split()[0], name)
    keep = set(names)
    todo = list(keep)
    while todo:
        fields = packages[todo.pop()][1]
        depends = fields.get("Depends", "") + "," + fields.get("Pre-Depends", "")
        for alternatives in depends.split(","):
            for alternative in alternatives.split("|"):
                wanted = alternative.strip().split(" ")[0].split(":")[0]
                found = wanted if wanted in packages else provided.get(wanted)
                if found:
                    if found not in keep:
                        keep.add(found)
                        todo.append(found)
                    break
    return keep


def fresh_status(base_list, packages):
    if base_list:
        names = set(Path(base_list).read_text().split()) & packages.keys()
    else:
        names = {n for n, (_, f) in packages.items() if f.get("Priority") == "required"}
        names.add("apt")
    names = with_dependencies(names, packages)
    status = tempfile.NamedTemporaryFile("w", suffix=".status", delete=False)
    status.write("\n\n".join(packages[n][0] for n in sorted(names)) + "\n\n")
    status.close()
    return status.name, len(names)


def added_by(set_name, status):
    wanted = subprocess.run(["bash", str(INSTALL_DEPS), set_name, "--list"], check=True,
                            capture_output=True, text=True).stdout.split()
    plan = subprocess.run(
        ["apt-get", "-s", "-o", "Dir::State::status=" + status, "install",
         "--no-install-recommends", *wanted],
        capture_output=True, text=True)
    if plan.returncode != 0:
        sys.exit("apt could not plan the %s set:\n%s" % (set_name, plan.stdout + plan.stderr))
    new = re.findall(r"^Inst (\S+) (?!\[)", plan.stdout, re.M)
    shown = subprocess.run(["apt-cache", "show", "--no-all-versions", *new],
                           capture_output=True, text=True, check=True).stdout
    kib = sum(int(size) for size in re.findall(r"^Installed-Size: (\d+)$", shown, re.M))
    return len(new), kib / 1024


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--base", help="file listing the packages the fresh machine has")
    args = parser.parse_args()
    packages = installed_packages()
    status, count = fresh_status(args.base, packages)
    print("fresh machine: %d packages" % count)
    for set_name in ("play", "test"):
        number, megabytes = added_by(set_name, status)
        print("%-5s adds %4d packages, %5.0f MB" % (set_name, number, megabytes))
    Path(status).unlink()


if __name__ == "__main__":
    main()
